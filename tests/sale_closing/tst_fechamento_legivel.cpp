// "Fechar Operação" do jeito que o operador a lê e a percorre: os planos do "À VISTA" para os mais
// longos, o troco em 0,00 até alguém pagar, "Valor Pago" a uma tecla (F6), cada aviso do F11 com
// o cursor no campo em falta, e "Diversas Formas" fora da própria lista de formas.
#include "ComboPesquisa.h"
#include "DadosDemo.h"
#include "DriverModal.h"
#include "TelaPrincipalTeste.h"
#include "UnFecharVenda.h"
#include "UnFormasPagamento.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

using teste::TelaPrincipalTeste;

namespace
{

class FechamentoLegivel : public TelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVender();
        digita(CodigoDeBarrasDemo(1)); // café 18,90
        p.mensagens.limpa();
    }
    void TearDown() override
    {
        tela.reset();
        TelaPrincipalTeste::TearDown();
    }
    // A tela de verdade, mostrada e com o teclado (o F6 e o foco só valem na janela ativa).
    TfrmFecharVenda& abre(bool recebeNoFechamento = false)
    {
        principal->configuracoes.sReceberFechamento =
            recebeNoFechamento ? QStringLiteral("S") : QStringLiteral("N");
        tela = std::make_unique<TfrmFecharVenda>(principal->servicos(), *principal);
        tela->definePreco(Currency::fromDouble(18.90));
        tela->show();
        QApplication::setActiveWindow(tela.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(tela.get()));
        return *tela;
    }

    std::unique_ptr<TfrmFecharVenda> tela;
};

} // namespace

TEST_F(FechamentoLegivel, PlanosVaoDoAVistaAosMaisLongos)
{
    TfrmFecharVenda& t = abre();
    QStringList planos;
    for (int i = 0; i < t.lkPlanoPagamento->count(); ++i)
        planos << t.lkPlanoPagamento->itemText(i);
    // pelo nome, o "À" ficaria depois de todas as letras
    EXPECT_EQ(planos, (QStringList{QString::fromUtf8("À VISTA"), "30 DIAS", "ENTRADA + 30/60",
                                   "30/60/90 DIAS"}));
}

TEST_F(FechamentoLegivel, TrocoZeroAteAlguemPagarEDepoisOQueSobra)
{
    TfrmFecharVenda& t = abre(true);
    ASSERT_FALSE(t.grupoRecebimento->isHidden());
    EXPECT_EQ(t.ceTroco->text(), "0,00");
    EXPECT_GT(t.ceTroco->font().pointSize(), t.ceValorPago->font().pointSize());

    t.ceValorPago->setFocus();
    QTest::keyClicks(t.ceValorPago, "20");
    EXPECT_EQ(t.ceTroco->text(), "1,10");
    t.ceValorPago->selectAll();
    QTest::keyClicks(t.ceValorPago, "10"); // pagou menos: troco nenhum, nunca negativo
    EXPECT_EQ(t.ceTroco->text(), "0,00");
}

TEST_F(FechamentoLegivel, F6VaiAoValorPagoSoQuandoOCaixaRecebe)
{
    {
        TfrmFecharVenda& t = abre(true);
        ASSERT_EQ(QApplication::focusWidget(), t.edCNPJ);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        EXPECT_EQ(QApplication::focusWidget(), t.ceValorPago);
        EXPECT_FALSE(t.findChild<QLabel*>("lbValorPago")->isHidden());
        tela.reset();
    }
    TfrmFecharVenda& t = abre(false);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), t.edCNPJ);
    EXPECT_TRUE(t.findChild<QLabel*>("lbValorPago")->isHidden());
}

TEST_F(FechamentoLegivel, CadaAvisoDoF11PoeOCursorNoCampoEmFalta)
{
    struct Caso {
        const char* aviso;
        std::function<void(TfrmFecharVenda&)> prepara;
        std::function<QWidget*(TfrmFecharVenda&)> campo;
    };
    // as listas escrevem na operação: os casos que as esvaziam vêm por último, na ordem inversa
    // das conferências, para não esconderem o aviso dos seguintes
    const Caso casos[] = {
        {"Informe o Código ou CPF ou CNPJ ou nome do cliente desta operação.",
         [](TfrmFecharVenda& t) { t.edCNPJ->clear(); },
         [](TfrmFecharVenda& t) { return t.edCNPJ; }},
        {"Desconto maior que o valor total da venda !",
         [](TfrmFecharVenda& t) { t.ceDesconto->setText("50,00"); },
         [](TfrmFecharVenda& t) { return t.ceDesconto; }},
        {"Informe a Natureza de Operação.",
         [](TfrmFecharVenda& t) { t.lkNatOperacao->setCurrentIndex(-1); },
         [](TfrmFecharVenda& t) { return t.lkNatOperacao; }},
        {"Vendedor não Informado !", [](TfrmFecharVenda& t) { t.cbVendedor->setCurrentIndex(-1); },
         [](TfrmFecharVenda& t) { return t.cbVendedor; }},
        {"Forma de Pagamento não informada !",
         [](TfrmFecharVenda& t) { t.lkFormaPagto->setCurrentIndex(-1); },
         [](TfrmFecharVenda& t) { return t.lkFormaPagto; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.aviso);
        TfrmFecharVenda& t = abre();
        c.prepara(t);
        // o cursor começa longe do campo em falta
        t.cePorcentagemDesc->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), t.cePorcentagemDesc);
        p.mensagens.limpa();
        QTest::keyClick(&t, Qt::Key_F11);
        EXPECT_EQ(p.mensagens.textos(), QStringList{QString::fromUtf8(c.aviso)});
        EXPECT_EQ(QApplication::focusWidget(), c.campo(t));
        EXPECT_TRUE(t.isVisible()); // recusado: a tela fica
        tela.reset();
    }
}

TEST_F(FechamentoLegivel, DiversasFormasNaoEstaNaListaDosDetalhes)
{
    ValoresPagamento valores;
    valores.itValorTotal = Currency::fromDouble(18.90);
    TfrmFormasPagamento formas(principal->servicos(), valores);
    formas.show();
    ASSERT_GT(formas.lkFormaPagto->count(), 3);
    EXPECT_EQ(formas.lkFormaPagto->findData(-10), -1);
    EXPECT_NE(formas.lkFormaPagto->findData(-4), -1); // dinheiro, sim
    EXPECT_EQ(formas.lkFormaPagto->currentIndex(), -1);
}
