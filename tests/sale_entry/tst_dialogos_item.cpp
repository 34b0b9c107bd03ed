// Cancelamento de item, quantidade, consulta de preço, pesquisa de produtos e confirmação.
#include "ComboPesquisa.h"
#include "DadosDemo.h"
#include "DriverModal.h"
#include "ModeloGrade.h"
#include "PalavrasDosProdutos.h"
#include "Query.h"
#include "Statement.h"
#include "Tdm.h"
#include "TelaPrincipalTeste.h"
#include "Transaction.h"
#include "UnCancelaItem.h"
#include "UnConfirmaOperacao.h"
#include "UnConsultaPreco.h"
#include "UnPesquisaProduto.h"
#include "UnQuantidade.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

using teste::TelaPrincipalTeste;

namespace
{

// Fixture for the item dialogs: each test starts from a main screen that is ready to sell, and
// `itens` and `cancela` drive the current sale through the cancel dialog.
class DialogosItem : public TelaPrincipalTeste
{
protected:
    // The base `SetUp` must run first so that `principal` exists before `prontaParaVender`. The
    // message log is cleared last, so each test's message checks only see messages produced by the
    // test itself.
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVender();
        p.mensagens.limpa();
    }
    // Counts the item rows stored for the sale whose id is in `principal->estado.idNFComercio`.
    // The cancel tests expect this count to drop by one per cancelled item.
    int itens()
    {
        return valor(QStringLiteral(
                         "select count(*) from mov_nf_comercio_item where id_nf_comercio = %1")
                         .arg(principal->estado.idNFComercio))
            .toInt();
    }
    // Builds the cancel dialog directly instead of through F6. `FormActivate` fills in the
    // proposed item number. An empty `numero` keeps that proposal, so Return confirms the default,
    // which is the last item.
    void cancela(const QString& numero)
    {
        TfrmCancelaItem tela(principal->servicos(), *principal);
        tela.FormActivate();
        if (!numero.isEmpty())
            tela.ceItem->setText(numero);
        QTest::keyClick(&tela, Qt::Key_Return);
    }
};

} // namespace

// Runs once per fiscal printer model, each with a fresh message log. Each run expects the negative
// quantity to be refused exactly once with the fiscal-receipt message, and the later 3 to be
// accepted.
TEST_F(DialogosItem, F4RecusaQuantidadeNegativaNosModelosFiscais)
{
    for (int modelo : {38, 39, 88}) {
        SCOPED_TRACE(modelo);
        principal->configuracoes.iModeloImpressora = modelo;
        p.mensagens.limpa();
        // `solta` opens the quantity dialog modally, and `driver.depois` runs the lambda on that
        // modal window. An `ASSERT_NE` inside the lambda only leaves the lambda, not the test.
        DriverModal driver;
        driver.depois([](QWidget* janela) {
            auto* t = qobject_cast<TfrmQuantidade*>(janela);
            ASSERT_NE(t, nullptr);
            t->ceQuantidade->setText("-5");
            // The refusal keeps the dialog open, which is why a second value can be typed into the
            // same window.
            QTest::keyClick(t, Qt::Key_Return); // recusada: a tela fica
            EXPECT_TRUE(t->isVisible());
            t->ceQuantidade->setText("3");
            QTest::keyClick(t, Qt::Key_Return);
        });
        solta(Qt::Key_F4);
        EXPECT_EQ(principal->estado.dQuantidade, 3);
        EXPECT_EQ(principal->lbQuantidade->text(), "3");
        EXPECT_EQ(p.mensagens.textos(), QStringList{QString::fromUtf8(
                                            "Quantidade negativa não é aceita no cupom fiscal.")});
    }
}

// With three items totalling 28,18, cancelling item 2 leaves 23,19, so item 2 was worth 28,18 −
// 23,19 = 4,99.
TEST_F(DialogosItem, CancelarODoisDeTresEOProximoEQuatro)
{
    digita(CodigoDeBarrasDemo(1));
    digita(CodigoDeBarrasDemo(6));
    digita(CodigoDeBarrasDemo(9));
    EXPECT_EQ(principal->lbTotal2->text(), "28,18");
    TfrmCancelaItem tela(principal->servicos(), *principal);
    tela.FormActivate();
    // On activation the dialog proposes the highest item number, 3 here, with the whole text
    // selected so typing replaces it.
    EXPECT_EQ(tela.ceItem->text(), "3"); // o último, todo selecionado
    EXPECT_EQ(tela.ceItem->selectedText(), "3");
    cancela("2");
    EXPECT_EQ(itens(), 2);
    EXPECT_EQ(principal->lbTotal2->text(), "23,19");
    EXPECT_TRUE(principal->mmBobina->toPlainText().endsWith("\n*** ITEM CANCELADO: 2 ***\n"));
    // Cancelling an already cancelled number only shows a message. The count stays at 2.
    cancela("2");
    EXPECT_EQ(p.mensagens.textos(), QStringList{QString::fromUtf8("Item já cancelado.")});
    // The next item gets number 4, not 2: cancelled numbers are never reused, so `max(no_item)`
    // keeps growing.
    digita(CodigoDeBarrasDemo(6));
    EXPECT_EQ(valor(QStringLiteral(
                        "select max(no_item) from mov_nf_comercio_item where id_nf_comercio = %1")
                        .arg(principal->estado.idNFComercio)),
              "4");
}

// Enter with the proposed number cancels the last item. The number 999 cancels all remaining
// items, resets `itematual` to 0, zeroes the total and prints the all-cancelled line on the paper
// roll.
TEST_F(DialogosItem, EnterNaHoraCancelaOUltimoE999CancelaTodos)
{
    digita(CodigoDeBarrasDemo(1));
    digita(CodigoDeBarrasDemo(6));
    cancela(QString()); // Enter na hora: o último
    EXPECT_EQ(itens(), 1);
    cancela("999");
    EXPECT_EQ(itens(), 0);
    EXPECT_EQ(principal->estado.itematual, 0);
    EXPECT_EQ(principal->lbTotal2->text(), "0,00");
    EXPECT_TRUE(
        principal->mmBobina->toPlainText().contains("*** TODOS OS ITENS FORAM CANCELADOS ***"));
    // A second 999 on an empty sale only produces the message, checked as the exact literal text.
    cancela("999");
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QString::fromUtf8("Todos os Itens já forma cancelados")});
}

// F6 with one item and Return on the proposed number removes it. Then, with printer model 0, F4
// accepts a negative quantity.
TEST_F(DialogosItem, F6AbreOCancelamentoEF4AQuantidade)
{
    digita(CodigoDeBarrasDemo(1));
    DriverModal driver;
    driver.depois([](QWidget* janela) {
        auto* t = qobject_cast<TfrmCancelaItem*>(janela);
        ASSERT_NE(t, nullptr);
        QTest::keyClick(t, Qt::Key_Return);
    });
    solta(Qt::Key_F6);
    EXPECT_EQ(itens(), 0);
    principal->configuracoes.iModeloImpressora = 0; // sem cupom fiscal a quantidade negativa vale
    driver.depois([](QWidget* janela) {
        auto* t = qobject_cast<TfrmQuantidade*>(janela);
        ASSERT_NE(t, nullptr);
        // The quantity dialog opens showing the current quantity, 1.
        EXPECT_EQ(t->ceQuantidade->text(), "1");
        t->ceQuantidade->setText("0");
        // Zero is refused with "Quantidade incorreta !" and the dialog stays open.
        QTest::keyClick(t, Qt::Key_Return); // recusada
        t->ceQuantidade->setText("-2");     // negativa passa como digitada
        QTest::keyClick(t, Qt::Key_Return);
    });
    solta(Qt::Key_F4);
    EXPECT_EQ(principal->lbQuantidade->text(), "-2");
    EXPECT_EQ(principal->estado.dQuantidade, -2);
    // Only the zero produced a message; the negative value was taken silently and shown as typed.
    EXPECT_EQ(p.mensagens.textos(), QStringList{"Quantidade incorreta !"});
}

// Return on an empty code gives the "not informed" message. A manufacturer code is not looked up,
// so it gives "not registered". A barcode fills description, price and stock with three decimals,
// hides the price-range grid and reselects the code for the next query. No sale is opened by a
// query.
TEST_F(DialogosItem, ConsultaDePrecoSoPeloCodigoInterno)
{
    TfrmConsultaPreco tela(principal->servicos(), *principal);
    QTest::keyClick(&tela, Qt::Key_Return);
    tela.meCodigo->setText("FAB-00017"); // código do fabricante não vale aqui
    QTest::keyClick(&tela, Qt::Key_Return);
    EXPECT_EQ(p.mensagens.textos(),
              QStringList({QString::fromUtf8("Código do Produto não Informado !"),
                           QString::fromUtf8("Produto não cadastrado !")}));
    tela.meCodigo->setText(CodigoDeBarrasDemo(1));
    QTest::keyClick(&tela, Qt::Key_Return);
    EXPECT_EQ(tela.lbDescricao->text(), "CAFE TRADICIONAL 500G");
    EXPECT_EQ(tela.lbValor->text(), "18,90");
    EXPECT_EQ(tela.lbEstoque->text(), "100,000");
    EXPECT_TRUE(tela.dbGrid->isHidden());
    EXPECT_EQ(tela.meCodigo->selectedText(), CodigoDeBarrasDemo(1));
    EXPECT_EQ(principal->estado.idNFComercio, 0); // nada registrado
}

// With operation type 6, a product with price ranges shows them in the grid (three rows, row 1
// being 10 units at 1,99) and hides the single-price title.
TEST_F(DialogosItem, ConsultaComFaixasNoTipoOito)
{
    principal->configuracoes.iTipoOPeracao = 6;
    TfrmConsultaPreco tela(principal->servicos(), *principal);
    tela.meCodigo->setText(CodigoDeBarrasDemo(11));
    QTest::keyClick(&tela, Qt::Key_Return);
    EXPECT_FALSE(tela.dbGrid->isHidden());
    EXPECT_TRUE(tela.lbTitValor->isHidden());
    EXPECT_EQ(tela.dbGrid->model()->rowCount(), 3);
    EXPECT_EQ(tela.dbGrid->model()->index(1, 0).data().toString(), "10");
    EXPECT_EQ(tela.dbGrid->model()->index(1, 1).data().toString(), "1,99");
}

// A name search for "caf" finds one product, while the keyword search finds two. Typing in the
// keyword field clears the name field, so only one criterion applies.
TEST_F(DialogosItem, PesquisaPorNomePalavraChaveEstoqueEPromocao)
{
    auto* pesquisa = new TfrmPesquisaProduto(principal->servicos(), *principal);
    pesquisa->show();
    QTest::keyClicks(pesquisa->meProduto, "caf");
    QTest::keyClick(pesquisa->meProduto, Qt::Key_Return);
    EXPECT_EQ(pesquisa->Label10->text(), "1 Produtos");
    QTest::keyClicks(pesquisa->mePalavraChave, "caf");
    EXPECT_TRUE(pesquisa->meProduto->text().isEmpty()); // um critério de cada vez
    QTest::keyClick(pesquisa->mePalavraChave, Qt::Key_Return);
    EXPECT_EQ(pesquisa->Label10->text(), "2 Produtos"); // o café e o kit de café
    EXPECT_EQ(pesquisa->Label12->text(), "ENTER - Confirmar Venda do Produto");

    // The promotional row shows its promotional price in column 2, a green background on column 0
    // and a bold font on column 1.
    pesquisa->mePalavraChave->setText("biscoito");
    QTest::keyClick(pesquisa->mePalavraChave, Qt::Key_Return);
    QAbstractItemModel* modelo = pesquisa->DBGrid1->model();
    ASSERT_EQ(modelo->rowCount(), 1);
    EXPECT_EQ(modelo->index(0, 2).data().toString(), "2,99"); // preço promocional
    EXPECT_EQ(modelo->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
              QColor(185, 230, 155));
    EXPECT_TRUE(modelo->index(0, 1).data(Qt::FontRole).value<QFont>().bold());

    // With products without stock excluded, "vela" finds nothing. Return on the empty grid opens
    // no confirmation, so the main window stays enabled. F3 resets the hint text and clears the
    // keyword.
    pesquisa->mePalavraChave->setText("vela");
    pesquisa->ckbIncluirSemEstoque->setChecked(false);
    QTest::keyClick(pesquisa->mePalavraChave, Qt::Key_Return);
    EXPECT_EQ(pesquisa->Label10->text(), "0 Produtos");
    pesquisa->DBGrid1->setFocus();
    QTest::keyClick(pesquisa->DBGrid1, Qt::Key_Return); // grade vazia: nada
    EXPECT_TRUE(principal->isEnabled());
    QTest::keyClick(pesquisa->DBGrid1, Qt::Key_F3);
    EXPECT_EQ(pesquisa->Label12->text(), "F5 - Procurar Produtos");
    EXPECT_TRUE(pesquisa->mePalavraChave->text().isEmpty());
    pesquisa->close();
}

// O nome sem acento nem maiúsculas acha "ÍNDIGO ÁGUA"; a grade mostra a primeira página, com a
// contagem de todos, e traz as outras quando o operador chega ao fim dela.
TEST_F(DialogosItem, PesquisaSemAcentoPaginadaAoRolar)
{
    // A recursive CTE over the one-row `rdb$database` inserts 250 products, ids 900001 to 900250.
    // The numbers are zero-padded to three digits, so alphabetical order of the names matches
    // numeric order.
    executa("insert into cad_produto (id_produto, cd_produto, nm_produto, nm_produto_reduzido, "
            "vl_venda) with recursive n (i) as (select 1 from rdb$database union all "
            "select i + 1 from n where i < 250) "
            "select 900000 + i, 'AG' || i, 'ÍNDIGO ÁGUA ' || lpad(i, 3, '0'), "
            "'ÍNDIGO ' || lpad(i, 3, '0'), 2.5 from n");
    // Every generated product gets stock 10, so the stock filter never hides any of them.
    executa("insert into cad_produto_estoque (id_produto, qt_estoque_atual) "
            "select id_produto, 10 from cad_produto where id_produto > 900000");
    auto* pesquisa = new TfrmPesquisaProduto(principal->servicos(), *principal);
    pesquisa->show();
    // Waiting for the window to be exposed lets the grid take focus and scroll, which the paging
    // below depends on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pesquisa));
    QTest::keyClicks(pesquisa->meProduto, "indigo ag");
    QTest::keyClick(pesquisa->meProduto, Qt::Key_Return);
    QAbstractItemModel* modelo = pesquisa->DBGrid1->model();
    // Only the first page of rows is loaded, yet the label counts all 250 matches.
    EXPECT_EQ(modelo->rowCount(), ModeloGrade::Pagina);
    EXPECT_EQ(pesquisa->Label10->text(), "250 Produtos");
    EXPECT_EQ(modelo->index(0, 1).data().toString(), "ÍNDIGO ÁGUA 001"); // na ordem do reduzido
    ASSERT_TRUE(pesquisa->DBGrid1->hasFocus());
    // Each Ctrl+End moves to the last loaded row, which makes the grid fetch the next page once
    // events are processed. The loop stops when all 250 rows are loaded, or after five tries.
    for (int vez = 0; vez < 5 && modelo->rowCount() < 250; ++vez) {
        QTest::keyClick(pesquisa->DBGrid1, Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
    }
    EXPECT_EQ(modelo->rowCount(), 250);
    EXPECT_EQ(pesquisa->Label10->text(), "250 Produtos");
    EXPECT_EQ(modelo->index(249, 1).data().toString(), "ÍNDIGO ÁGUA 250");

    // "Agua 12" matches "ÁGUA 120" to "ÁGUA 129" but not "ÁGUA 012" or "ÁGUA 012x", giving 10
    // products.
    pesquisa->mePalavraChave->setText("Agua 12"); // a palavra-chave no meio do nome
    QTest::keyClick(pesquisa->mePalavraChave, Qt::Key_Return);
    EXPECT_EQ(pesquisa->Label10->text(), "10 Produtos"); // 120..129
    EXPECT_EQ(modelo->index(0, 1).data().toString(), "ÍNDIGO ÁGUA 120");
    pesquisa->close();
}

// A palavra-chave em qualquer ponto do nome, também no meio de uma palavra, na ordem do nome
// reduzido; com acento e em minúsculas também. Com as palavras dos nomes no banco, o texto de
// várias palavras vai pelo índice delas e acha o mesmo.
TEST_F(DialogosItem, PalavraChaveNoMeioDaPalavraEComAsPalavrasDoBanco)
{
    // Three products put "FELP" at a word start, in the middle of a word (SUPERFELPUDA) and before
    // or after "TOALHA", to exercise substring matching.
    executa("insert into cad_produto (id_produto, cd_produto, nm_produto, nm_produto_reduzido, "
            "vl_venda) values (900001, 'P1', 'TOALHA FELPUDA AZUL', 'TOALHA', 30)");
    executa("insert into cad_produto (id_produto, cd_produto, nm_produto, nm_produto_reduzido, "
            "vl_venda) values (900002, 'P2', 'FELPINHO TOALHA FELPUDA', 'FELPINHO', 40)");
    executa("insert into cad_produto (id_produto, cd_produto, nm_produto, nm_produto_reduzido, "
            "vl_venda) values (900003, 'P3', 'TOALHA SUPERFELPUDA AZUL', 'SUPERFELPUDA', 50)");
    executa("insert into cad_produto_estoque (id_produto, qt_estoque_atual) "
            "select id_produto, 5 from cad_produto where id_produto > 900000");
    auto* pesquisa = new TfrmPesquisaProduto(principal->servicos(), *principal);
    pesquisa->show();
    QAbstractItemModel* modelo = pesquisa->DBGrid1->model();
    // `procura` sets the keyword, presses Return and returns the names in column 1 of every row,
    // in grid order.
    auto procura = [&](const QString& texto) {
        pesquisa->mePalavraChave->setText(texto);
        QTest::keyClick(pesquisa->mePalavraChave, Qt::Key_Return);
        QStringList n;
        for (int i = 0; i < modelo->rowCount(); ++i)
            n << modelo->index(i, 1).data().toString();
        return n;
    };
    Tdm& dm = principal->servicos().dm;
    // `plano` prepares the product query's current SQL in a separate transaction and returns its
    // Firebird plan text. The test uses it to see which index the search goes through.
    auto plano = [&] {
        fb::Transaction outra(dm.banco());
        return dm.banco().prepare(outra, dm.IBQ_CAD_PRODUTOS.sql())->plan();
    };
    // The expected order follows the reduced names FELPINHO, SUPERFELPUDA and TOALHA, not the full
    // names.
    const QStringList felp{"FELPINHO TOALHA FELPUDA", "TOALHA SUPERFELPUDA AZUL",
                           "TOALHA FELPUDA AZUL"};
    const QStringList azul{"TOALHA SUPERFELPUDA AZUL", "TOALHA FELPUDA AZUL"};
    // The same checks run twice: first without search objects, then after creating them. In the
    // second round the dialog is recreated so its query is built against the new objects.
    for (bool comPalavras : {false, true}) {
        SCOPED_TRACE(comPalavras ? "com as palavras dos nomes" : "sem objetos de pesquisa");
        if (comPalavras) {
            fb::Transaction adm(dm.banco());
            CriaObjetosDePesquisa(dm.banco(), adm);
            adm.commit();
            pesquisa->close();
            pesquisa = new TfrmPesquisaProduto(principal->servicos(), *principal);
            pesquisa->show();
            modelo = pesquisa->DBGrid1->model();
        }
        EXPECT_EQ(procura("felp"), felp);
        EXPECT_EQ(pesquisa->Label10->text(), "3 Produtos");
        EXPECT_EQ(procura("ERFELP"), QStringList{"TOALHA SUPERFELPUDA AZUL"});
        // Only the two names containing "PUDA AZUL" match; "FELPINHO TOALHA FELPUDA" has no
        // "AZUL".
        EXPECT_EQ(procura("puda azul"), azul);
        // The word index appears in the plan only in the round with search objects. The plan is
        // streamed on failure.
        EXPECT_EQ(plano().contains("IX_CAD_PRODUTO_PALAVRA"), comPalavras) << plano().toStdString();
        EXPECT_EQ(procura("café"),
                  (QStringList{"CAFÉ TORRADO E MOÍDO TRADICIONAL 500G", "KIT CAFÉ DA MANHÃ"}));
        // "TOALHA SUPERFELPUDA AZUL" is absent because its text after "TOALHA " is "SUPER", not
        // "FELP".
        EXPECT_EQ(procura("toalha felp"),
                  (QStringList{"FELPINHO TOALHA FELPUDA", "TOALHA FELPUDA AZUL"}));
    }
    // Neither round logged any message or error.
    EXPECT_TRUE(p.mensagens.registros().empty());
    pesquisa->close();
}

// An apostrophe in the name must reach the query as data: the result is zero products and no error
// message.
TEST_F(DialogosItem, PesquisaComAspasNaoQuebraOComando)
{
    auto* pesquisa = new TfrmPesquisaProduto(principal->servicos(), *principal);
    pesquisa->show();
    pesquisa->meProduto->setText("D'AGUA");
    QTest::keyClick(pesquisa->meProduto, Qt::Key_Return);
    EXPECT_EQ(pesquisa->Label10->text(), "0 Produtos");
    EXPECT_TRUE(p.mensagens.registros().empty());
    pesquisa->close();
}

// Return on a grid row opens the confirmation window without blocking and disables the main
// window. The window is found among the top-level widgets, keeping the last match.
TEST_F(DialogosItem, EnterNaGradeLevaAConfirmacaoQueRegistraComDesconto)
{
    auto* pesquisa = new TfrmPesquisaProduto(principal->servicos(), *principal);
    pesquisa->show();
    pesquisa->mePalavraChave->setText("shampoo");
    QTest::keyClick(pesquisa->mePalavraChave, Qt::Key_Return);
    QTest::keyClick(pesquisa->DBGrid1, Qt::Key_Return);
    EXPECT_FALSE(principal->isEnabled());
    TfrmConfirmaOperacao* c = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<TfrmConfirmaOperacao*>(w))
            c = x;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->iidProduto, 12);
    // The promotion has expired, so the table price is used and the promotional label is hidden.
    EXPECT_EQ(c->cePrecoTabela->text(), "24,90"); // a promoção venceu ontem
    EXPECT_TRUE(c->lblPreco->isHidden());
    c->cePODesconto->setFocus();
    c->cePODesconto->clear();
    // 10% of 24,90 gives a discount of 2,49 and a unit price of 24,90 − 2,49 = 22,41.
    QTest::keyClicks(c->cePODesconto, "10");
    EXPECT_EQ(c->ceDesconto->text(), "2,49");
    EXPECT_EQ(c->cePrecoUnit->text(), "22,41");
    c->ceQuantidade->setText("3");
    // `setText` does not emit `textEdited`, so it is emitted by hand to run the quantity handler.
    // The percentage stays at 10,00 and the total becomes 3 × 22,41 = 67,23.
    emit c->ceQuantidade->textEdited("3");
    EXPECT_EQ(c->cePODesconto->text(), "10,00"); // o percentual sobrevive à quantidade
    EXPECT_EQ(c->cePrecoTotal->text(), "67,23");
    // Return confirms, re-enables the main window and stores the item with the discounted unit
    // price and quantity 3.
    QTest::keyClick(c, Qt::Key_Return);
    EXPECT_TRUE(principal->isEnabled());
    EXPECT_EQ(valor(QStringLiteral(
                        "select vl_unitario from mov_nf_comercio_item where id_nf_comercio = %1")
                        .arg(principal->estado.idNFComercio)),
              "22,41");
    EXPECT_EQ(valor(QStringLiteral(
                        "select qt_produto from mov_nf_comercio_item where id_nf_comercio = %1")
                        .arg(principal->estado.idNFComercio)),
              "3");
}

namespace
{

// `abre` reproduces what the search does before confirming: it disables the main window, creates
// the dialog and sets the product id before showing it.
class Confirmacao : public DialogosItem
{
protected:
    TfrmConfirmaOperacao* abre(int produto)
    {
        principal->setEnabled(false);
        auto* c = new TfrmConfirmaOperacao(principal->servicos(), *principal);
        c->iidProduto = produto;
        c->show();
        return c;
    }
    // `editaUnitario` focuses, clears and then types keystroke by keystroke, so the dialog's edit
    // handlers recompute the discount as the user would see it.
    void editaUnitario(TfrmConfirmaOperacao* c, const char* texto)
    {
        c->cePrecoUnit->setFocus();
        c->cePrecoUnit->clear();
        QTest::keyClicks(c->cePrecoUnit, texto);
    }
};

} // namespace

// With a table price of 10, a unit price of 8,00 gives a discount of 2,00. A unit price of 12,00,
// above the table price, gives a discount of 0,00, never a negative one. A typed discount of 11
// exceeds the table price, so it is refused with a message and clamped to 10,00.
TEST_F(Confirmacao, PrecoUnitarioDigitadoDaODescontoOuNenhum)
{
    executa("update cad_produto set vl_venda = 10 where id_produto = 20");
    auto* c = abre(20);
    editaUnitario(c, "8,00");
    EXPECT_EQ(c->ceDesconto->text(), "2,00");
    editaUnitario(c, "12,00");
    EXPECT_EQ(c->ceDesconto->text(), "0,00");
    c->ceDesconto->setFocus();
    c->ceDesconto->clear();
    QTest::keyClicks(c->ceDesconto, "11");
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QString::fromUtf8(
                  "O valor do desconto não pode ser maior que o preço de tabela.")});
    EXPECT_EQ(c->ceDesconto->text(), "10,00");
    c->close();
    // Closing the confirmation window re-enables the main window, even when nothing was recorded.
    EXPECT_TRUE(principal->isEnabled());
}

// A product that does not allow discounts shows the warning label and makes the discount field
// read-only. A product with a running promotion shows the promotional price 2,99 and its label.
TEST_F(Confirmacao, ProdutoSemDescontoEPromocaoVigente)
{
    auto* c = abre(30); // kit: st_desconto_venda N
    EXPECT_FALSE(c->Label10->isHidden());
    EXPECT_TRUE(c->ceDesconto->isReadOnly());
    c->close();
    c = abre(10); // biscoito em promoção até daqui a 10 dias
    EXPECT_EQ(c->cePrecoTabela->text(), "2,99");
    EXPECT_EQ(c->lblPreco->text(), QString::fromUtf8("PREÇO PROMOCIONAL"));
    c->close();
}

// With a minimum of 5, a unit price of 4,99 is refused with the message and no sale is opened. A
// price of exactly 5,00 is accepted, so the bound is inclusive, and the sale is created.
TEST_F(Confirmacao, PrecoMinimoDaNatureza)
{
    executa("update cad_produto set vl_minimo = 5, vl_venda = 6 where id_produto = 13");
    auto* c = abre(13); // natureza 1 verifica o mínimo
    editaUnitario(c, "4,99");
    QTest::keyClick(c, Qt::Key_Return);
    EXPECT_EQ(ultima(p.mensagens.textos()),
              QString::fromUtf8("Não permite preço unitário abaixo de : 5,00"));
    EXPECT_EQ(principal->estado.idNFComercio, 0);
    editaUnitario(c, "5,00");
    QTest::keyClick(c, Qt::Key_Return);
    EXPECT_GT(principal->estado.idNFComercio, 0);
    EXPECT_TRUE(principal->isEnabled());
}
