// O pedido do balcão pelas telas de verdade: fechado num caixa sem impressora fiscal (modelo 0),
// aberto aqui no F5 pelo código curto e fechado no cupom com o seu cliente, a sua natureza, o
// seu vendedor e o seu plano; e a tela "Fechar Operação" que começa da natureza da operação
// quando este caixa a usa, e da do caixa quando não.
#include "ComboPesquisa.h"
#include "DadosDemo.h"
#include "DriverModal.h"
#include "FechamentoSimples.h"
#include "Motor.h"
#include "OperacaoDaVenda.h"
#include "OutroCaixa.h"
#include "PassosDaVenda.h"
#include "TelaPrincipalTeste.h"
#include "UnFecharVenda.h"
#include "UnTelaAbrirOperacao.h"

#include <QLabel>
#include <QLineEdit>

using namespace teste;

namespace
{

constexpr int Cliente = 10; // PEDRO HENRIQUE SOUZA
constexpr int Vendedor = 21;
constexpr int Plano = 3; // ENTRADA + 30/60

class JornadaDoPedidoFechado : public TelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVenderNoCupom();
    }
    QString daOperacao(int id, const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }
    QString daPessoa(int id, const char* coluna)
    {
        return valor(QStringLiteral("select %1 from cad_pessoa where id_pessoa = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }
    // F5 com o número digitado e F5 de novo na janela "Abrir Operação".
    void abreNoF5(const QString& numero)
    {
        driver.depois([numero](QWidget* janela) {
            auto* abre = qobject_cast<TfrmTelaAbrirOperacao*>(janela);
            ASSERT_NE(abre, nullptr) << janela->objectName().toStdString();
            QTest::keyClicks(abre->mskControle, numero);
            QTest::keyRelease(abre->mskControle, Qt::Key_F5);
        });
        solta(Qt::Key_F5);
    }

    DriverModal driver;
};

} // namespace

TEST_F(JornadaDoPedidoFechado, PedidoDoBalcaoAbertoPeloF5FechaNoCupomComOSeuCliente)
{
    // a natureza do pedido do balcão: modelo 43, sem financeiro, numerada pela série P
    executa("update tab_nat_operacao set id_modelo_doc = 43, ds_serie_nf = 'P' where "
            "id_nat_operacao = 10");
    int id = 0;
    {
        OutroCaixa balcao(p.banco.caminho(), demo::NaturezaPedidoBalcao);
        balcao.caixa.configuracoes.iCliente = Cliente;
        balcao.caixa.configuracoes.iImpressoraPedidoOrcamento = 0;
        ASSERT_TRUE(balcao.registra(CodigoDeBarrasDemo(1)));
        ASSERT_TRUE(balcao.registra(CodigoDeBarrasDemo(6)));
        id = balcao.operacao();
        DadosDoFechamento d =
            FechamentoSimples(balcao.caixa.servicos(), Currency::fromDouble(23.89));
        d.vendedor = Vendedor;
        d.plano = Plano;
        ASSERT_TRUE(Fecha(balcao.caixa.servicos(), balcao.tela, d))
            << balcao.mensagens.textos().join('|').toStdString();
    }
    ASSERT_EQ(daOperacao(id, "id_st_nf"), "3");
    ASSERT_EQ(daOperacao(id, "nr_nota_fiscal"), "5001"); // o número do pedido, sem cupom
    const QString codigoCurto = daOperacao(id, "ds_pedido_cliente");
    ASSERT_EQ(codigoCurto, CodigoCurtoDaOperacao(id));
    const int cupomAntes = ecf::Motor(p.pastaImpressora.path()).estado().coo;

    abreNoF5(codigoCurto.mid(2)); // os três dígitos do recibo
    ASSERT_EQ(driver.atendidas(), 1);
    ASSERT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    ASSERT_EQ(principal->estado.idNFComercio, id);
    EXPECT_EQ(principal->lbTotal2->text(), "23,89");

    QString clienteNaTela, nomeNaTela;
    int natureza = 0, vendedor = 0, plano = 0;
    driver.depois([&](QWidget* janela) {
        auto* fechar = qobject_cast<TfrmFecharVenda*>(janela);
        ASSERT_NE(fechar, nullptr) << janela->objectName().toStdString();
        clienteNaTela = fechar->edCNPJ->text();
        nomeNaTela = fechar->lblNomeCliente->text();
        natureza = fechar->lkNatOperacao->chave();
        vendedor = fechar->cbVendedor->chave();
        plano = fechar->lkPlanoPagamento->chave();
        QTest::keyClick(fechar, Qt::Key_F11);
    });
    solta(Qt::Key_F11);
    EXPECT_EQ(clienteNaTela, daPessoa(Cliente, "cd_pessoa"));
    EXPECT_EQ(nomeNaTela, daPessoa(Cliente, "nm_pessoa"));
    EXPECT_EQ(natureza, demo::NaturezaPedidoBalcao);
    EXPECT_EQ(vendedor, Vendedor);
    EXPECT_EQ(plano, Plano);
    ASSERT_EQ(principal->estado.idNFComercio, 0) << p.mensagens.textos().join('|').toStdString();

    // a mesma operação, agora com o cupom da impressora, e com o que era dela
    const ecf::Estado impressora = ecf::Motor(p.pastaImpressora.path()).estado();
    EXPECT_EQ(impressora.coo, cupomAntes + 1);
    EXPECT_EQ(daOperacao(id, "id_st_nf"), "3");
    EXPECT_EQ(daOperacao(id, "nr_nota_fiscal").toInt(), impressora.coo);
    EXPECT_EQ(daOperacao(id, "no_pdv_serie"), impressora.numeroSerie);
    EXPECT_EQ(daOperacao(id, "ds_serie_nf").trimmed(),
              principal->configuracoes.sSerieCupom.trimmed());
    EXPECT_EQ(daOperacao(id, "ds_pedido_cliente"), codigoCurto);
    EXPECT_EQ(daOperacao(id, "id_destinatario_remetente").toInt(), Cliente);
    EXPECT_EQ(daOperacao(id, "id_nat_operacao").toInt(), demo::NaturezaPedidoBalcao);
    EXPECT_EQ(daOperacao(id, "id_vendedor").toInt(), Vendedor);
    EXPECT_EQ(daOperacao(id, "id_plano_pagto").toInt(), Plano);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_financeiro where id_nf_comercio = %1")
                        .arg(id)),
              "0"); // natureza sem financeiro
    const QString papel = p.bobinaDaImpressora();
    EXPECT_TRUE(papel.contains("CPF/CNPJ CONSUMIDOR: " + daPessoa(Cliente, "no_cnpj_cpf")))
        << papel.toStdString();
    for (const char* item : {"CAFE TRADICIONAL", "LEITE INTEGRAL"})
        EXPECT_EQ(papel.count(item), 1) << item;
}

namespace
{

struct NaturezaInicial {
    const char* nome;
    int modeloDoCaixa;
    int naturezaDoCaixa;
    int natureza; // a que a tela mostra
};

class NaturezaDaTelaDeFechamento : public JornadaDoPedidoFechado,
                                   public ::testing::WithParamInterface<NaturezaInicial>
{
};

} // namespace

// O pedido do dia (NC031, natureza 10 do modelo 38) aberto no F5: a tela "Fechar Operação" começa
// do cliente e da natureza dele; num caixa do modelo 39, que não vende nessa natureza, começa da
// natureza do caixa.
TEST_P(NaturezaDaTelaDeFechamento, ComecaDaOperacaoQuandoOCaixaAUsa)
{
    const NaturezaInicial& k = GetParam();
    principal->configuracoes.iModeloImpressora = k.modeloDoCaixa;
    principal->configuracoes.iTipoOPeracao = k.naturezaDoCaixa;
    executa(QStringLiteral("update mov_nf_comercio set id_destinatario_remetente = %1 where "
                           "id_nf_comercio = 31")
                .arg(Cliente));
    abreNoF5(QStringLiteral("31"));
    ASSERT_EQ(principal->estado.idNFComercio, 31) << p.mensagens.textos().join('|').toStdString();

    QString clienteNaTela;
    int natureza = 0;
    driver.depois([&](QWidget* janela) {
        auto* fechar = qobject_cast<TfrmFecharVenda*>(janela);
        ASSERT_NE(fechar, nullptr) << janela->objectName().toStdString();
        clienteNaTela = fechar->edCNPJ->text();
        natureza = fechar->lkNatOperacao->chave();
        QTest::keyClick(fechar, Qt::Key_Escape);
    });
    solta(Qt::Key_F11);
    EXPECT_EQ(driver.atendidas(), 2);
    EXPECT_EQ(clienteNaTela, daPessoa(Cliente, "cd_pessoa"));
    EXPECT_EQ(natureza, k.natureza);
    EXPECT_EQ(principal->estado.idNFComercio, 31); // Esc não fecha nada
}

INSTANTIATE_TEST_SUITE_P(
    Casos, NaturezaDaTelaDeFechamento,
    ::testing::Values(
        NaturezaInicial{"CaixaDoModelo38", 38, demo::NaturezaCupom38, demo::NaturezaPedidoBalcao},
        NaturezaInicial{"CaixaDoModelo39", 39, demo::NaturezaCupom39, demo::NaturezaCupom39}),
    [](const auto& info) { return std::string(info.param.nome); });
