// A rede da loja caindo entre o caixa e o servidor Firebird: um proxy TCP na frente do servidor
// de teste é cortado no meio do registro dos itens e no meio do fechamento, e restaurado. O
// operador vê a tela de falha do banco ("Repetir" enquanto o servidor não responde mostra a
// mesma tela); com a rede de volta a venda segue e fecha, sem nada em dobro no banco nem no papel.
#include "CaixaTeste.h"
#include "DadosDemo.h"
#include "EsquemaBanco.h"
#include "FalhasDoBanco.h"
#include "FechamentoSimples.h"
#include "MomentoTeste.h"
#include "PassosDaVenda.h"
#include "ProxyTcp.h"
#include "RegistroDeItem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <iostream>

using Resposta = JanelasDaImpressora::Resposta;

namespace
{

class RedeDaLoja : public teste::CaixaTeste
{
protected:
    void SetUp() override
    {
        const teste::Servidor s = teste::servidor();
        ASSERT_TRUE(pasta.isValid());
        teste::CriaBancoDemoNoServidor(pasta, teste::Hoje());
        const QString arquivo = QDir(pasta.path()).filePath("loja.fdb");
        proxy = std::make_unique<teste::ProxyTcp>(s.host, 3050);
        montaCaixa(QStringLiteral("%1/%2:%3").arg(s.host).arg(proxy->porta()).arg(arquivo),
                   s.usuario, s.senha);
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            caixa().biblioteca()->ProgramaAliquota(a, 0);
        registro = std::make_unique<RegistroDeItem>(servicos(), tela);
    }
    // O caixa solta o banco do servidor antes de a pasta dele ser apagada.
    void TearDown() override
    {
        registro.reset();
        p.caixa.reset();
    }
    bool digita(const QString& codigo) { return teste::Registra(*registro, codigo); }
    // A tela de falha do banco: a rede volta só na resposta de número dado (1 = a primeira).
    void redeVoltaNaResposta(int resposta)
    {
        p.janelasGravadas.antesDeResponder = [this, resposta, n = 0]() mutable {
            if (++n == resposta) {
                proxy->restaura();
                restaurada.start();
            }
        };
    }
    int contaItens(int id, int produto)
    {
        return p
            .valor(QStringLiteral(
                       "select count(*) from mov_nf_comercio_item where id_nf_comercio = %1 and "
                       "id_produto = %2")
                       .arg(id)
                       .arg(produto))
            .toInt();
    }

    QTemporaryDir pasta;
    std::unique_ptr<teste::ProxyTcp> proxy;
    std::unique_ptr<RegistroDeItem> registro;
    QElapsedTimer restaurada;
};

} // namespace

TEST_F(RedeDaLoja, CortadaNoRegistroEDepoisNoFechamentoAVendaFechaSemNadaEmDobro)
{
    ASSERT_TRUE(digita(CodigoDeBarrasDemo(1)));
    const int id = p.caixa->venda.idNFComercio;
    ASSERT_GT(id, 0);

    // item com a rede cortada: "Repetir" com ela ainda fora, a mesma tela; depois, o item entra
    proxy->corta();
    redeVoltaNaResposta(2);
    p.janelasGravadas.responde(Resposta::Repetir);
    p.janelasGravadas.responde(Resposta::Repetir);
    ASSERT_TRUE(digita(CodigoDeBarrasDemo(3)));
    std::cout << "rede restaurada até o item gravado: " << restaurada.elapsed() << " ms\n";
    EXPECT_EQ(p.janelasGravadas.falhasDoBanco,
              QStringList({FalhasDoBanco::MensagemConexaoPerdida,
                           FalhasDoBanco::MensagemServidorNaoResponde}));
    EXPECT_EQ(contaItens(id, 1), 1);
    EXPECT_EQ(contaItens(id, 3), 1);

    // fechamento: a rede cai entre os totais na bobina e o fim do cupom; volta na primeira resposta
    p.janelasGravadas.falhasDoBanco.clear();
    tela.aoEscreverBobina = [this](const QString& linha) {
        if (linha.startsWith(QStringLiteral("Total Liquido")))
            proxy->corta();
    };
    redeVoltaNaResposta(1);
    p.janelasGravadas.responde(Resposta::Repetir);
    const DadosDoFechamento dados =
        teste::FechamentoSimples(p.caixa->servicos(), Currency::fromDouble(18.90 + 27.90));
    FechamentoDaVenda f(p.caixa->servicos(), tela,
                        [](const QString&) { return QStringLiteral("N"); });
    ASSERT_NO_THROW(f.FechaOperacao(dados)) << p.mensagens.textos().join('|').toStdString();
    std::cout << "rede restaurada até a venda concluída: " << restaurada.elapsed() << " ms\n";
    EXPECT_EQ(p.janelasGravadas.falhasDoBanco, QStringList{FalhasDoBanco::MensagemConexaoPerdida});

    const QString operacao = QString::number(id);
    EXPECT_EQ(p.valor("select id_st_nf from mov_nf_comercio where id_nf_comercio = " + operacao),
              "3");
    EXPECT_EQ(
        p.valor("select nr_nota_fiscal from mov_nf_comercio where id_nf_comercio = " + operacao)
            .toInt(),
        p.caixa->venda.cNumeroCupom.trimmed().toInt());
    EXPECT_EQ(p.valor("select count(*) from mov_financeiro where id_nf_comercio = " + operacao),
              "1");
    EXPECT_EQ(p.valor("select count(*) from mov_log_controle where id_log_evento in (3, 4) and "
                      "id_log_registro = " +
                      operacao),
              "2");
    EXPECT_EQ(contaItens(id, 1), 1);
    EXPECT_EQ(contaItens(id, 3), 1);
    const QString papel = p.bobinaDaImpressora();
    EXPECT_EQ(papel.count("CAFE TRADICIONAL"), 1) << papel.toStdString();
    EXPECT_EQ(papel.count("ARROZ TIPO 1"), 1) << papel.toStdString();
}
