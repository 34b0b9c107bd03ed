// A tela de venda: ativação, mapa de teclas com direitos e modificadores, rotinas do estado, o
// registro pelo teclado mostrado na bobina e nos totais.
#include "ComboPesquisa.h"
#include "DadosDemo.h"
#include "DriverModal.h"
#include "Query.h"
#include "TelaPrincipalTeste.h"
#include "Transaction.h"
#include "UnConfiguracoesGerais.h"
#include "UnErroSistema.h"
#include "UnOutrasFuncoes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

using teste::TelaPrincipalTeste;

namespace
{

// Fixture for the sale screen without a sale ready: on top of the base fixture it activates the
// form once and then clears the recorded messages, so each test's avisos() holds only what the
// test itself caused.
class TelaVenda : public TelaPrincipalTeste
{
protected:
    // Order matters: the base SetUp must run first because principal and p are used right after;
    // FormActivate comes before limpa so messages raised during activation are not counted by the
    // tests.
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        principal->FormActivate();
        p.mensagens.limpa();
    }
    // Returns the recorded message texts in the order they were shown; several tests compare the
    // whole list, so both the count and the order of messages are checked.
    QStringList avisos() { return p.mensagens.textos(); }

    // Uma operação aberta no banco e na tela, com um item e um recebível.
    int abreOperacao()
    {
        // Builds a consistent operation with key 777: header total 12,50, one item of 1 x 12.5 and
        // one receivable of 12.5, so the sum of the stored items equals the header and the screen
        // total, which the recalculation and cancellation tests rely on.
        OperacaoCorrente& nf = dm->operacao;
        nf.nova(777);
        nf.campo("ID_EMPRESA").setAsInteger(1);
        nf.campo("ID_DESTINATARIO_REMETENTE").setAsInteger(2);
        nf.campo("ID_NAT_OPERACAO").setAsInteger(1);
        nf.campo("DT_EMISSAO").setAsDate(QDate(2026, 12, 10));
        nf.campo("ID_ST_NF").setAsInteger(1);
        nf.campo("VL_TOTAL_NF").setAsCurrency(Currency::fromDouble(12.50));
        nf.gravaEConfirma();
        // The item row 7770 points at operation 777 and is the only item, so later tests can
        // change its quantity and price by that id alone.
        dm->ExecutaSQL(dm->IBQ_GEN,
                       "insert into mov_nf_comercio_item (id_nf_comercio_item, id_nf_comercio, "
                       "no_item, id_produto, qt_produto, vl_unitario) values (7770, 777, 1, 1, 1, "
                       "12.5)",
                       false);
        // Both the emission and due dates of the receivable are today by the program clock,
        // written as yyyy-MM-dd inside quotes for SQL.
        dm->ExecutaSQL(
            dm->IBQ_GEN,
            QStringLiteral("insert into mov_financeiro (id_financeiro, id_nf_comercio, id_empresa, "
                           "id_pessoa, dt_emissao, dt_vencto, vl_documento, id_tp_mov_financ, "
                           "id_motivo_financ) values (7770, 777, 1, 2, '%1', '%1', 12.5, 1, 1)")
                .arg(p.relogio.hoje().toString("yyyy-MM-dd")),
            true);
        // The screen state is set by hand to match the stored rows (id 777, internal receipt open,
        // total 12,50, a non-empty bobina), so the cancellation tests can see each of these reset.
        principal->estado.idNFComercio = 777;
        principal->estado.CupomInternoAberto = true;
        principal->estado.total = Currency::fromDouble(12.50);
        principal->mmBobina->setPlainText("linha do cupom");
        return 777;
    }
};

} // namespace

// The expected values are those of the demo configuration read during activation in SetUp; the
// masks use comma-decimal formatting with two places for values and three for quantities.
TEST_F(TelaVenda, AtivacaoLeConfiguracoesMascarasEAbreAPorta)
{
    EXPECT_EQ(principal->windowTitle(),
              QString::fromUtf8("Tarmeli PDV - TARMELI COMÉRCIO DE UTILIDADES LTDA"));
    EXPECT_EQ(principal->configuracoes.iModeloImpressora, 38);
    EXPECT_EQ(principal->configuracoes.iTipoOPeracao, 1);
    EXPECT_EQ(principal->estado.sNomeImpressao, "CUPOM FISCAL");
    EXPECT_EQ(principal->estado.sST_VERIFICA_ESTOQUE, "S");
    EXPECT_EQ(principal->configuracoes.iFormaPagto, -4);
    EXPECT_EQ(principal->configuracoes.sReceberFechamento, "S");
    EXPECT_EQ(principal->estado.sMascaraValor, "#,##0.00");
    EXPECT_EQ(principal->estado.sMascaraQtde, "#,##0.000");
    EXPECT_EQ(principal->protocolo().iRetorno, 1); // porta aberta na impressora emulada
    EXPECT_TRUE(principal->estado.primeiravenda);
    EXPECT_EQ(principal->teste, "ok");
}

// close() returns false and Alt+F4 leaves the window visible; only after the fecha flag is set
// does close() succeed, returning true.
TEST_F(TelaVenda, FecharEAltF4SaoRecusados)
{
    principal->show();
    EXPECT_FALSE(principal->close());
    QTest::keyClick(principal.get(), Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(principal->isVisible());
    principal->fecha = true; // o que nenhum caminho do caixa faz
    EXPECT_TRUE(principal->close());
}

// Esc resets both the visible quantity label and estado.dQuantidade to 1, and the value labels to
// 0,00, besides clearing the code and description.
TEST_F(TelaVenda, EscLimpaAEntrada)
{
    principal->meCodigo->setText("789");
    principal->lbQuantidade->setText("3");
    principal->estado.dQuantidade = 3;
    principal->lbDescricao->setText("CAFE");
    QTest::keyClick(principal->meCodigo, Qt::Key_Escape);
    EXPECT_EQ(principal->meCodigo->text(), "");
    EXPECT_EQ(principal->lbQuantidade->text(), "1");
    EXPECT_EQ(principal->estado.dQuantidade, 1);
    EXPECT_EQ(principal->lbUnitario->text(), "0,00");
    EXPECT_EQ(principal->lbTotal1->text(), "0,00");
    EXPECT_EQ(principal->lbDescricao->text(), "");
}

// The item check comes before the rights check: with no current item, user 5 gets only the "no
// items" message; once itematual is 2, the refusal for lack of rights appears, shown with the
// warning icon.
TEST_F(TelaVenda, F6ConfereItensAntesDoDireito)
{
    p.caixa->sessao.codusuario = 5; // sem direito comercial
    solta(Qt::Key_F6);
    EXPECT_EQ(avisos(), QStringList{QString::fromUtf8("Não existem itens para cancelar.")});
    principal->estado.itematual = 2;
    solta(Qt::Key_F6);
    EXPECT_EQ(ultima(avisos()), QString::fromUtf8("Usuário sem permissão para cancelar o ítem."));
    EXPECT_EQ(p.mensagens.registros().back().icone, Mensagens::Icone::Aviso);
}

// F7 checks rights first: user 5 is refused before any operation is looked at; user 2 passes the
// rights check and only then gets the "no operation open" message.
TEST_F(TelaVenda, F7ConfereODireitoAntesDaOperacao)
{
    p.caixa->sessao.codusuario = 5;
    solta(Qt::Key_F7);
    EXPECT_EQ(avisos(),
              QStringList{QString::fromUtf8("Usuário sem permissão para cancelar a operação.")});
    p.caixa->sessao.codusuario = 2; // comercial
    solta(Qt::Key_F7);
    EXPECT_EQ(ultima(avisos()), QString::fromUtf8("Não existe nenhuma operação aberta."));
}

// Four key presses, each giving exactly one message in this order: F8 with an open id refuses
// copying, F11 with id 0 says nothing was sold, F12 with total 10 asks to close first, and F12
// with zero total refuses user 2; the whole-list comparison proves no extra messages.
TEST_F(TelaVenda, F8F11EF12RecusamComAsMensagens)
{
    principal->estado.idNFComercio = 5;
    solta(Qt::Key_F8);
    principal->estado.idNFComercio = 0;
    solta(Qt::Key_F11);
    principal->estado.total = Currency::fromDouble(10.00);
    solta(Qt::Key_F12);
    principal->estado.total = Currency::fromDouble(0.00);
    p.caixa->sessao.codusuario = 2; // sem direito financeiro
    solta(Qt::Key_F12);
    EXPECT_EQ(avisos(), QStringList({"Cancele esta operação antes de copiar uma outra operação",
                                     "Nenhum item vendido.",
                                     "Feche a operação atual antes de confirmar o recebimento.",
                                     "Usuário sem permissão para confirmar o recebimento."}));
}

// Any single modifier (Shift, Alt or Ctrl) makes F8, F11 and F6 do nothing, so no message; with
// Shift and Ctrl together F8 acts and, id being 5, gives its one copy refusal.
TEST_F(TelaVenda, ComUmModificadorAsTeclasNaoFazemNada)
{
    principal->estado.idNFComercio = 5;
    solta(Qt::Key_F8, Qt::ShiftModifier);
    solta(Qt::Key_F11, Qt::AltModifier);
    solta(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_TRUE(avisos().isEmpty());
    solta(Qt::Key_F8, Qt::ShiftModifier | Qt::ControlModifier); // dois modificadores: vale
    EXPECT_EQ(avisos().size(), 1);
}

// The screen total 12,49 differs from the stored 1 x 12,50; F11 replaces it with the stored sum,
// which shows in the closing dialog's cePreco, in lbTotal2 and in the one "recalculated" warning;
// the dialog is left with Esc.
TEST_F(TelaVenda, F11RecalculaOTotalPelosItensGravados)
{
    abreOperacao();
    principal->estado.total = Currency::fromDouble(12.49);
    DriverModal driver;
    QString precoNoFechamento;
    driver.depois([&](QWidget* janela) {
        EXPECT_EQ(janela->objectName(), "frmFecharVenda");
        precoNoFechamento = janela->findChild<QLineEdit*>("cePreco")->text();
        QTest::keyClick(janela, Qt::Key_Escape);
    });
    solta(Qt::Key_F11);
    EXPECT_EQ(driver.atendidas(), 1);
    EXPECT_EQ(precoNoFechamento, "12,50");
    EXPECT_EQ(avisos(),
              QStringList{QString::fromUtf8("O valor total da operação foi recalculado.")});
    EXPECT_EQ(principal->lbTotal2->text(), "12,50");
}

TEST_F(TelaVenda, F11AvisaQuandoOTotalEmCentavosDaTelaNaoEODoBanco)
{
    // 0,735 kg a 8,99: o banco soma 6,6077 e a tela mostra 6,61; o aviso vem mesmo quando o
    // total da tela tem as mesmas quatro casas do banco
    struct Caso {
        // Quantity and unit price are kept as SQL literal text so they go into the update exactly
        // as written.
        const char* quantidade;
        const char* unitario;
        // Screen total set before F11; the cases with avisa true show the warning even when this
        // equals the four-decimal database sum 6,6077.
        double totalDaTela;
        bool avisa;
    } casos[] = {
        {"0.735", "8.99", 6.6077, true},
        {"0.735", "8.99", 6.61, true},
        {"2", "6.25", 12.50, false},
        {"2", "6.25", 12.4999, false}, // a tela mostrou 12,50, o que o banco cobra
    };
    // The operation is opened once; each case overwrites the single item 7770 and resets the
    // screen total and the messages, so no warning carries over from an earlier case.
    abreOperacao();
    for (const Caso& k : casos) {
        // Failures are labelled with the case's screen total, since the cases share the same loop
        // body.
        SCOPED_TRACE(k.totalDaTela);
        executa(QStringLiteral("update mov_nf_comercio_item set qt_produto = %1, vl_unitario = %2 "
                               "where id_nf_comercio_item = 7770")
                    .arg(QLatin1String(k.quantidade), QLatin1String(k.unitario)));
        principal->estado.total = Currency::fromDouble(k.totalDaTela);
        p.mensagens.limpa();
        // A fresh driver per case, each expecting exactly one modal, the closing dialog, answered
        // with Esc.
        DriverModal driver;
        driver.depois([](QWidget* janela) { QTest::keyClick(janela, Qt::Key_Escape); });
        solta(Qt::Key_F11);
        EXPECT_EQ(driver.atendidas(), 1);
        EXPECT_EQ(
            avisos().contains(QString::fromUtf8("O valor total da operação foi recalculado.")),
            k.avisa)
            << avisos().join('|').toStdString();
    }
}

// F4 left with Esc is pressed twice; if it added the last item again each time, the total would
// reach 25,00 and then 37,50 instead of staying 12,50.
TEST_F(TelaVenda, F4ComEscNaoSomaDeNovoOUltimoItemAoTotal)
{
    abreOperacao();
    principal->estado.unitario = Currency::fromDouble(12.50);
    principal->estado.dQuantidade = 1;
    // Shows the starting state before F4 so lbTotal2 begins at 12,50, the value compared at the
    // end.
    principal->mostraTotal();
    for (int vez = 0; vez < 2; ++vez) {
        DriverModal driver;
        driver.depois([](QWidget* janela) { QTest::keyClick(janela, Qt::Key_Escape); });
        solta(Qt::Key_F4);
        EXPECT_EQ(driver.atendidas(), 1);
    }
    EXPECT_EQ(principal->estado.total, Currency::fromDouble(12.50));
    EXPECT_EQ(principal->lbTotal2->text(), "12,50");
}

// With the fixture's default user, F9 opens frmOutrasFuncoes even with Shift held, unlike the
// single-modifier case for other keys; closing the menu with an Esc release must not request
// program end.
TEST_F(TelaVenda, F9DoAdministradorAbreOMenuMesmoComShift)
{
    DriverModal driver;
    driver.depois([](QWidget* janela) {
        EXPECT_EQ(janela->objectName(), "frmOutrasFuncoes");
        QTest::keyRelease(janela, Qt::Key_Escape);
    });
    solta(Qt::Key_F9, Qt::ShiftModifier);
    EXPECT_EQ(driver.atendidas(), 1);
    EXPECT_FALSE(p.fim.pedido());
}

// User 2 gets the "Sair do Sistema ?" question: No leaves fim unrequested; Yes with operation 3
// open is refused with the message about cancelling; only Yes with id 0 requests the end, and the
// first record is that question with the question icon.
TEST_F(TelaVenda, F9SemDireitoPerguntaEEncerra)
{
    p.caixa->sessao.codusuario = 2;
    p.mensagens.respondePergunta(false);
    solta(Qt::Key_F9);
    EXPECT_FALSE(p.fim.pedido());
    principal->estado.idNFComercio = 3;
    p.mensagens.respondePergunta(true);
    solta(Qt::Key_F9);
    EXPECT_FALSE(p.fim.pedido());
    EXPECT_EQ(ultima(avisos()),
              QString::fromUtf8("Existe uma operação aberta!\rPara sair do sistema "
                                "é necessário cancelar a operação atual."));
    principal->estado.idNFComercio = 0;
    p.mensagens.respondePergunta(true);
    solta(Qt::Key_F9);
    EXPECT_TRUE(p.fim.pedido());
    EXPECT_EQ(p.mensagens.registros().at(0).texto, "Sair do Sistema ?");
    EXPECT_EQ(p.mensagens.registros().at(0).icone, Mensagens::Icone::Pergunta);
}

// O item em digitação ainda não foi gravado (o banco pode recusá-lo, o operador pode teclar Esc):
// o total da operação continua o dos itens gravados.
TEST_F(TelaVenda, AtualizaValoresMostraOItemSemSomaloAoTotal)
{
    // Worked numbers: 1.234,50 x 2 = 2.469,00 shown in lbTotal1 with a thousands dot, while
    // estado.total and lbTotal2 stay at 1.000,00; TiraPontos drops only the thousands dots and
    // keeps the decimal comma.
    principal->estado.unitario = Currency::fromDouble(1234.50);
    principal->estado.dQuantidade = 2;
    principal->estado.total = Currency::fromDouble(1000.00);
    principal->AtualizaValores();
    EXPECT_EQ(principal->lbTotal1->text(), "2.469,00");
    EXPECT_EQ(principal->estado.total, Currency::fromDouble(1000.00));
    EXPECT_EQ(principal->lbTotal2->text(), "1.000,00");
    EXPECT_EQ(TfrmPrincipal::TiraPontos("1.234.567,89"), "1234567,89");
}

// The log text joins series 001, an empty field between the dashes, the emission date 10/12/2026
// set by abreOperacao and the value 12,50; user 1 and an event time equal to the program clock to
// the second are recorded too.
TEST_F(TelaVenda, GravaLogComOTextoDaObservacao)
{
    abreOperacao();
    principal->configuracoes.sSerieCupom = "001";
    principal->GravaLog(1);
    EXPECT_EQ(valor("select ds_log_observacao from mov_log_controle where id_log_registro = 777"),
              QString::fromUtf8("Documento: 001 -  - Emissão: 10/12/2026 - Valor: 12,50"));
    EXPECT_EQ(valor("select id_log_usuario from mov_log_controle where id_log_registro = 777"),
              "1");
    EXPECT_EQ(valor("select dh_log_evento from mov_log_controle where id_log_registro = 777"),
              p.relogio.agora().toString("dd/MM/yyyy HH:mm:ss"));
}

// After cancellation the header has status 4, no items or receivables remain for 777, and all
// screen state is reset; the query text of IBQ_FINANCEIRO must be back to its plain select.
TEST_F(TelaVenda, CancelaNFApagaItensEFinanceiroEMarcaCancelada)
{
    abreOperacao();
    principal->CancelaNF();
    EXPECT_EQ(valor("select id_st_nf from mov_nf_comercio where id_nf_comercio = 777"), "4");
    EXPECT_EQ(valor("select count(*) from mov_nf_comercio_item where id_nf_comercio = 777"), "0");
    EXPECT_EQ(valor("select count(*) from mov_financeiro where id_nf_comercio = 777"), "0");
    EXPECT_EQ(principal->estado.idNFComercio, 0);
    EXPECT_EQ(principal->lbTotal2->text(), "0,00");
    EXPECT_TRUE(principal->mmBobina->toPlainText().isEmpty());
    EXPECT_FALSE(principal->estado.CupomInternoAberto);
    EXPECT_EQ(dm->IBQ_FINANCEIRO.sql(), "select * from mov_financeiro"); // texto restaurado
}

// A before-delete trigger on mov_financeiro raises NAO_APAGA partway through the cancellation; the
// exception reaches the caller with the database text, the screen is cleared anyway, and the
// database keeps status 1, its items and no event-5 log.
TEST_F(TelaVenda, CancelaNFComPassoQueFalhaNaoGravaNadaLimpaATelaEMostraDepois)
{
    abreOperacao();
    dm->ExecutaSQL(dm->IBQ_GEN, "create exception NAO_APAGA 'financeiro protegido'", true);
    dm->ExecutaSQL(dm->IBQ_GEN,
                   "create trigger mov_financeiro_bd for mov_financeiro before delete as begin "
                   "exception NAO_APAGA; end",
                   true);
    try {
        principal->CancelaNF();
        FAIL() << "a falha do banco deveria chegar a quem chamou";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("financeiro protegido"));
    }
    EXPECT_EQ(principal->estado.idNFComercio, 0);
    EXPECT_EQ(principal->lbTotal2->text(), "0,00");
    EXPECT_TRUE(principal->mmBobina->toPlainText().isEmpty());
    // o cancelamento é tudo ou nada: a operação fica aberta e inteira para a conferência
    EXPECT_EQ(valor("select id_st_nf from mov_nf_comercio where id_nf_comercio = 777"), "1");
    EXPECT_NE(valor("select count(*) from mov_nf_comercio_item where id_nf_comercio = 777"), "0");
    EXPECT_EQ(valor("select count(*) from mov_log_controle where id_log_registro = 777 and "
                    "id_log_evento = 5"),
              "0");
}

// An empty code or a code without a file gives an empty path and bExibeImage false; after a 40x30
// JPG is saved as Produtos/<code>.JPG under the database folder, that path is returned and shown
// at its size; rewriting the file with non-JPEG bytes must not throw.
TEST_F(TelaVenda, FotoDoProdutoOuFiguraPadrao)
{
    EXPECT_EQ(principal->MostraFotoProduto(""), "");
    EXPECT_EQ(principal->MostraFotoProduto("7891234000019"), "");
    EXPECT_FALSE(principal->estado.bExibeImage);
    QDir(p.banco.pasta()).mkdir("Produtos");
    const QString foto = QDir(p.banco.pasta()).filePath("Produtos/7891234000019.JPG");
    QImage imagem(40, 30, QImage::Format_RGB32);
    imagem.fill(Qt::green);
    ASSERT_TRUE(imagem.save(foto, "JPG"));
    EXPECT_EQ(principal->MostraFotoProduto("7891234000019"), foto);
    EXPECT_TRUE(principal->estado.bExibeImage);
    principal->ExibeFotoProduto("7891234000019");
    EXPECT_EQ(principal->Image1->pixmap().size(), QSize(40, 30));
    // arquivo corrompido: fica a figura padrão (aqui nenhuma), sem quebrar
    QFile f(foto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto não é um JPEG");
    f.close();
    EXPECT_NO_THROW(principal->ExibeFotoProduto("7891234000019"));
}

namespace
{

// Same base fixture, but the program starts with no configuration, so activation is not done in
// SetUp and each test calls FormActivate itself.
class TelaVendaSemConfiguracao : public TelaPrincipalTeste
{
protected:
    TelaVendaSemConfiguracao() : TelaPrincipalTeste(teste::ProgramaTeste::SemConfiguracoes) {}
};

} // namespace

// Activation first opens the general configuration form as a modal; the driver picks each combo by
// key, fills series and history and presses F11, after which the values read back include the
// state MG and the locally stored city 6.
TEST_F(TelaVendaSemConfiguracao, AtivacaoAbreAsConfiguracoesGeraisPrimeiro)
{
    DriverModal driver;
    driver.depois([](QWidget* janela) {
        auto* c = qobject_cast<TfrmConfiguracoesGerais*>(janela);
        ASSERT_NE(c, nullptr);
        c->cbTipoOperacao->defineChave(1);
        c->cbNossaEmpresa->defineChave(1);
        c->cbCidade->defineChave(6); // Belo Horizonte
        c->cbCliente->defineChave(2);
        c->meSerie->setText("1");
        c->meHistorico->setText("VENDAS");
        c->cbPlanoPagamento->defineChave(1);
        c->cbFormaPagto->defineChave(-4);
        QTest::keyClick(janela, Qt::Key_F11);
    });
    principal->FormActivate();
    EXPECT_EQ(driver.atendidas(), 1);
    EXPECT_EQ(principal->configuracoes.iTipoOPeracao, 1);
    EXPECT_EQ(principal->configuracoes.sEstado, "MG");
    EXPECT_EQ(principal->configuracoes.iFormaPagto, -4);
    EXPECT_EQ(p.iniLocal().leConfiguracoes().iCidade, 6);
}

namespace
{

// A tela de venda registrando pelo teclado: o caminho do registro por trás, a tela mostrando.
class TelaRegistrando : public TelaPrincipalTeste
{
protected:
    // prontaParaVender runs before the messages are cleared, so anything it shows is not seen by
    // the tests.
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVender();
        p.mensagens.limpa();
    }
};

} // namespace

TEST_F(TelaRegistrando, CodigosDigitadosComEnterMostramBobinaItemETotal)
{
    QTest::keyClicks(principal->meCodigo, CodigoDeBarrasDemo(1)); // café 18,90
    QTest::keyClick(principal->meCodigo, Qt::Key_Return);
    QTest::keyClicks(principal->meCodigo, CodigoDeBarrasDemo(9)); // cerveja 4,29
    QTest::keyClick(principal->meCodigo, Qt::Key_Return);
    EXPECT_TRUE(p.mensagens.registros().empty()) << p.mensagens.textos().join("|").toStdString();
    EXPECT_EQ(principal->estado.itematual, 2);
    EXPECT_EQ(principal->lbTotal2->text(), "23,19");
    EXPECT_EQ(principal->meCodigo->text(), ""); // entrada limpa depois de cada item
    EXPECT_EQ(principal->lbQuantidade->text(), "1");
    const QStringList bobina = principal->mmBobina->toPlainText().split('\n');
    ASSERT_EQ(bobina.size(), 10);
    EXPECT_EQ(bobina[0], QString(47, '-'));
    EXPECT_EQ(bobina[6], "001 7891234000019 CAFE TRADICIONAL 500G");
    EXPECT_EQ(bobina[9], "         1,000 X            4,29           4,29");
}

// O banco recusa a gravação: a tela de erro oferece cancelar o item; no primeiro item, que leva
// a operação no mesmo comando, cancelar o cupom, e nada fica gravado nem na tela.
TEST_F(TelaRegistrando, FalhaDoBancoNoItemMostraATelaDeErroECancelaOItem)
{
    // The first item is recorded normally and opens the operation; only then is the trigger
    // created, so it refuses the second item alone.
    digita(CodigoDeBarrasDemo(9)); // cerveja 4,29
    ASSERT_NE(principal->estado.idNFComercio, 0);
    executa("create exception RECUSA 'item recusado'");
    executa("create trigger item_recusa for mov_nf_comercio_item before insert as begin "
            "exception RECUSA; end");
    DriverModal driver;
    driver.depois([](QWidget* janela) {
        auto* tela = qobject_cast<TfrmErroSistema*>(janela);
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(tela->lbMensagem->text(),
                  QString::fromUtf8("Falha na atualização do Banco de Dados"));
        EXPECT_EQ(tela->BitBtn2->text(), "&Cancelar Item");
        tela->BitBtn2->click();
    });
    digita(CodigoDeBarrasDemo(1));
    EXPECT_EQ(driver.atendidas(), 1);
    EXPECT_EQ(principal->meCodigo->text(),
              CodigoDeBarrasDemo(1));               // a entrada fica como foi digitada
    EXPECT_EQ(principal->lbTotal2->text(), "4,29"); // o item cancelado não entra no total
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from mov_nf_comercio_item where id_nf_comercio = %1")
                  .arg(principal->estado.idNFComercio)),
        "1");
}

// The trigger exists before any item, so the first item, carrying the operation with it, fails;
// the button offers cancelling the receipt and the counts of operations and log events are
// unchanged afterwards.
TEST_F(TelaRegistrando, FalhaDoBancoNoPrimeiroItemCancelaOCupomSemNadaGravado)
{
    executa("create exception RECUSA 'item recusado'");
    executa("create trigger item_recusa for mov_nf_comercio_item before insert as begin "
            "exception RECUSA; end");
    const QString operacoes = valor("select count(*) from mov_nf_comercio");
    const QString eventos = valor("select count(*) from mov_log_controle");
    DriverModal driver;
    driver.depois([](QWidget* janela) {
        auto* tela = qobject_cast<TfrmErroSistema*>(janela);
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(tela->BitBtn2->text(), "&Cancelar Cupom");
        tela->BitBtn2->click();
    });
    digita(CodigoDeBarrasDemo(1));
    EXPECT_EQ(driver.atendidas(), 1);
    EXPECT_EQ(principal->meCodigo->text(), CodigoDeBarrasDemo(1));
    EXPECT_EQ(principal->lbTotal2->text(), "0,00");
    EXPECT_EQ(principal->estado.idNFComercio, 0); // nenhuma venda na tela
    EXPECT_TRUE(principal->mmBobina->toPlainText().isEmpty());
    EXPECT_EQ(valor("select count(*) from mov_nf_comercio"), operacoes);
    EXPECT_EQ(valor("select count(*) from mov_log_controle"), eventos);

    // sem a recusa, o mesmo item abre a venda com a chave que ficou reservada
    executa("drop trigger item_recusa");
    digita(CodigoDeBarrasDemo(1));
    const int id = principal->estado.idNFComercio;
    ASSERT_NE(id, 0);
    // gen_id with step 0 reads the generator's current value without advancing it, so equality
    // shows the new sale used the key reserved earlier and no new one was drawn.
    EXPECT_EQ(valor("select gen_id(GEN_MOV_NF_COMERCIO_ID, 0) from rdb$database"),
              QString::number(id));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_log_controle where id_log_registro "
                                   "= %1 and id_log_evento = 1")
                        .arg(id)),
              "1");
    EXPECT_EQ(principal->lbTotal2->text(), "18,90");
}

// Sem venda na tela, o caixa reserva a chave da próxima operação e começa a transação enquanto
// espera o cliente; ninguém chegando, a transação é confirmada de vez (aberta a noite inteira, ela
// seguraria a coleta de lixo do banco da loja). O primeiro item usa a chave reservada.
TEST_F(TelaRegistrando, SemVendaAChaveFicaReservadaEATransacaoOciosaELiberada)
{
    // The idle release is shortened to 100 ms; LimpaEntrada schedules the preparation, which runs
    // only after control returns to the event loop, hence the 20 ms wait before checking the
    // transaction.
    fb::Transaction& transacao = principal->dm().transacao();
    principal->defineLiberacaoDaTransacaoOciosa(std::chrono::milliseconds(100));
    principal->LimpaEntrada();
    QTest::qWait(20); // o preparo roda quando o caixa volta a esperar eventos
    EXPECT_TRUE(transacao.active());
    // The reserved key is read while the transaction is active; the wait then allows up to 5 s for
    // the idle release to end it.
    const QString reservada = valor("select gen_id(GEN_MOV_NF_COMERCIO_ID, 0) from rdb$database");
    QTRY_VERIFY_WITH_TIMEOUT(!transacao.active(), 5000);

    // depois da liberação, o primeiro item começa a transação de novo, com a mesma chave
    digita(CodigoDeBarrasDemo(1));
    // The operation id equals the key reserved before the release, and the generator has not moved
    // past it.
    EXPECT_EQ(QString::number(principal->estado.idNFComercio), reservada);
    EXPECT_EQ(valor("select gen_id(GEN_MOV_NF_COMERCIO_ID, 0) from rdb$database"), reservada);
    // com a venda na tela, nada é liberado
    QTest::qWait(300);
    EXPECT_TRUE(transacao.active());
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_nf_comercio_item where "
                                   "id_nf_comercio = %1")
                        .arg(reservada)),
              "1");
}

// O total da operação cabe inteiro no rótulo até 99.999.999,99, na menor janela que a tela aceita,
// também num terminal de letras maiores (aqui, uma bobina que pede mais largura): nenhum dígito
// cortado à esquerda. O lugar é reservado desde o "0,00".
TEST_F(TelaVenda, TotalGrandeCabeNoRotuloNaMenorJanela)
{
    // A 700 px minimum for the bobina widens the whole layout; the resize to 100x100 ends at the
    // smallest size the window allows, and the first check shows that even the empty 0,00 already
    // leaves room for 99.999.999,99.
    principal->mmBobina->setMinimumWidth(700);
    principal->show();
    principal->resize(100, 100); // o menor que a tela deixar
    QApplication::processEvents();
    const QLabel* rotulo = principal->lbTotal2;
    EXPECT_GE(rotulo->contentsRect().width(),
              rotulo->fontMetrics().horizontalAdvance("99.999.999,99"))
        << "com o total " << rotulo->text().toStdString();
    // Each total is shown through mostraTotal and the events are processed before its rendered
    // width is compared with the label's content width.
    for (const double total : {18899986.09, 99999999.99}) {
        principal->estado.total = Currency::fromDouble(total);
        principal->mostraTotal();
        QApplication::processEvents();
        const int largura = rotulo->fontMetrics().horizontalAdvance(rotulo->text());
        EXPECT_GE(rotulo->contentsRect().width(), largura)
            << rotulo->text().toStdString() << " em " << principal->width() << " px de janela";
    }
}
