// As configurações gerais: ordem da validação, a tela de erro reaproveitada e o INI gravado.
#include "CancelamentoDoCupom.h"
#include "ComboPesquisa.h"
#include "DadosDemo.h"
#include "DriverModal.h"
#include "FechamentoSimples.h"
#include "Motor.h"
#include "PassosDaVenda.h"
#include "TelaDoSupervisor.h"
#include "TelaPrincipalTeste.h"
#include "UnConfiguracoesGerais.h"
#include "UnErroSistema.h"
#include "UnFuncoesImpressora.h"
#include "UnOutrasFuncoes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using teste::TelaPrincipalTeste;

namespace
{

// Fixture that starts the main screen with no saved configuration, so the general settings dialog
// opens empty and each save is refused until the required fields are filled.
class Configuracoes : public TelaPrincipalTeste
{
protected:
    Configuracoes() : TelaPrincipalTeste(teste::ProgramaTeste::SemConfiguracoes) {}

    // The dialog needs the main screen's services, so it is built after the base SetUp.
    // FormActivate fills its combos before any field is set.
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        tela = std::make_unique<TfrmConfiguracoesGerais>(principal->servicos());
        tela->FormActivate();
    }
    // The dialog is destroyed before the base TearDown, because it was built over the main
    // screen's services.
    void TearDown() override
    {
        tela.reset();
        TelaPrincipalTeste::TearDown();
    }
    // A próxima tela de erro: guarda a mensagem e volta às configurações.
    void esperaErro(QStringList& mensagens)
    {
        // The action runs when the next modal window opens. It checks that the window is the
        // settings validation error, records its text, and presses "Alterar Configurações" to
        // return to the dialog. The list is captured by reference, so it must outlive the key
        // press that triggers the window.
        driver.depois([&mensagens](QWidget* janela) {
            auto* erro = qobject_cast<TfrmErroSistema*>(janela);
            ASSERT_NE(erro, nullptr);
            EXPECT_EQ(erro->windowTitle(), QString::fromUtf8("Validação das Configurações Gerais"));
            EXPECT_EQ(erro->BitBtn1->text(), QString::fromUtf8("&Alterar Configurações"));
            mensagens << erro->lbMensagem->text();
            erro->BitBtn1->click();
        });
    }
    // Fills every field the validation requires, in its order; defineChave selects a combo entry
    // by its key.
    void preencheObrigatorios()
    {
        tela->cbTipoOperacao->defineChave(1);
        tela->cbNossaEmpresa->defineChave(1);
        tela->cbCidade->defineChave(1);
        tela->cbCliente->defineChave(2);
        tela->meSerie->setText("1");
        tela->meHistorico->setText("VENDA NO CAIXA");
        tela->cbPlanoPagamento->defineChave(1);
        tela->cbFormaPagto->defineChave(-4);
    }
    // Reads the whole local INI; if the file cannot be opened, readAll gives an empty array.
    QByteArray ini()
    {
        QFile f(principal->caminhoIniLocal());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    DriverModal driver;
    std::unique_ptr<TfrmConfiguracoesGerais> tela;
};

} // namespace

// Validation stops at the first missing field, so each save attempt shows one message. Empty form
// → operation nature; nature set → our company; company, city and client set → series.
TEST_F(Configuracoes, ValidacaoNaOrdemUmaMensagemPorVez)
{
    QStringList mensagens;
    esperaErro(mensagens);
    QTest::keyClick(tela.get(), Qt::Key_Escape); // Esc também salva
    tela->cbTipoOperacao->defineChave(1);
    esperaErro(mensagens);
    QTest::keyClick(tela.get(), Qt::Key_F11);
    tela->cbNossaEmpresa->defineChave(1);
    tela->cbCidade->defineChave(1);
    tela->cbCliente->defineChave(2);
    esperaErro(mensagens);
    QTest::keyClick(tela.get(), Qt::Key_F11);
    EXPECT_EQ(mensagens, QStringList({QString::fromUtf8("Natureza de Operação não informado !"),
                                      QString::fromUtf8("Nossa Empresa não informada !"),
                                      QString::fromUtf8("Serie não informada !")}));
    // The state is filled from the chosen city, not typed.
    EXPECT_EQ(tela->meEstado->text(), "SP"); // vem da cidade
    EXPECT_FALSE(QFile::exists(principal->caminhoIniLocal()) &&
                 ini().contains("[Configuracoes]")); // nada gravado
}

// When the required fields are set, F11 accepts the dialog and writes the keys in a fixed order
// with CRLF line ends. contains is used because the file may hold other content. The main screen's
// configuration is reloaded from it: the checkbox becomes "S", and vendedor, centrocusto and
// motivofinanc default to 0.
TEST_F(Configuracoes, SalvarGravaOIniNaOrdemERelêNaTelaPrincipal)
{
    preencheObrigatorios();
    tela->cbModeloImpressora->defineChave(0); // <NENHUMA>
    tela->cboImpressoraPedidoOrcamento->setCurrentIndex(2);
    tela->ckbReceberFechamento->setChecked(true);
    QTest::keyClick(tela.get(), Qt::Key_F11);
    EXPECT_EQ(tela->result(), QDialog::Accepted);
    const QByteArray texto = ini();
    const QByteArray esperado =
        "[Configuracoes]\r\nimpressora=0\r\nImprimePedido=2\r\noperacao=1\r\n"
        "empresa=1\r\ncidade=1\r\nestado=SP\r\ncliente=2\r\nserie=1\r\n"
        "historico=VENDA NO CAIXA\r\nplanopagamento=1\r\nformapagamento=-4\r\n"
        "st_receber_fechamento=S\r\nvendedor=0\r\ncentrocusto=0\r\n"
        "motivofinanc=0\r\n";
    EXPECT_TRUE(texto.contains(esperado)) << texto.toStdString();
    EXPECT_EQ(principal->configuracoes.iCidade, 1);
    EXPECT_EQ(principal->configuracoes.sEstado, "SP");
    EXPECT_EQ(principal->configuracoes.iImpressoraPedidoOrcamento, 2);
    EXPECT_EQ(principal->configuracoes.sReceberFechamento, "S");
    EXPECT_EQ(principal->configuracoes.iVendedorPadrao, 0);
}

// The nature list is built at FormActivate from the configured printer model, so a new dialog is
// activated after the model changes.
TEST_F(Configuracoes, NaturezasDoUsuarioConformeOModelo)
{
    // o administrador vê as naturezas dos modelos 38, 40 e 43 quando a impressora é a 38
    principal->configuracoes.iModeloImpressora = 38;
    TfrmConfiguracoesGerais outra(principal->servicos());
    outra.FormActivate();
    QStringList nomes;
    for (int i = 0; i < outra.cbTipoOperacao->count(); ++i)
        nomes << outra.cbTipoOperacao->itemText(i);
    EXPECT_TRUE(nomes.contains("VENDA CUPOM FISCAL (ECF MP-20)"));
    EXPECT_FALSE(nomes.contains("VENDA CUPOM FISCAL (ECF MP-2100)"));
    EXPECT_TRUE(nomes.contains(QString::fromUtf8("VENDA CREDIÁRIO COM CARNÊ")));
}

// The second button of the validation error window ends the program instead of returning to the
// dialog.
TEST_F(Configuracoes, SairDoSistemaNaTelaDeValidacaoEncerra)
{
    driver.depois(
        [](QWidget* janela) { qobject_cast<TfrmErroSistema*>(janela)->BitBtn2->click(); });
    QTest::keyClick(tela.get(), Qt::Key_F11);
    EXPECT_TRUE(p.fim.pedido());
}

namespace
{

// Fixture that activates the main screen before each menu test.
class Menu : public TelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        principal->FormActivate();
    }
    DriverModal driver;
};

} // namespace

// With model 0, items 1, 2, 4 and 5 are disabled; 3 and 9 stay enabled.
TEST_F(Menu, SemImpressoraFiscalAsFuncoesDaImpressoraFicamDesabilitadas)
{
    principal->configuracoes.iModeloImpressora = 0;
    TfrmOutrasFuncoes menu(principal->servicos());
    menu.FormActivate();
    EXPECT_FALSE(menu.lb1->isEnabled());
    EXPECT_FALSE(menu.lb2->isEnabled());
    EXPECT_TRUE(menu.lb3->isEnabled());
    EXPECT_FALSE(menu.lb4->isEnabled());
    EXPECT_FALSE(menu.lb5->isEnabled());
    EXPECT_TRUE(menu.lb9->isEnabled());
}

// With an operation open (id 9), key 9 refuses to exit even when the question is answered yes. It
// shows the "cancel first" message and rejects the menu.
TEST_F(Menu, Tecla9ComOperacaoAbertaAvisaEFechaOMenu)
{
    principal->estado.idNFComercio = 9;
    p.mensagens.respondePergunta(true);
    TfrmOutrasFuncoes menu(principal->servicos());
    QTest::keyRelease(&menu, Qt::Key_9);
    EXPECT_FALSE(p.fim.pedido());
    EXPECT_EQ(ultima(p.mensagens.textos()),
              QString::fromUtf8("Existe uma operação aberta!\rPara sair do sistema é necessário "
                                "cancelar a operação atual."));
    EXPECT_EQ(menu.result(), QDialog::Rejected);
}

// With no operation open and the question answered yes, key 9 requests the end of the program.
TEST_F(Menu, Tecla9SemOperacaoEncerra)
{
    p.mensagens.respondePergunta(true);
    TfrmOutrasFuncoes menu(principal->servicos());
    QTest::keyRelease(&menu, Qt::Key_9);
    EXPECT_TRUE(p.fim.pedido());
}

// Key 3 opens the settings dialog preloaded with the main screen's values; reject closes it
// without saving. atendidas confirms that exactly one modal window opened.
TEST_F(Menu, Tecla3AbreAsConfiguracoes)
{
    TfrmOutrasFuncoes menu(principal->servicos());
    driver.depois([](QWidget* janela) {
        EXPECT_EQ(janela->objectName(), "frmConfiguracoesGerais");
        auto* c = qobject_cast<TfrmConfiguracoesGerais*>(janela);
        EXPECT_EQ(c->cbTipoOperacao->chave(), 1); // os valores da tela principal
        EXPECT_EQ(c->meSerie->text(), "1");
        c->reject();
    });
    QTest::keyRelease(&menu, Qt::Key_3);
    EXPECT_EQ(driver.atendidas(), 1);
}

namespace
{

// A janela do supervisor com o usuário e a senha dados, "Ok" tantas vezes quantas pedidas.
DriverModal::Acao Supervisor(const char* usuario, const char* senha, int vezes = 1)
{
    // Returns an action for the supervisor window that types the credentials and presses Return up
    // to `vezes` times. It stops early once the window is hidden, e.g. after a correct login.
    return [=](QWidget* janela) {
        auto* tela = qobject_cast<TelaDoSupervisor*>(janela);
        ASSERT_NE(tela, nullptr) << janela->objectName().toStdString();
        for (int i = 0; i < vezes && tela->isVisible(); ++i) {
            tela->meUsuario->setText(QString::fromLatin1(usuario));
            tela->meSenha->setText(QString::fromLatin1(senha));
            QTest::keyClick(tela, Qt::Key_Return);
        }
    };
}

// Programs five rates in the order 18%, 12%, 7%, 25% and 0%. The rate listing test depends on this
// order (01 = 18,00, 02 = 12,00, 03 = 7,00). The fixture then readies the sale and clears the
// setup messages.
class MenuComImpressora : public Menu
{
protected:
    void SetUp() override
    {
        Menu::SetUp();
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            biblioteca->ProgramaAliquota(a, 0);
        prontaParaVender();
        p.mensagens.limpa();
    }
    // Um café registrado e fechado pelo caminho da tela principal.
    int vendeEFecha()
    {
        RegistroDeItem registro(principal->servicos(), *principal);
        EXPECT_TRUE(teste::Registra(registro, CodigoDeBarrasDemo(1)));
        const int id = principal->estado.idNFComercio;
        EXPECT_TRUE(teste::Fecha(
            principal->servicos(), *principal,
            teste::FechamentoSimples(principal->servicos(), Currency::fromDouble(18.90))))
            << p.mensagens.textos().join('|').toStdString();
        return id;
    }
    // Reads the printer emulator's state anew from its folder on each call, so values taken before
    // and after an action can be compared.
    ecf::Estado impressora() const { return ecf::Motor(p.pastaImpressora.path()).estado(); }
};

} // namespace

// Quatro recusas fecham a janela sem redução; aberta de novo, o supervisor certo faz a redução e
// o dia fica registrado no banco.
TEST_F(MenuComImpressora, Tecla2ReducaoZAutorizadaPeloSupervisor)
{
    // Four wrong passwords give four messages and close the window with no reduction. On the
    // second opening the correct supervisor makes the reduction: the summary row takes the 18,90
    // gross sale and the printer's reduction counter.
    vendeEFecha();
    TfrmOutrasFuncoes menu(principal->servicos());
    driver.depois(Supervisor("admin", "errada", 4));
    QTest::keyRelease(&menu, Qt::Key_2);
    EXPECT_EQ(p.mensagens.textos(),
              QStringList(4, QString::fromUtf8("Usuário ou Senha incorreta !")));
    EXPECT_FALSE(impressora().ultimaReducao.has_value());

    p.mensagens.limpa();
    driver.depois(Supervisor("admin", "admin"));
    QTest::keyRelease(&menu, Qt::Key_2);
    EXPECT_EQ(driver.atendidas(), 2);
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    ASSERT_TRUE(impressora().ultimaReducao.has_value());
    EXPECT_EQ(p.valor("select vl_venda_bruta from mov_pdv_resumo"), "18,9");
    EXPECT_EQ(p.valor("select no_reducao_z from mov_pdv_resumo").toInt(),
              impressora().ultimaReducao->crz);
}

// An empty password for a user who has one gives "Senha não informada." and does not close the
// window, so the action rejects the dialog itself.
TEST_F(MenuComImpressora, Tecla2SenhaVaziaSoParaQuemNaoTemSenha)
{
    TfrmOutrasFuncoes menu(principal->servicos());
    driver.depois([](QWidget* janela) {
        Supervisor("admin", "")(janela);
        qobject_cast<QDialog*>(janela)->reject();
    });
    QTest::keyRelease(&menu, Qt::Key_2);
    EXPECT_EQ(p.mensagens.textos(), QStringList{QString::fromUtf8("Senha não informada.")});
    EXPECT_FALSE(impressora().ultimaReducao.has_value());
}

// O último cupom é cancelado na impressora e a sua operação no banco.
TEST_F(MenuComImpressora, Tecla5CancelaOUltimoCupomEASuaOperacao)
{
    // Key 5 with supervisor approval moves the closed operation to status 4. It prints one
    // cancellation receipt (COO + 1) and clears the operation from the screen.
    const int id = vendeEFecha();
    const int coo = impressora().coo;
    TfrmOutrasFuncoes menu(principal->servicos());
    driver.depois(Supervisor("admin", "admin"));
    QTest::keyRelease(&menu, Qt::Key_5);
    EXPECT_EQ(driver.atendidas(), 1);
    EXPECT_EQ(
        p.valor(QStringLiteral("select id_st_nf from mov_nf_comercio where id_nf_comercio = %1")
                    .arg(id)),
        "4");
    EXPECT_EQ(impressora().coo, coo + 1); // o comprovante do cancelamento
    EXPECT_TRUE(p.bobinaDaImpressora().contains("CUPOM FISCAL CANCELADO"));
    EXPECT_EQ(principal->estado.idNFComercio, 0);
}

// Um cupom que ficou aberto na impressora (a venda caiu no meio) também é cancelado.
TEST_F(MenuComImpressora, Tecla5CancelaOCupomDeixadoAberto)
{
    // Opens a coupon and sells an item directly through the library (1 = success), leaving a
    // coupon open with no closed sale; key 5 cancels that open coupon too.
    ASSERT_EQ(biblioteca->AbreCupom(QString()), 1);
    ASSERT_EQ(biblioteca->VendeItem("7891234000019", "CAFE", "1800", "I", "1", 2, "1890", "$", "0"),
              1);
    ASSERT_TRUE(impressora().cupom.has_value());
    TfrmOutrasFuncoes menu(principal->servicos());
    driver.depois(Supervisor("admin", "admin"));
    QTest::keyRelease(&menu, Qt::Key_5);
    EXPECT_FALSE(impressora().cupom.has_value());
}

// With an item already registered in a new sale, key 5 is refused with the sale-in-progress
// message. Nothing is printed, and the sale stays open on screen with status 1.
TEST_F(MenuComImpressora, Tecla5RecusadaComVendaSendoRegistrada)
{
    vendeEFecha();
    RegistroDeItem registro(principal->servicos(), *principal);
    ASSERT_TRUE(teste::Registra(registro, CodigoDeBarrasDemo(6)));
    const int emCurso = principal->estado.idNFComercio;
    const int coo = impressora().coo;
    TfrmOutrasFuncoes menu(principal->servicos());
    driver.depois(Supervisor("admin", "admin"));
    QTest::keyRelease(&menu, Qt::Key_5);
    EXPECT_EQ(ultima(p.mensagens.textos()), CancelamentoDoCupom::MensagemVendaEmCurso);
    EXPECT_EQ(impressora().coo, coo);
    EXPECT_EQ(principal->estado.idNFComercio, emCurso); // a venda segue na tela
    EXPECT_EQ(
        p.valor(QStringLiteral("select id_st_nf from mov_nf_comercio where id_nf_comercio = %1")
                    .arg(emCurso)),
        "1");
}

// Key 1 prints a read-X report on the emulator's receipt.
TEST_F(MenuComImpressora, Tecla1LeituraX)
{
    TfrmOutrasFuncoes menu(principal->servicos());
    QTest::keyRelease(&menu, Qt::Key_1);
    EXPECT_TRUE(p.bobinaDaImpressora().contains("LEITURA X"));
}

namespace
{

// funcao builds a new printer functions window for each call. It queues the action before the key,
// so the modal window opened by that key receives it. A null action queues nothing.
class FuncoesImpressora : public MenuComImpressora
{
protected:
    // A tecla dada na janela "Funções da Impressora"; a janela que ela abrir recebe a ação.
    void funcao(Qt::Key tecla, DriverModal::Acao naJanelaSeguinte = nullptr)
    {
        TfrmFuncoesImpressora funcoes(principal->servicos());
        if (naJanelaSeguinte)
            driver.depois(naJanelaSeguinte);
        QTest::keyRelease(&funcoes, tecla);
    }
};

} // namespace

// Key 4 opens the printer functions window; Escape closes it, so exactly one modal window is
// handled.
TEST_F(MenuComImpressora, Tecla4AbreAsFuncoesDaImpressora)
{
    TfrmOutrasFuncoes menu(principal->servicos());
    driver.depois([](QWidget* janela) {
        EXPECT_EQ(janela->objectName(), "frmFuncoesImpressora");
        QTest::keyRelease(janela, Qt::Key_Escape);
    });
    QTest::keyRelease(&menu, Qt::Key_4);
    EXPECT_EQ(driver.atendidas(), 1);
}

// "0500" is stored as 500 and, with the second option chosen, as an ISS rate. It is added after
// the five rates the fixture programmed.
TEST_F(FuncoesImpressora, AliquotaDoIssProgramadaPelaJanela)
{
    funcao(Qt::Key_1, [](QWidget* janela) {
        auto* aliquota = qobject_cast<TfrmAdicaoAliquota*>(janela);
        ASSERT_NE(aliquota, nullptr);
        QTest::keyClicks(aliquota->MaskEdit1, "0500");
        aliquota->RadioButton2->setChecked(true);
        QTest::keyRelease(aliquota, Qt::Key_Return);
    });
    const auto aliquotas = impressora().aliquotas;
    ASSERT_FALSE(aliquotas.empty());
    EXPECT_EQ(aliquotas.back().valor, 500);
    EXPECT_TRUE(aliquotas.back().iss);
}

// Key 4 lists the programmed rates in fixture order; key 3 shows the printer's status bytes.
TEST_F(FuncoesImpressora, AliquotasProgramadasEEstadoNaMensagem)
{
    funcao(Qt::Key_4);
    ASSERT_FALSE(p.mensagens.textos().isEmpty());
    EXPECT_TRUE(ultima(p.mensagens.textos())
                    .startsWith(QString::fromUtf8(
                        "Alíquotas Programadas:\r\rAlíquota 01:          18,00 %\r"
                        "Alíquota 02:          12,00 %\rAlíquota 03:          7,00 %\r")))
        << ultima(p.mensagens.textos()).toStdString();
    funcao(Qt::Key_3);
    EXPECT_TRUE(ultima(p.mensagens.textos()).startsWith("Retorno da Impressora:\rACK = 6\rST1 = "))
        << ultima(p.mensagens.textos()).toStdString();
}

// Daylight saving changes only when the question is confirmed: "no" leaves it off, "yes" turns it
// on.
TEST_F(FuncoesImpressora, HorarioDeVeraoPerguntaETroca)
{
    p.mensagens.respondePergunta(false);
    funcao(Qt::Key_2);
    EXPECT_FALSE(impressora().horarioVerao);
    p.mensagens.respondePergunta(true);
    funcao(Qt::Key_2);
    EXPECT_TRUE(impressora().horarioVerao);
}

// 31/02 is refused as an invalid date. Today's date writes a file named BEB + ddMMyyyy + .rfd in
// the printer folder. remove strips the slashes in place, so it works on a copy of the date.
TEST_F(FuncoesImpressora, ArquivoCat52ComADataDigitada)
{
    p.mensagens.respondeEntrada(QStringLiteral("31/02/2026"));
    funcao(Qt::Key_6);
    EXPECT_EQ(ultima(p.mensagens.textos()), QString::fromUtf8("Data inválida !"));
    const QString dia = p.relogio.hoje().toString("dd/MM/yyyy");
    p.mensagens.respondeEntrada(dia);
    funcao(Qt::Key_6);
    QString nome = dia;
    EXPECT_TRUE(
        QFile::exists(QDir(p.pastaImpressora.path()).filePath("BEB" + nome.remove('/') + ".rfd")));
}

// Model 88 enables only the first two items. Keys 3 and 4 do nothing, not even a message. Each
// confirmed key 2 switches daylight saving, on then off.
TEST_F(FuncoesImpressora, ModeloOitentaEOitoSoTemAsDuasPrimeiras)
{
    principal->configuracoes.iModeloImpressora = 88;
    TfrmFuncoesImpressora funcoes(principal->servicos());
    EXPECT_TRUE(funcoes.lb1->isEnabled());
    EXPECT_TRUE(funcoes.Label2->isEnabled());
    for (QLabel* l : {funcoes.Label3, funcoes.Label4, funcoes.Label5, funcoes.Label6})
        EXPECT_FALSE(l->isEnabled());
    QTest::keyRelease(&funcoes, Qt::Key_3);
    QTest::keyRelease(&funcoes, Qt::Key_4);
    EXPECT_TRUE(p.mensagens.textos().isEmpty());
    p.mensagens.respondePergunta(true);
    QTest::keyRelease(&funcoes, Qt::Key_2);
    EXPECT_TRUE(impressora().horarioVerao);
    p.mensagens.respondePergunta(true);
    QTest::keyRelease(&funcoes, Qt::Key_2);
    EXPECT_FALSE(impressora().horarioVerao);
}

// A impressora de pedidos que falhou no fechamento: a tecla 6 imprime de novo o pedido da última
// venda, igual ao que o fechamento teria escrito; sem venda fechada, o aviso.
TEST_F(MenuComImpressora, Tecla6ImprimeDeNovoOPedidoDaUltimaVenda)
{
    // Before any closed sale, key 6 shows only a notice. After a sale, the order port file is read
    // and deleted, and key 6 must write the same bytes again. The same QFile is reopened after
    // close.
    TfrmOutrasFuncoes menu(principal->servicos());
    QTest::keyRelease(&menu, Qt::Key_6);
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QString::fromUtf8(
                  "Nenhuma venda foi fechada neste caixa desde que ele foi aberto.")});

    vendeEFecha();
    QFile porta(p.portaDePedidos());
    ASSERT_TRUE(porta.open(QIODevice::ReadOnly));
    const QByteArray noFechamento = porta.readAll();
    porta.close();
    ASSERT_TRUE(noFechamento.contains("CAFE TRADICIONAL 500G"));
    ASSERT_TRUE(QFile::remove(p.portaDePedidos()));

    p.mensagens.limpa();
    QTest::keyRelease(&menu, Qt::Key_6);
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    ASSERT_TRUE(porta.open(QIODevice::ReadOnly));
    EXPECT_EQ(porta.readAll(), noFechamento);
}
