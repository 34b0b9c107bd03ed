// A tela "Fechar Operação", os detalhes do pagamento em diversas formas, a escolha entre
// pessoas encontradas e a caixa de confirmação, sobre uma venda registrada na tela principal.
#include "ArquivoDeLog.h"
#include "ArquivoIni.h"
#include "Caminhos.h"
#include "ComboPesquisa.h"
#include "ConversaoBr.h"
#include "DadosDemo.h"
#include "DriverModal.h"
#include "FormatFloat.h"
#include "IniLocal.h"
#include "Motor.h"
#include "OperacaoCorrente.h"
#include "ParadaSilenciosa.h"
#include "Query.h"
#include "TelaPrincipalTeste.h"
#include "UnCaixaEscolha.h"
#include "UnErroSistema.h"
#include "UnFecharVenda.h"
#include "UnFormasPagamento.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using teste::TelaPrincipalTeste;

namespace
{

// Fixture that opens the "Fechar Operação" screen over a sale that already holds the coffee and
// the kit. Each test starts with these two items recorded and the message log emptied, so an
// expected message list holds only what the test itself triggers.
class Fechamento : public TelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVender();
        // café 18,90 (aceita desconto, mínimo 16,00) e o kit, que não aceita desconto
        digita(CodigoDeBarrasDemo(1));
        digita(CodigoDeBarrasDemo(kit()));
        // Clears the messages left by recording the items, so later checks that the list is empty,
        // or equals exactly one text, do not see them.
        p.mensagens.limpa();
    }
    void TearDown() override
    {
        // The screen was built from principal's services and from principal itself, so it is
        // destroyed before the base TearDown runs.
        tela.reset();
        TelaPrincipalTeste::TearDown();
    }
    int kit()
    {
        // The id of the product whose st_desconto_venda is 'N'. Every test in this fixture treats
        // it as the kit, the item that stays outside the discount base.
        return valor("select id_produto from cad_produto where st_desconto_venda = 'N'").toInt();
    }
    Currency total()
    {
        return Currency::fromDouble(
            valor(QStringLiteral("select sum(qt_produto * vl_unitario) from "
                                 "mov_nf_comercio_item where id_nf_comercio = %1")
                      .arg(principal->estado.idNFComercio))
                .replace(',', '.')
                .toDouble());
    }
    TfrmFecharVenda& abre()
    {
        // Builds a fresh screen and gives it the database total before FormShow and FormActivate,
        // so both already see that price. PrecoZeroDeixaOF11Desligado skips definePreco to get the
        // zero-price case.
        tela = std::make_unique<TfrmFecharVenda>(principal->servicos(), *principal);
        tela->definePreco(total());
        tela->FormShow();
        tela->FormActivate();
        return *tela;
    }
    // Changes the text without focus leaving the box. Tests call the matching Change or Exit
    // handler themselves when they need it.
    static void escreve(QLineEdit* caixa, const QString& texto) { caixa->setText(texto); }
    QStringList mensagens() { return p.mensagens.textos(); }

    // Owned by the fixture, so a test can reset it and open a new screen in the same session;
    // TearDown resets it too.
    std::unique_ptr<TfrmFecharVenda> tela;
};

} // namespace

TEST_F(Fechamento, AberturaMostraTotaisBaseDoDescontoClienteEVendedor)
{
    TfrmFecharVenda& t = abre();
    EXPECT_EQ(t.teste, "ok");
    EXPECT_TRUE(t.lbFecharCupom->isEnabled());
    // cePreco holds exactly the database total given by definePreco, and the operation total shows
    // the same text.
    EXPECT_EQ(TfrmFecharVenda::Valor(t.cePreco), total());
    EXPECT_EQ(t.ceValorBaseDesconto->text(), "18,90"); // o kit fica fora da base
    EXPECT_EQ(t.ceValorTotalOperacao->text(), t.cePreco->text());
    // o cliente mostrado já vale: F11 sem sair da caixa não grava cliente 0
    EXPECT_EQ(t.itCodCliente, principal->configuracoes.iCliente);
    EXPECT_FALSE(t.lblNomeCliente->isHidden());
    EXPECT_EQ(t.lblNomeCliente->text(), "CONSUMIDOR FINAL");
    // o consumidor final não tem vendedor: fica o vendedor padrão do caixa
    EXPECT_EQ(t.cbVendedor->chave(), principal->configuracoes.iVendedorPadrao);
    EXPECT_EQ(t.lkCodigoVendedor->chave(), principal->configuracoes.iVendedorPadrao);
    // The default salesperson is written into the current operation record as well as shown in
    // both controls. A close that never touches the salesperson still has one.
    EXPECT_EQ(dm->operacao.campo("ID_VENDEDOR").asInteger(),
              principal->configuracoes.iVendedorPadrao);
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
}

TEST_F(Fechamento, PrecoZeroDeixaOF11Desligado)
{
    // No definePreco here, so the price stays zero. The F11 label must be disabled, and pressing
    // F11 must not produce any operator message.
    tela = std::make_unique<TfrmFecharVenda>(principal->servicos(), *principal);
    tela->FormShow();
    tela->FormActivate();
    EXPECT_FALSE(tela->lbFecharCupom->isEnabled());
    QTest::keyClick(tela.get(), Qt::Key_F11);
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(Fechamento, DescontoIgualABasePassaUmCentavoAMaisVoltaAZero)
{
    // The discount base is 18,90, the coffee alone. A discount of exactly 18,90 is accepted and
    // reads 100,00 %; 18,91 is refused, and both the value and the percentage go back to 0,00.
    TfrmFecharVenda& t = abre();
    escreve(t.ceDesconto, "18,90");
    // Change validates the typed value and updates the net value; only Exit turns the value into a
    // percentage.
    t.ceDescontoChange();
    EXPECT_TRUE(mensagens().isEmpty());
    EXPECT_EQ(TfrmFecharVenda::Valor(t.ceLiquido), total() - Currency::fromDouble(18.90));
    t.ceDescontoExit();
    EXPECT_EQ(t.cePorcentagemDesc->text(), "100,00");

    escreve(t.ceDesconto, "18,91");
    t.ceDescontoChange();
    EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8("Desconto não Permitido")});
    EXPECT_EQ(t.ceDesconto->text(), "0,00");
    EXPECT_EQ(t.cePorcentagemDesc->text(), "0,00");
}

TEST_F(Fechamento, PercentualIgualAoMostradoNaoMudaOValor)
{
    // 1,89 over the 18,90 base is 10,00 %. The value is then changed to 1,50 while the percentage
    // box still reads 10,00, so leaving the percentage box keeps 1,50: the value is recomputed
    // only when the percentage text differs.
    TfrmFecharVenda& t = abre();
    escreve(t.ceDesconto, "1,89");
    t.ceDescontoChange();
    t.ceDescontoExit();
    EXPECT_EQ(t.cePorcentagemDesc->text(), "10,00");
    escreve(t.ceDesconto, "1,50"); // mudado sem sair da caixa
    t.cePorcentagemDescExit();     // percentual igual: nada muda
    EXPECT_EQ(t.ceDesconto->text(), "1,50");
    // 20,00 % of the 18,90 base gives 3,78, and cTotalPorcentagem keeps the 20 that was typed.
    escreve(t.cePorcentagemDesc, "20,00");
    t.cePorcentagemDescExit();
    EXPECT_EQ(t.ceDesconto->text(), "3,78");
    EXPECT_EQ(t.cTotalPorcentagem, Currency::fromDouble(20));
}

TEST_F(Fechamento, PlanoDeUmaParcelaDesligaAPrimeiraParcela)
{
    // Gives plan 2 a 2 % financial charge before opening. The expected charge is round(total × 2)
    // / 100; for a total of 48,80 that is 97,6 → 98 → 0,98.
    executa("update tab_plano_pagto set po_despesa_financ = 2 where id_plano_pagto = 2");
    TfrmFecharVenda& t = abre();
    t.lkPlanoPagamento->defineChave(2); // 30/60/90, despesa de 2 %
    EXPECT_TRUE(t.cePrimeiraParcela->isEnabled());
    EXPECT_EQ(t.iqtdeParcela, 3);
    EXPECT_EQ(TfrmFecharVenda::Valor(t.ceValorDespesaFinanc),
              Currency::fromDouble(std::round(total().toDouble() * 2) / 100));
    EXPECT_EQ(dm->operacao.campo("ID_PLANO_PAGTO").asInteger(), 2);
    escreve(t.cePrimeiraParcela, "10,00");
    // Switching to a one-installment plan disables the first-installment box and also clears the
    // 10,00 typed in it, so a stale first installment cannot remain.
    t.lkPlanoPagamento->defineChave(4); // 30 dias, uma parcela
    EXPECT_FALSE(t.cePrimeiraParcela->isEnabled());
    EXPECT_EQ(TfrmFecharVenda::Valor(t.cePrimeiraParcela), Currency());
    EXPECT_EQ(t.iqtdeParcela, 1);
}

// As listas da tela são as da primeira abertura da sessão: um plano cadastrado depois aparece com
// o F5 (com as escolhas mantidas), ou sozinho quando a operação já chega com ele (um pedido da
// retaguarda aberto pelo F5 da venda); as contas usam a linha lida do plano.
TEST_F(Fechamento, ListasDaSessaoRelidasPeloF5OuPelaOperacaoQueTrazOutroPlano)
{
    // Freight 2 is chosen in a screen that is destroyed right away. The next screen still shows
    // freight 2 after F5, so the choice outlives a single screen.
    abre().lkTabelaFrete->defineChave(2);
    tela.reset();
    executa("insert into tab_plano_pagto (id_plano_pagto, nm_plano_pagto, st_uso_pdv, "
            "qt_parcelas, qt_prazo1, qt_prazo2, po_despesa_financ) values (40, 'NOVO 2X', 'S', 2, "
            "30, 60, 5)");
    TfrmFecharVenda& t = abre();
    // Plan 40 was inserted after the first opening of the session. The new screen's list lacks it
    // until F5 rereads the lists.
    EXPECT_LT(t.lkPlanoPagamento->findData(40), 0) << "a lista é a da primeira abertura";
    QTest::keyClick(&t, Qt::Key_F5);
    ASSERT_GE(t.lkPlanoPagamento->findData(40), 0);
    EXPECT_EQ(t.lkTabelaFrete->chave(), 2) << "a escolha fica";
    t.lkPlanoPagamento->defineChave(40);
    EXPECT_EQ(t.iqtdeParcela, 2);
    // Plan 40's 5 % charge is taken over the subtotal with the 12,00 freight. A 48,80 total gives
    // 60,80, and round(60,80 × 5) / 100 = 3,04.
    const Currency subTotal = total() + Currency::fromDouble(12);
    EXPECT_EQ(TfrmFecharVenda::Valor(t.ceValorDespesaFinanc),
              Currency::fromDouble(std::round(subTotal.toDouble() * 5) / 100));
    tela.reset();

    executa("insert into tab_plano_pagto (id_plano_pagto, nm_plano_pagto, st_uso_pdv, "
            "qt_parcelas, qt_prazo1) values (41, 'NOVO 30', 'S', 1, 30)");
    // Second way to get a new plan: the current operation is put in edit with plan 41, which is
    // not in the session list. Opening must still select 41 and show no message.
    OperacaoCorrente& nf = dm->operacao;
    ASSERT_TRUE(nf.carrega(principal->estado.idNFComercio));
    nf.edita();
    nf.campo("ID_PLANO_PAGTO").setAsInteger(41);
    EXPECT_EQ(abre().lkPlanoPagamento->chave(), 41);
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
}

TEST_F(Fechamento, EntregaEntraNoSubTotal)
{
    TfrmFecharVenda& t = abre();
    t.lkTabelaFrete->defineChave(2); // 12,00
    EXPECT_EQ(t.ceValorFrete->text(), "12,00");
    // The subtotal is the items' total plus the freight, and the freight id is also written to the
    // operation record.
    EXPECT_EQ(TfrmFecharVenda::Valor(t.ceValorTotal), total() + Currency::fromDouble(12));
    EXPECT_EQ(dm->operacao.campo("ID_FRETE").asInteger(), 2);
}

TEST_F(Fechamento, ClienteComSaldoMarcaSaldoAnteriorERestante)
{
    // With sReceberFechamento at "S" the receiving group is shown. The rest of the test works
    // through the balance boxes of customer 4.
    principal->configuracoes.sReceberFechamento = "S";
    TfrmFecharVenda& t = abre();
    EXPECT_FALSE(t.grupoRecebimento->isHidden());
    escreve(t.edCNPJ, valor("select no_cnpj_cpf from cad_pessoa where id_pessoa = 4"));
    t.edCNPJExit();
    EXPECT_EQ(t.itCodCliente, 4);
    // Customer 4's previous balance is 35,50. Paying 5,00 below the total then leaves change at
    // 0,00 and the remaining balance at 30,50.
    EXPECT_EQ(t.ceSaldoAnterior->text(), "35,50");
    EXPECT_TRUE(t.ckSaldoAnterior->isChecked());
    EXPECT_TRUE(t.ckSaldoRestante->isChecked());
    EXPECT_FALSE(t.ckTroco->isChecked());
    // pago abaixo do total: troco 0, o saldo absorve a falta
    const Currency pago = total() - Currency::fromDouble(5);
    escreve(t.ceValorPago, FormatFloat("0.00", pago));
    t.RecalculaTotais();
    EXPECT_EQ(t.ceTroco->text(), "0,00");
    EXPECT_EQ(t.ceSaldoRestante->text(), "30,50");
    // desmarcar o troco marca de volta as duas caixas do saldo
    t.ckSaldoAnterior->setChecked(false);
    // setChecked does not emit clicked, so each click handler is called explicitly right after the
    // box changes.
    t.ckSaldoAnteriorClick();
    EXPECT_FALSE(t.ckSaldoRestante->isChecked());
    t.ckTroco->setChecked(false);
    t.ckTrocoClick();
    EXPECT_TRUE(t.ckSaldoAnterior->isChecked());
    EXPECT_TRUE(t.ckSaldoRestante->isChecked());
}

TEST_F(Fechamento, ClienteNovoDoCpfEEscolhaEntreVarios)
{
    TfrmFecharVenda& t = abre();
    escreve(t.edCNPJ, "52998224725");
    t.edCNPJExit();
    // An unknown but valid CPF creates a new customer, here with an id above 32, and names it
    // after the document.
    EXPECT_GT(t.itCodCliente, 32);
    EXPECT_EQ(t.lblNomeCliente->text(), "CLIENTE CPF/CNPJ 52998224725");

    // Two modal windows are scripted in order. Escape on the first selection window leaves both
    // customer ids at 0; Return on the second takes the highlighted match.
    DriverModal driver;
    driver.depois([](QWidget* janela) {
        EXPECT_EQ(janela->objectName(), "frmSelecionarCliente");
        QTest::keyClick(janela, Qt::Key_Escape);
    });
    driver.depois([](QWidget* janela) { QTest::keyClick(janela, Qt::Key_Return); });
    escreve(t.edCNPJ, "VENDAS"); // os dois vendedores
    t.edCNPJExit();
    EXPECT_EQ(t.itCodCliente, 0);
    EXPECT_EQ(t.it_iIdPessoa, 0);
    // The same search in different case reaches the selection window again; that is the second
    // window the driver answers.
    escreve(t.edCNPJ, "Vendas");
    t.edCNPJExit();
    EXPECT_EQ(driver.atendidas(), 2);
    // Return picks whichever of the two salespeople is highlighted, so either id is accepted.
    EXPECT_TRUE(t.itCodCliente == demo::VendedorPadrao || t.itCodCliente == 21) << t.itCodCliente;

    escreve(t.edCNPJ, "12345678900");
    // A document that is neither found nor valid shows the message and then leaves through
    // ParadaSilenciosa, which the test catches.
    EXPECT_THROW(t.edCNPJExit(), ParadaSilenciosa);
    EXPECT_EQ(ultima(mensagens()),
              QString::fromUtf8("Cliente não encontrado ou CPF / CNPJ inválido"));
}

TEST_F(Fechamento, F4RecusaDocumentoDeDoisCadastros)
{
    TfrmFecharVenda& t = abre();
    const QString cpf = valor("select no_cnpj_cpf from cad_pessoa where id_pessoa = 5");
    // Customer 7 gets the same document as customer 5. The F4 edit must then refuse, and only the
    // last message is compared.
    executa("update cad_pessoa set no_cnpj_cpf = '" + cpf + "' where id_pessoa = 7");
    escreve(t.edCNPJ, cpf);
    DriverModal driver;
    // A Return is scripted for any modal window the two matches may open before the refusal.
    driver.depois([](QWidget* janela) { QTest::keyClick(janela, Qt::Key_Return); });
    QTest::keyClick(t.edCNPJ, Qt::Key_F4);
    EXPECT_EQ(ultima(mensagens()),
              QString::fromUtf8("Não é possível alterar este cliente pois existem dois ou mais "
                                "cadastros com o mesmo CPF/CNPJ. Utilize o Tarmeli Empresa para "
                                "fazer a alteração"));
}

// Walks ConfereFechamento's checks in order. Each failing condition is made true in turn and
// repaired before the next one, so each refusal shows exactly one message.
TEST_F(Fechamento, ConferenciasDoF11NaOrdem)
{
    TfrmFecharVenda& t = abre();
    // Clears the messages, expects a refusal and compares the whole list with one text, so an
    // extra message also fails.
    auto recusa = [&](const char* texto) {
        p.mensagens.limpa();
        EXPECT_FALSE(t.ConfereFechamento());
        EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8(texto)});
    };
    // Form -10 hides the plan list and shows the payment-details button. With no details entered,
    // the refusal carries no icon.
    t.lkFormaPagto->defineChave(-10);
    EXPECT_TRUE(t.lkPlanoPagamento->isHidden());
    EXPECT_FALSE(t.btDetalhesPagamento->isHidden());
    recusa("Informe as formas de pagamentos da operação");
    EXPECT_EQ(p.mensagens.registros().at(0).icone, Mensagens::Icone::Nenhum);
    t.lkFormaPagto->defineChave(-4);
    EXPECT_FALSE(t.lkPlanoPagamento->isHidden());

    const QString cliente = t.edCNPJ->text();
    // A customer box holding only spaces counts as empty.
    escreve(t.edCNPJ, "   ");
    recusa("Informe o Código ou CPF ou CNPJ ou nome do cliente desta operação.");
    escreve(t.edCNPJ, cliente);
    // Index -1 leaves no form selected. This refusal carries the warning icon, unlike the details
    // one.
    t.lkFormaPagto->setCurrentIndex(-1);
    recusa("Forma de Pagamento não informada !");
    EXPECT_EQ(p.mensagens.registros().at(0).icone, Mensagens::Icone::Aviso);
    t.lkFormaPagto->defineChave(-4);
    t.cbVendedor->setCurrentIndex(-1);
    recusa("Vendedor não Informado !");
    // Choosing salesperson 21 in the combo also moves the code lookup, keeping the two in step.
    t.cbVendedor->defineChave(21);
    EXPECT_EQ(t.lkCodigoVendedor->chave(), 21);
    t.lkNatOperacao->setCurrentIndex(-1);
    recusa("Informe a Natureza de Operação.");

    // a natureza mudada na retaguarda vale depois do F5 (as listas são as da sessão)
    executa("update tab_nat_operacao set id_opcao_acao = -141 where id_nat_operacao = 1");
    // F5 rereads the session lists, so natureza 1 with the changed row now leads to the refusal
    // that asks for a divulgation channel.
    QTest::keyClick(&t, Qt::Key_F5);
    t.lkNatOperacao->defineChave(1);
    recusa("Obrigatório  informar o Canal de Divulgação Utilizado.");
    // The refused check has already written the customer into the operation and the natureza into
    // principal's state.
    EXPECT_EQ(dm->operacao.campo("ID_DESTINATARIO_REMETENTE").asInteger(), t.itCodCliente);
    EXPECT_EQ(principal->estado.iNaturezaOperacao, 1);
    executa("update tab_nat_operacao set id_opcao_acao = -140 where id_nat_operacao = 1");
    QTest::keyClick(&t, Qt::Key_F5);
    // With the row changed back, the channel is only asked about. Answering yes refuses, so the
    // operator can pick one; later answers are set to no.
    p.mensagens.respondePergunta(true);
    p.mensagens.limpa();
    EXPECT_FALSE(t.ConfereFechamento());
    EXPECT_EQ(mensagens(),
              QStringList{QString::fromUtf8("Deseja informar o Canal de Divulgação?")});
    p.mensagens.respondePergunta(false); // segue sem canal

    // One cent above the total is refused as a discount. Only the last message is compared here.
    escreve(t.ceDesconto, FormatFloat("0.00", total() + Currency::fromDouble(0.01)));
    p.mensagens.limpa();
    EXPECT_FALSE(t.ConfereFechamento());
    EXPECT_EQ(ultima(mensagens()),
              QString::fromUtf8("Desconto maior que o valor total da venda !"));
    t.lkCanalDivulgacao->defineChave(2);
    escreve(t.ceDesconto, "0,00");
    // Plan 2 enables the first installment. One cent above the net value is then refused.
    t.lkPlanoPagamento->defineChave(2);
    escreve(t.cePrimeiraParcela, FormatFloat("0.00", total() + Currency::fromDouble(0.01)));
    recusa("Valor da primeira parcela maior que o valor líquido da venda !");
    escreve(t.cePrimeiraParcela, "0,00");

    // a natureza 1 confere o mínimo: o café não vende abaixo de 16,00 nem o kit abaixo de 80 %
    // do preço dele; os componentes do kit valem pela parte deles no mínimo do kit
    const auto minimoDe = [&](int produto) {
        // Reads a product's minimum price as text and turns it into Currency.
        return TextoParaCurrency(
            valor(QStringLiteral("select vl_minimo from cad_produto where id_produto = %1")
                      .arg(produto)));
    };
    const Currency minimo = minimoDe(1) + minimoDe(kit());
    // The allowed maximum discount is the items' vl_total sum minus the coffee's and the kit's
    // minimums. The coffee alone, at 18,90 against a 16,00 minimum, gives 2,90 of it.
    const Currency folga =
        Currency::fromDouble(
            valor(QStringLiteral(
                      "select sum(vl_total) from mov_nf_comercio_item where id_nf_comercio = %1")
                      .arg(principal->estado.idNFComercio))
                .replace(',', '.')
                .toDouble()) -
        minimo;
    // One cent above that slack is refused, with the slack shown in ###,##0.00. Exactly the slack
    // passes.
    escreve(t.ceDesconto, FormatFloat("0.00", folga + Currency::fromDouble(0.01)));
    recusa(qPrintable(QStringLiteral("O desconto máximo permitido para esta operação é de ") +
                      FormatFloat("###,##0.00", folga) + "."));
    escreve(t.ceDesconto, FormatFloat("0.00", folga));
    p.mensagens.limpa();
    EXPECT_TRUE(t.ConfereFechamento()) << mensagens().join(" | ").toStdString();

    // With iMotivoFinanc at 0 and a 100,00 cash entry already in cdsFormas under form -10, the
    // check refuses handing back an overpaid amount.
    principal->configuracoes.iMotivoFinanc = 0;
    t.lkFormaPagto->defineChave(-10);
    principal->estado.cdsFormas.push_back(
        {-4, "Dinheiro", p.relogio.hoje(), Currency::fromInteiro(100), {}, {}});
    recusa("Não está autorizada a devolução de valor pago a maior");
}

TEST_F(Fechamento, DetalhesDoPagamentoTrocoDinheiroEExclusao)
{
    // The details dialog works on v and on principal's cdsFormas together. The suggested value
    // follows what remains, and equal forms merge.
    ValoresPagamento v;
    v.itValorTotal = Currency::fromInteiro(100);
    TfrmFormasPagamento d(principal->servicos(), v);
    d.FormShow();
    EXPECT_EQ(d.CurrencyEdit1->text(), "100,00");
    EXPECT_EQ(d.lbVlrRestante->text(), "R$ 100,00");
    // Does what the operator does: pick the form, let MostraCamposCheque show or hide the cheque
    // fields, type the value, include.
    auto inclui = [&](int forma, const char* valor) {
        d.lkFormaPagto->defineChave(forma);
        d.MostraCamposCheque(forma);
        d.CurrencyEdit1->setText(valor);
        d.Incluir();
    };
    inclui(TfrmFormasPagamento::FormaDinheiro, "30,00");
    EXPECT_EQ(d.CurrencyEdit1->text(), "70,00"); // o restante vem sugerido
    // The second 20,00 cash joins the first 30,00 in a single 50,00 line, and the cash total
    // follows.
    inclui(TfrmFormasPagamento::FormaDinheiro, "20,00");
    ASSERT_EQ(principal->estado.cdsFormas.size(), 1u);
    EXPECT_EQ(principal->estado.cdsFormas[0].VlrRecebido, Currency::fromInteiro(50));
    EXPECT_EQ(principal->estado.itValorTotalDinheiro, Currency::fromInteiro(50));

    // o fechamento com parte do total é recusado
    p.mensagens.limpa();
    // Leaving with 50,00 of 100,00 paid is refused.
    d.Fechar();
    EXPECT_EQ(mensagens(),
              QStringList{QString::fromUtf8(
                  "Não é permitido sair da rotina sem informar todo o Valor Restante!")});

    // Form 1 for 60,00 takes the received amount to 110,00, the remaining amount to 0,00 and the
    // change to 10,00.
    inclui(1, "60,00");
    EXPECT_EQ(v.itValorRecebido, Currency::fromInteiro(110));
    EXPECT_EQ(d.lbVlrRestante->text(), "R$ 0,00");
    EXPECT_EQ(d.lbVlrTroco->text(), "R$ 10,00");
    d.Fechar();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(v.itValorTroco, Currency::fromInteiro(10));

    // After a yes answer, deleting row 0 (the 50,00 cash line) takes that amount out of the cash
    // total and the received amount. Only form 1 with 60,00 stays.
    p.mensagens.respondePergunta(true);
    d.grade->selectRow(0);
    d.Excluir();
    EXPECT_EQ(p.mensagens.registros().back().texto,
              "Excluir pagamento de Dinheiro no valor de 50,00");
    EXPECT_EQ(p.mensagens.registros().back().titulo, QString::fromUtf8("Confirmação"));
    EXPECT_EQ(principal->estado.itValorTotalDinheiro, Currency());
    ASSERT_EQ(principal->estado.cdsFormas.size(), 1u);
    EXPECT_EQ(principal->estado.cdsFormas[0].idForma, 1);
    EXPECT_EQ(v.itValorRecebido, Currency::fromInteiro(60));
}

TEST_F(Fechamento, DetalhesDoPagamentoValidacoesEFechamento)
{
    ValoresPagamento v;
    v.itValorTotal = Currency::fromInteiro(100);
    TfrmFormasPagamento d(principal->servicos(), v);
    d.FormShow();
    // With nothing entered, leaving is allowed and the change stays zero.
    d.Fechar(); // nada informado: pode sair
    EXPECT_EQ(v.itValorTroco, Currency());

    struct Caso {
        int forma;
        const char *valor, *banco, *cheque, *data, *mensagem;
    } casos[] = {
        {0, "10,00", "", "", "12/12/2026", "Escolha a forma de Pagamento!"},
        {1, "0,00", "", "", "12/12/2026", "O valor recebido tem que ser maior que 0!"},
        {-5, "10,00", " ", "123", "12/12/2026", "Informe o Código do banco!"},
        {-6, "10,00", "001", "", "12/12/2026", "Informe o Nº do Cheque!"},
        {1, "10,00", "", "", "", "Data de Vencimento não preenchida!"},
    };
    // Each case breaks one rule of ValidaPagamento and must show exactly its own message; none may
    // add a line to cdsFormas.
    for (const Caso& k : casos) {
        p.mensagens.limpa();
        // Form 0 in a case means no selection, made with index -1.
        if (k.forma == 0)
            d.lkFormaPagto->setCurrentIndex(-1);
        else
            d.lkFormaPagto->defineChave(k.forma);
        d.MostraCamposCheque(k.forma);
        // The cheque number box is visible only for forms -5 and -6.
        EXPECT_EQ(d.ednrCheq->isHidden(), k.forma != -5 && k.forma != -6);
        d.CurrencyEdit1->setText(k.valor);
        d.edCodBanco->setText(k.banco);
        d.ednrCheq->setText(k.cheque);
        d.DateEdit1->setText(k.data);
        EXPECT_FALSE(d.ValidaPagamento()) << k.mensagem;
        EXPECT_EQ(mensagens(), QStringList{QString::fromUtf8(k.mensagem)});
    }
    EXPECT_TRUE(principal->estado.cdsFormas.empty());

    // o troco vem das contas, nunca do texto do rótulo: um rótulo com outro texto não muda nada
    v.itValorRecebido = Currency::fromDouble(1334.56);
    // 1334,56 received against 100,00 shows 1.234,56 of change. The label is then overwritten, and
    // Fechar still stores 1234,56.
    d.AtualizaResumo();
    EXPECT_EQ(d.lbVlrTroco->text(), "R$ 1.234,56");
    d.lbVlrTroco->setText("R$ 9.999,99");
    d.Fechar();
    EXPECT_EQ(v.itValorTroco, Currency::fromDouble(1234.56));
}

TEST_F(Fechamento, DezEmDinheiroMaisUmETrezeNoCartaoFechamOnzeETreze)
{
    // Price 11,13. The details dialog suggests 11,13, then 1,13 after 10,00 in cash; the card
    // takes that 1,13 unchanged, so the remainder ends at 0,00 exactly, with no change.
    tela = std::make_unique<TfrmFecharVenda>(principal->servicos(), *principal);
    tela->definePreco(Currency::fromDouble(11.13));
    tela->FormShow();
    tela->FormActivate();
    tela->lkFormaPagto->defineChave(-10);
    ASSERT_FALSE(tela->btDetalhesPagamento->isHidden());
    QString sugeridoNoInicio, sugeridoDepoisDoDinheiro, restante;
    bool fechou = false;
    DriverModal driver;
    // Runs inside the modal dialog that the details button opens. The values are captured here and
    // checked after the button returns.
    driver.depois([&](QWidget* janela) {
        auto* d = qobject_cast<TfrmFormasPagamento*>(janela);
        ASSERT_NE(d, nullptr) << janela->objectName().toStdString();
        sugeridoNoInicio = d->CurrencyEdit1->text();
        d->lkFormaPagto->defineChave(TfrmFormasPagamento::FormaDinheiro);
        d->CurrencyEdit1->setText("10,00");
        QTest::mouseClick(d->btIncluir, Qt::LeftButton);
        sugeridoDepoisDoDinheiro = d->CurrencyEdit1->text();
        d->lkFormaPagto->defineChave(1); // o cartão, com o restante sugerido
        QTest::mouseClick(d->btIncluir, Qt::LeftButton);
        restante = d->lbVlrRestante->text();
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        fechou = !d->isVisible() && d->result() == QDialog::Accepted;
        // If the dialog did not accept, it is rejected, so the modal loop ends and the test goes
        // on to fail its checks.
        if (!fechou)
            d->done(QDialog::Rejected);
    });
    tela->btDetalhesPagamento->click();
    EXPECT_EQ(driver.atendidas(), 1);
    EXPECT_EQ(sugeridoNoInicio, "11,13");
    EXPECT_EQ(sugeridoDepoisDoDinheiro, "1,13");
    EXPECT_EQ(restante, "R$ 0,00");
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
    EXPECT_EQ(tela->pagamento.itValorRecebido, Currency::fromDouble(11.13));
    EXPECT_EQ(tela->pagamento.itValorTroco, Currency());
    ASSERT_EQ(principal->estado.cdsFormas.size(), 2u);
    EXPECT_EQ(principal->estado.cdsFormas[1].VlrRecebido, Currency::fromDouble(1.13));
    EXPECT_EQ(principal->estado.itValorTotalDinheiro, Currency::fromInteiro(10));
}

// Checks ValoresPagamento alone: remaining amount and change never below zero across the cases.
// 0,1 + 0,2 lands slightly above 0,3 in double, yet must leave no remainder and allow closing.
TEST(ValoresPagamento, TrocoERestanteNuncaNegativosEFechamentoExato)
{
    struct Caso {
        double total, recebido, restante, troco;
        bool fecha;
    } casos[] = {
        {11.13, 11.13, 0, 0, true}, {11.13, 10.00, 1.13, 0, false}, {100, 110, 0, 10, true},
        {100, 0, 100, 0, true},     {0, 25, 0, 25, true},           {0.3, 0.1 + 0.2, 0, 0, true},
    };
    for (const Caso& k : casos) {
        ValoresPagamento v;
        v.itValorTotal = Currency::fromDouble(k.total);
        v.itValorRecebido = Currency::fromDouble(k.recebido);
        v.atualiza();
        EXPECT_EQ(v.restanteMostrado(), Currency::fromDouble(k.restante))
            << k.total << " " << k.recebido;
        EXPECT_EQ(v.troco(), Currency::fromDouble(k.troco)) << k.total << " " << k.recebido;
        EXPECT_EQ(v.podeFechar(), k.fecha) << k.total << " " << k.recebido;
    }
}

TEST_F(Fechamento, KitComComponentesAbaixoDoMinimoFechaPeloMinimoDoKit)
{
    // o café do kit sai por 14,95 (metade do kit), abaixo do mínimo dele de 16,00; o kit sai
    // pelo preço dele, acima do mínimo do kit
    executa(QStringLiteral("delete from mov_nf_comercio_item where id_nf_comercio = %1")
                .arg(principal->estado.idNFComercio));
    // Turning on composite conversion makes the kit go in as three item rows, which the count
    // checks. The earlier items are deleted first, so only the kit is in the sale.
    executa("update tab_parametro set st_converter_produto_composto = 'S'");
    digita(CodigoDeBarrasDemo(kit()));
    ASSERT_EQ(valor(QStringLiteral("select count(*) from mov_nf_comercio_item where "
                                   "id_nf_comercio = %1")
                        .arg(principal->estado.idNFComercio)),
              "3");
    p.mensagens.limpa();
    TfrmFecharVenda& t = abre();
    EXPECT_EQ(t.cePreco->text(), "29,90");
    // A component below its own minimum does not block the close, because the kit is judged by its
    // own minimum.
    ASSERT_TRUE(t.ConfereFechamento()) << mensagens().join(" | ").toStdString();
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(" | ").toStdString();
    // o desconto máximo é o preço do kit menos o mínimo do kit, nunca negativo
    const Currency folga = TextoParaCurrency(
        valor(QStringLiteral("select vl_venda - vl_minimo from cad_produto where id_produto = %1")
                  .arg(kit())));
    // The slack is the kit's vl_venda − vl_minimo. One cent more is refused with that slack in the
    // message.
    escreve(t.ceDesconto, FormatFloat("0.00", folga + Currency::fromDouble(0.01)));
    p.mensagens.limpa();
    EXPECT_FALSE(t.ConfereFechamento());
    EXPECT_EQ(mensagens(),
              QStringList{QStringLiteral("O desconto máximo permitido para esta operação é de ") +
                          FormatFloat("###,##0.00", folga) + "."});
}

TEST_F(Fechamento, ItensJaAbaixoDoMinimoNaoDaoDescontoMaximoNegativo)
{
    // o café vendido abaixo do mínimo (o preço aceito no registro): sem desconto a venda fecha, e
    // um desconto qualquer lê o máximo de 0,00
    executa(QStringLiteral("update mov_nf_comercio_item set vl_total = 10, vl_unitario = 10 where "
                           "id_nf_comercio = %1 and id_produto = 1 and id_regra_icms is not null")
                .arg(principal->estado.idNFComercio));
    // With the coffee already at 10,00, below its minimum, no discount still passes. The slack is
    // held at 0,00, so a single cent is refused.
    TfrmFecharVenda& t = abre();
    EXPECT_TRUE(t.ConfereFechamento()) << mensagens().join(" | ").toStdString();
    escreve(t.ceDesconto, "0,01");
    p.mensagens.limpa();
    EXPECT_FALSE(t.ConfereFechamento());
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral(
                               "O desconto máximo permitido para esta operação é de 0,00.")});
}

TEST(CaixaEscolha, RecusaXAceitaSMinusculoERecusaVazio)
{
    MensagensGravadas m;
    TfrmCaixaEscolha d(m);
    // edtValor turns typing into capitals. X is not in "S;N" and is refused; an empty value gives
    // a second message; s becomes S and Return accepts it.
    d.mmTexto->setPlainText("Venda atípica?");
    d.ValoresValidos = "S;N";
    QTest::keyClicks(d.edtValor, "x");
    EXPECT_EQ(d.edtValor->text(), "X");
    d.Confirma();
    EXPECT_EQ(m.textos(), QStringList{QString::fromUtf8("O valor digitado não é valido!")});
    EXPECT_TRUE(d.resultado.isEmpty());
    d.edtValor->clear();
    d.Confirma();
    EXPECT_EQ(m.textos().size(), 2);
    QTest::keyClicks(d.edtValor, "s");
    EXPECT_EQ(d.edtValor->text(), "S");
    QTest::keyClick(d.edtValor, Qt::Key_Return);
    EXPECT_EQ(d.resultado, "S");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.ValorValido("N")); // a última resposta também vale
    // The whole "S;N" text is not an answer by itself: only the parts between the semicolons are.
    EXPECT_FALSE(d.ValorValido("S;N"));
}

namespace
{

// Uma venda de café (18 %) e arroz (base reduzida) pronta para fechar, com a impressora emulada
// programada com as alíquotas da loja.
class FechaVenda : public TelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVender();
        // Programs the emulated printer's rates before any item is sold, so the items' rates exist
        // there when the coupon is printed.
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            biblioteca->ProgramaAliquota(a, 0);
        digita(CodigoDeBarrasDemo(1));
        digita(CodigoDeBarrasDemo(3));
        // Keeps the sale id. After a successful close principal's state drops to 0, so the
        // database is read through this id.
        id = principal->estado.idNFComercio;
        p.mensagens.limpa();
    }
    void TearDown() override
    {
        tela.reset();
        TelaPrincipalTeste::TearDown();
    }
    TfrmFecharVenda& abre()
    {
        tela = std::make_unique<TfrmFecharVenda>(principal->servicos(), *principal);
        // The price is the two items, 18,90 + 27,90 = 46,80, the vl_produtos that is checked later
        // as "46,8".
        tela->definePreco(Currency::fromDouble(18.90 + 27.90));
        tela->FormShow();
        tela->FormActivate();
        return *tela;
    }
    // F11 na tela "Fechar Operação", mostrada como o operador a vê: as conferências e o
    // fechamento. Verdadeiro quando a tela fechou aceita (a venda foi fechada).
    bool fechaPeloTeclado(TfrmFecharVenda& t)
    {
        // show makes the screen visible, so F11 goes through its own key handling as with the
        // operator.
        t.show();
        QTest::keyClick(&t, Qt::Key_F11);
        const bool aceita = t.result() == QDialog::Accepted;
        // Accepted means the screen hid; refused means it is still visible.
        EXPECT_EQ(t.isVisible(), !aceita);
        return aceita;
    }
    QString daOperacao(const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }

    int id = 0;
    std::unique_ptr<TfrmFecharVenda> tela;
};

} // namespace

TEST_F(FechaVenda, TecladoF11F11ImprimeOCupomEGravaAOperacao)
{
    // a jornada do operador: os dois códigos já digitados, F11 na tela de venda, o desconto
    // digitado na tela "Fechar Operação" e F11 nela
    const int transacaoAntes = p.numeroDaTransacao();
    DriverModal driver;
    bool fechou = false;
    // Runs inside the closing screen that F11 on the main screen opens. selectAll makes 1,00
    // replace the discount text, then F11 closes from inside.
    driver.depois([&](QWidget* janela) {
        auto* t = qobject_cast<TfrmFecharVenda*>(janela);
        ASSERT_NE(t, nullptr) << janela->objectName().toStdString();
        t->ceDesconto->selectAll();
        QTest::keyClicks(t->ceDesconto, "1,00");
        QTest::keyClick(t, Qt::Key_F11);
        fechou = !t->isVisible() && t->result() == QDialog::Accepted;
    });
    // F11 on the main screen; the scripted handler answers while the modal screen is open.
    solta(Qt::Key_F11);
    EXPECT_EQ(driver.atendidas(), 1);
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    // o fim do fechamento confirma de verdade: a transação de trabalho é outra
    EXPECT_GT(p.numeroDaTransacao(), transacaoAntes);

    // a tela de venda volta vazia
    EXPECT_EQ(principal->estado.idNFComercio, 0);
    EXPECT_EQ(principal->estado.ultimoidNFComercio, id);
    EXPECT_EQ(principal->lbTotal2->text(), "0,00");
    EXPECT_TRUE(principal->mmBobina->toPlainText().isEmpty());
    EXPECT_TRUE(principal->lbControle->text().isEmpty()); // o número de controle sai com a venda

    // a operação fechada, com o número do cupom e os totais
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    EXPECT_GT(daOperacao("nr_nota_fiscal").toInt(), 0);
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(),
              principal->estado.cNumeroCupom.trimmed().toInt());
    // 46,80 of products minus 1,00 of discount leaves 45,80 as total and net value; the database
    // returns them without a trailing zero.
    EXPECT_EQ(daOperacao("vl_produtos"), "46,8");
    EXPECT_EQ(daOperacao("vl_total_nf"), "45,8");
    EXPECT_EQ(daOperacao("vl_desconto"), "1");
    EXPECT_EQ(daOperacao("vl_liquido"), "45,8"); // o líquido do cálculo chega ao banco
    // NC plus the last three digits of the id, zero-padded: id 7 gives NC007, id 1234 gives NC234.
    EXPECT_EQ(daOperacao("ds_pedido_cliente"),
              "NC" + QString::number(id).right(3).rightJustified(3, '0'));
    EXPECT_EQ(daOperacao("id_vendedor"), QString::number(principal->configuracoes.iVendedorPadrao));
    // o ICMS da operação: café 18 % de 18,90 = 3,40; arroz reduzido 33,33 % de 27,90 → 18,60 × 18 %
    // = 3,35
    EXPECT_EQ(daOperacao("vl_icms"), "6,75");
    // Fixed costs 18,90 × 18 % = 3,402 → 3,40 and 18,60 × 18 % = 3,348 → 3,35 sum to the 6,75
    // above; the tax cost only has to be filled.
    EXPECT_FALSE(daOperacao("vl_despesa_imposto").isEmpty());
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from mov_nf_comercio_item where id_nf_comercio = %1 "
                             "and st_venda_atipica in ('S', 'N')")
                  .arg(id)),
        "2");
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from mov_log_controle where id_log_registro = %1 "
                             "and id_log_evento in (3, 4)")
                  .arg(id)),
        "2");
    // à vista em dinheiro: uma conta a receber
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_financeiro where id_nf_comercio = %1")
                        .arg(id)),
              "1");
    // e o cupom impresso e fechado na impressora
    const QString bobina = p.bobinaDaImpressora();
    EXPECT_TRUE(bobina.contains("CAFE TRADICIONAL")) << bobina.toStdString();
    EXPECT_TRUE(bobina.contains("ARROZ TIPO 1")) << bobina.toStdString();
    // Reads the printer flags before sFlagCupomAberto is compared; the forgotten-coupon test
    // expects the same value after its cancel.
    principal->protocolo().FlagsBematech();
    EXPECT_EQ(principal->protocolo().sFlagCupomAberto, "D");
}

TEST_F(FechaVenda, SemNumeracaoDoDocumentoNaoGravaNada)
{
    // Printer model 0 with document model 43 and series RC. F11 is refused with the numbering
    // message, the screen stays open and the sale stays at status 1.
    principal->configuracoes.iModeloImpressora = 0;
    executa("update tab_nat_operacao set id_modelo_doc = 43, ds_serie_nf = 'RC' where "
            "id_nat_operacao = 1");
    TfrmFecharVenda& t = abre();
    EXPECT_FALSE(fechaPeloTeclado(t)); // recusado: a tela fica aberta
    EXPECT_EQ(
        p.mensagens.textos(),
        QStringList{QString::fromUtf8("Este documento não pode ser impresso.\rInclua este tipo de "
                                      "documento na tabela de numeração de documentos.")});
    EXPECT_EQ(principal->estado.idNFComercio, id); // a venda continua aberta
    EXPECT_EQ(daOperacao("id_st_nf"), "1");
}

TEST_F(FechaVenda, DocumentoSemImpressoraTomaONumeroDaTabela)
{
    // Same document model with series P, which has numbering row 2. The sale takes no_proximo_num
    // as its number, and the counter grows by one.
    principal->configuracoes.iModeloImpressora = 0;
    executa("update tab_nat_operacao set id_modelo_doc = 43, ds_serie_nf = 'P' where "
            "id_nat_operacao = 1");
    const int proximo =
        valor("select no_proximo_num from tab_num_documento where id_num_documento = 2").toInt();
    TfrmFecharVenda& t = abre();
    ASSERT_TRUE(fechaPeloTeclado(t));
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(), proximo);
    EXPECT_EQ(daOperacao("ds_serie_nf").trimmed(), "P");
    EXPECT_EQ(
        valor("select no_proximo_num from tab_num_documento where id_num_documento = 2").toInt(),
        proximo + 1);
    EXPECT_EQ(principal->estado.idNFComercio, 0);
}

TEST_F(FechaVenda, CupomEsquecidoAbertoECanceladoComASuaOperacao)
{
    // um cupom de uma venda anterior ficou aberto na impressora, com a operação gravada com o
    // número dele e o da impressora, como o fechamento deixa antes do primeiro item
    ASSERT_EQ(biblioteca->AbreCupom(""), 1);
    ASSERT_EQ(biblioteca->VendeItem("1", "CAFE", "1800", "I", "1", 2, "1890", "$", "0,00"), 1);
    // The printer calls fill preallocated strings, 6 characters for the number and 19 for the
    // serial, which are trimmed before use.
    QString numero(6, ' ');
    biblioteca->NumeroCupom(numero);
    QString serie(19, ' ');
    biblioteca->NumeroSerie(serie);
    executa(
        QStringLiteral("insert into mov_nf_comercio (id_nf_comercio, id_empresa, nr_nota_fiscal, "
                       "ds_serie_nf, id_destinatario_remetente, ds_nosso_pedido, id_st_nf, "
                       "dt_emissao, id_nat_operacao, no_pdv_serie) values (9001, %1, %2, '%3', %4, "
                       "'', 1, '%5', 1, '%6')")
            .arg(principal->configuracoes.iNossaEmpresa)
            .arg(numero.trimmed().toInt())
            .arg(principal->configuracoes.sSerieCupom)
            .arg(principal->configuracoes.iCliente)
            .arg(p.relogio.hoje().toString("yyyy-MM-dd"))
            .arg(serie.trimmed()));
    abre();
    // With primeiravenda set, IniciaImpressora must cancel the open coupon, set 9001 to status 4,
    // clear the flag and leave the current sale untouched.
    principal->estado.primeiravenda = true;
    tela->IniciaImpressora();
    EXPECT_FALSE(principal->estado.primeiravenda);
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QStringLiteral("Falha no registro do último Cupom Fiscal.\rO cupom nº ") +
                          principal->estado.cNumeroCupom + QString::fromUtf8(" será cancelado.")});
    EXPECT_EQ(p.mensagens.registros().at(0).titulo, "Mensagem para cancelamento do Cupom");
    EXPECT_EQ(valor("select id_st_nf from mov_nf_comercio where id_nf_comercio = 9001"), "4");
    EXPECT_EQ(principal->estado.idNFComercio, id); // a venda em curso não é tocada
    EXPECT_EQ(daOperacao("id_st_nf"), "1");
    principal->protocolo().FlagsBematech();
    EXPECT_EQ(principal->protocolo().sFlagCupomAberto, "D");
    EXPECT_FALSE(principal->estado.numeroserieimpressora.trimmed().isEmpty());
}

TEST_F(FechaVenda, DataDaImpressoraDiferentePara)
{
    // The emulated printer's clock is set one day behind the computer's. The close is refused with
    // the date message, and the sale stays at status 1.
    ecf::Motor(p.pastaImpressora.path()).ajustaRelogio(p.relogio.agora().addDays(-1));
    TfrmFecharVenda& t = abre();
    EXPECT_FALSE(fechaPeloTeclado(t)); // recusado: a tela fica aberta
    EXPECT_EQ(ultima(p.mensagens.textos()),
              QString::fromUtf8("Data da Impressora esta diferente da data do Computador."));
    EXPECT_EQ(principal->estado.idNFComercio, id);
    EXPECT_EQ(daOperacao("id_st_nf"), "1");
}

TEST_F(FechaVenda, ModeloOitentaEOitoPeloComponenteComRodapeDeTributos)
{
    // Model 88 must fill sTextoLei with the approximate-tax footer, which must also reach the
    // paper.
    principal->configuracoes.iModeloImpressora = 88;
    TfrmFecharVenda& t = abre();
    ASSERT_TRUE(fechaPeloTeclado(t));
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(principal->estado.idNFComercio, 0);
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(),
              principal->estado.cNumeroCupom.trimmed().toInt());
    EXPECT_TRUE(t.sTextoLei.startsWith("Trib aprox R$: ")) << t.sTextoLei.toStdString();
    EXPECT_TRUE(t.sTextoLei.contains(" Fed, ")) << t.sTextoLei.toStdString();
    const QString bobina = p.bobinaDaImpressora();
    EXPECT_TRUE(bobina.contains("ARROZ TIPO 1")) << bobina.toStdString();
    EXPECT_TRUE(bobina.contains("Trib aprox R$")) << bobina.toStdString();
}

TEST_F(FechaVenda, OperacaoJaNumeradaGuardaONumero)
{
    principal->configuracoes.iModeloImpressora = 0;
    executa("update tab_nat_operacao set id_modelo_doc = 43, ds_serie_nf = 'P' where "
            "id_nat_operacao = 1");
    const int proximo =
        valor("select no_proximo_num from tab_num_documento where id_num_documento = 2").toInt();
    // The operation is saved with number 777 before opening. The close keeps it and does not use
    // the document counter.
    OperacaoCorrente& nf = dm->operacao;
    ASSERT_TRUE(nf.carrega(id));
    nf.edita();
    nf.campo("NR_NOTA_FISCAL").setAsInteger(777);
    nf.gravaEConfirma();
    TfrmFecharVenda& t = abre();
    ASSERT_TRUE(fechaPeloTeclado(t));
    EXPECT_EQ(daOperacao("nr_nota_fiscal"), "777");
    EXPECT_EQ(
        valor("select no_proximo_num from tab_num_documento where id_num_documento = 2").toInt(),
        proximo);
}

TEST_F(FechaVenda, FalhaDaImpressoraNoMeioDosItensRepeteNaTelaDeErro)
{
    // The first VendeItem call on the emulated printer fails with code -6. Repetir on the error
    // screen retries, and the coffee must be on the paper only once.
    ecf::Falhas falha;
    falha.chamadas = 1;
    falha.codigo = -6;
    falha.funcao = "VendeItem";
    ecf::Motor(p.pastaImpressora.path()).defineFalhas(falha);
    TfrmFecharVenda& t = abre();
    DriverModal driver;
    QString texto;
    driver.depois([&](QWidget* janela) {
        EXPECT_EQ(janela->objectName(), "frmErroSistema");
        auto* tela = qobject_cast<TfrmErroSistema*>(janela);
        ASSERT_NE(tela, nullptr);
        tela->BitBtn1->click(); // "&Repetir"
    });
    ASSERT_TRUE(fechaPeloTeclado(t));
    EXPECT_EQ(driver.atendidas(), 1);
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    const QString bobina = p.bobinaDaImpressora();
    EXPECT_EQ(bobina.count("CAFE TRADICIONAL"), 1) << bobina.toStdString(); // vendido uma vez só
    EXPECT_TRUE(bobina.contains("ARROZ TIPO 1"));
}

TEST_F(FechaVenda, FalhaDepoisDoCupomFechaATelaELimpaAVenda)
{
    // A trigger raises RECUSA only on the first update that sets status 3: gen_id returns 1 on
    // that call and 2 on the next. The screen closes rejected, the main screen is cleared and two
    // messages are shown.
    executa("create exception RECUSA 'fechamento recusado'");
    executa("create generator GEN_RECUSA");
    executa("create trigger nf_recusa for mov_nf_comercio before update as begin "
            "if (new.id_st_nf = 3 and gen_id(GEN_RECUSA, 1) = 1) then exception RECUSA; end");
    TfrmFecharVenda& t = abre();
    t.show();
    QTest::keyClick(&t, Qt::Key_F11);
    EXPECT_FALSE(t.isVisible()); // a tela sai com a venda
    EXPECT_EQ(t.result(), QDialog::Rejected);
    EXPECT_EQ(principal->estado.idNFComercio, 0);
    EXPECT_EQ(principal->lbTotal2->text(), "0,00");
    EXPECT_TRUE(principal->mmBobina->toPlainText().isEmpty());
    EXPECT_EQ(p.mensagens.textos().size(), 2) << p.mensagens.textos().join('|').toStdString();
    // The next attempt passes the trigger, so the operation still ends at status 3 with the coffee
    // printed once.
    EXPECT_EQ(daOperacao("id_st_nf"), "3"); // concluída pela conferência logo depois
    EXPECT_EQ(p.bobinaDaImpressora().count("CAFE TRADICIONAL"), 1);
}

TEST_F(FechaVenda, ValorPagoVazioEOValorAPagarETrocoZero)
{
    // a caixa do recebimento à vista (o caixa recebe no fechamento), sem nada digitado
    ASSERT_EQ(principal->configuracoes.sReceberFechamento, "S");
    // Nothing typed in the paid box: change shows 0,00, and the stored paid amount equals the
    // stored total.
    TfrmFecharVenda& t = abre();
    EXPECT_TRUE(t.ceValorPago->text().isEmpty());
    EXPECT_EQ(t.ceTroco->text(), "0,00");
    ASSERT_TRUE(fechaPeloTeclado(t));
    EXPECT_EQ(daOperacao("vl_troco"), "0");
    EXPECT_EQ(daOperacao("vl_pago"), daOperacao("vl_total_nf"));
}

TEST_F(FechaVenda, PagoAbaixoDoTotalSemSaldoNaoGravaTrocoNegativo)
{
    // 20,00 paid against 46,80 with no balance: the change shows and stores 0, and vl_pago keeps
    // 20.
    TfrmFecharVenda& t = abre();
    t.ceValorPago->setText("20,00");
    t.RecalculaTotais();
    EXPECT_EQ(t.ceTroco->text(), "0,00");
    ASSERT_TRUE(fechaPeloTeclado(t));
    EXPECT_EQ(daOperacao("vl_troco"), "0");
    EXPECT_EQ(daOperacao("vl_pago"), "20");
}

TEST_F(FechaVenda, ImpressoraDePedidosPresaNaoPrendeOCaixaAlemDoPrazo)
{
    // uma porta que nunca aceita: um FIFO sem leitor prende a abertura para escrita
    const QString fifo = QDir(p.pastaPrograma()).filePath("lpt1-fora-de-linha");
    // Opening a FIFO with no reader for writing blocks, like an order printer that never accepts.
    // With PrazoSegundos at 1 the close must end within 5 s.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    {
        // Scoped, so the local settings object is gone before the screen opens.
        IniLocal local = p.iniLocal();
        local.gravaDispositivoPorta("LPT1", fifo);
    }
    ArquivoIni(NomeIniLocal(p.caminhoExecutavel())).writeInteger("Portas", "PrazoSegundos", 1);
    ASSERT_EQ(principal->configuracoes.iImpressoraPedidoOrcamento, 1);
    TfrmFecharVenda& t = abre();
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_TRUE(fechaPeloTeclado(t));
    EXPECT_LT(relogio.elapsed(), 5000);
    // a venda está gravada; o operador lê por que o pedido não saiu e como imprimir de novo
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    // The sale is recorded, and exactly one error message names the port, the FIFO path and the 1
    // s wait.
    ASSERT_EQ(p.mensagens.textos().size(), 1) << p.mensagens.textos().join('|').toStdString();
    EXPECT_TRUE(p.mensagens.textos().at(0).startsWith(
        QString::fromUtf8("O pedido não foi impresso: a impressora de pedidos (LPT1, ") + fifo))
        << p.mensagens.textos().at(0).toStdString();
    EXPECT_TRUE(p.mensagens.textos().at(0).contains("nada foi aceito em 1 s"));
    EXPECT_EQ(p.mensagens.registros().at(0).icone, Mensagens::Icone::Erro);
    // um leitor solta a escrita que ficou presa
    const int leitor = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(leitor, 0);
    QDeadlineTimer prazo(5000);
    QByteArray lido;
    char bloco[4096];
    while (!prazo.hasExpired()) {
        const ssize_t n = ::read(leitor, bloco, sizeof bloco);
        if (n > 0)
            lido.append(bloco, n);
        else if (n == 0 && !lido.isEmpty())
            break;
        QThread::msleep(10);
    }
    ::close(leitor);
    EXPECT_TRUE(lido.contains("CAFE")) << lido.toStdString();
}

TEST_F(FechaVenda, MensagensETelasDaImpressoraVaoParaOLog)
{
    const QString caminho = QDir(p.pastaPrograma()).filePath("mensagens.log");
    {
        // Scoped, so the log is closed before it is read. The warning, the question answered no
        // and the error screen answered Repetir must each leave their line.
        const ArquivoDeLog log(caminho);
        p.mensagens.aviso(QString::fromUtf8("Impressora Desligada ou Desconectada"));
        p.mensagens.respondePergunta(false);
        p.mensagens.pergunta(QStringLiteral("Sair do Sistema ?"));
        TfrmErroSistema tela;
        tela.defineMensagem(QString::fromUtf8("Erro de Execução na Função. Verifique!"));
        DriverModal driver;
        driver.depois([](QWidget* janela) {
            auto* erro = qobject_cast<TfrmErroSistema*>(janela);
            ASSERT_NE(erro, nullptr);
            QTest::mouseClick(erro->BitBtn1, Qt::LeftButton);
        });
        tela.exec();
        EXPECT_EQ(driver.atendidas(), 1);
    }
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    for (const char* linha :
         {"mensagem ao operador (Aviso do Sistema): Impressora Desligada ou Desconectada",
          "pergunta ao operador (Aviso do Sistema): Sair do Sistema ?", "resposta do operador: Não",
          "tela de erro ao operador (Retorno da Impressora Fiscal): Erro de Execução na Função. "
          "Verifique!",
          "resposta do operador à tela de erro: Repetir"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(linha))) << linha << "\n"
                                                              << texto.toStdString();
}
