// Dois caixas sem impressora fiscal fechando ao mesmo tempo pelo servidor Firebird, em dois
// processos: cada venda leva o seu número do documento, sem repetir nem pular.
#include "BibliotecaBematech.h"
#include "ConfiguracoesDoCaixa.h"
#include "DadosDemo.h"
#include "EsquemaBanco.h"
#include "MomentoTeste.h"
#include "ProgramaTeste.h"
#include "RegistroDeItem.h"
#include "TelaGravada.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

TEST(DoisCaixasPeloServidor, NumeracaoSemImpressoraNuncaRepeteNemPula)
{
    const teste::Servidor s = teste::servidor();
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    const QString nome = teste::CriaBancoDemoNoServidor(pasta, teste::Hoje());

    teste::ProgramaTeste p;
    int vendas[2] = {0, 0};
    int antes = 0;
    {
        Caixa& c = *p.caixa;
        c.conexao.IBD_Teste.connect(nome, s.usuario, s.senha);
        c.sessao.codusuario = 1;
        c.ligaImpressora(std::make_unique<BibliotecaBematech>(QStringLiteral(PDV_BIBLIOTECA_ECF)),
                         QString(), p.pastaImpressora.path());
        LeConfiguracoes(c.servicos());
        LeMascarasDaVenda(c.servicos());
        c.venda.iNaturezaOperacao = 1;
        p.executa("update tab_nat_operacao set id_modelo_doc = 43, ds_serie_nf = 'P' where "
                  "id_nat_operacao = 1");
        teste::TelaGravada tela;
        for (int& venda : vendas) { // duas vendas abertas, uma para cada caixa
            c.venda.idNFComercio = 0;
            c.venda.itematual = 0;
            RegistroDeItem(c.servicos(), tela).RegistraItem(CodigoDeBarrasDemo(1));
            venda = c.venda.idNFComercio;
            ASSERT_GT(venda, 0);
        }
        antes = p.valor("select no_proximo_num from tab_num_documento where id_num_documento = 2")
                    .toInt();
    }
    p.caixa.reset();

    QProcess caixas[2];
    for (int i = 0; i < 2; ++i) {
        caixas[i].setProcessChannelMode(QProcess::ForwardedErrorChannel);
        caixas[i].start(QStringLiteral(PDV_FECHA_VENDA),
                        {p.caminhoExecutavel(), nome, p.pastaImpressora.path(),
                         QString::number(vendas[i]), "0"});
    }
    for (QProcess& caixa : caixas) {
        ASSERT_TRUE(caixa.waitForFinished(60000));
        EXPECT_EQ(caixa.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(caixa.exitCode(), 0) << caixa.readAllStandardOutput().toStdString();
    }

    p.novoCaixa();
    p.caixa->conexao.IBD_Teste.connect(nome, s.usuario, s.senha);
    QList<int> numeros;
    for (int venda : vendas) {
        const QString id = QString::number(venda);
        EXPECT_EQ(p.valor("select id_st_nf from mov_nf_comercio where id_nf_comercio = " + id),
                  "3");
        numeros << p.valor("select nr_nota_fiscal from mov_nf_comercio where id_nf_comercio = " +
                           id)
                       .toInt();
    }
    std::sort(numeros.begin(), numeros.end());
    EXPECT_EQ(numeros, QList<int>({antes, antes + 1}));
    EXPECT_EQ(
        p.valor("select no_proximo_num from tab_num_documento where id_num_documento = 2").toInt(),
        antes + 2);
    p.caixa.reset();
    fb::Database::drop(nome, s.usuario, s.senha);
}
