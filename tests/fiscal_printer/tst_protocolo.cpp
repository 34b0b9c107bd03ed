// O protocolo de chamadas da impressora, com a tela de erro de verdade e as falhas injetadas na
// impressora emulada.
#include "DriverModal.h"
#include "FimDaAplicacao.h"
#include "Impressora.h"
#include "JanelasDaImpressoraQt.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "ProtocoloImpressora.h"
#include "UnAguardeFechamento.h"
#include "UnErroSistema.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace
{

// A parte da tela principal que o protocolo usa, registrando o que lhe pedem.
class CaixaTeste : public CaixaDaImpressora
{
public:
    // The fake returns whatever the test sets in modelo and idNF, so each test picks the model and
    // the open operation.
    int modeloImpressora() const override { return modelo; }
    int operacaoAberta() const override { return idNF; }
    void CancelaNF() override
    {
        // CancelaNF clears idNF, so operacaoAberta reports no operation after a cancellation.
        ++cancelamentos;
        idNF = 0;
    }
    void mostraPainel(const QString& texto) override { painel = texto; }

    int modelo = 38;
    int idNF = 0;
    int cancelamentos = 0;
    // The panel starts as "antes" so a test can tell it was overwritten, with "" after a clean
    // call or with a paper warning.
    QString painel = "antes";
};

class Protocolo : public ::testing::Test
{
protected:
    teste::ImpressoraEmulada imp;
    MensagensGravadas mensagens;
    CaixaTeste caixa;
    FimDaAplicacao fim;
    JanelasDaImpressoraQt janelas;
    // protocolo is built from members declared above it, which are initialised first.
    ProtocoloImpressora protocolo{imp.biblioteca.get(), mensagens, janelas, fim};

    // The caixa is attached before any call, because the exit path cancels through it.
    void SetUp() override { protocolo.defineCaixa(&caixa); }
    QStringList telas; // mensagens mostradas nas telas de erro

    // A próxima tela de erro: guarda a mensagem e aperta o botão.
    DriverModal::Acao aperta(const char* botao)
    {
        // The action records the error screen's label, then clicks the button with that object
        // name. In these tests BitBtn1 repeats the call and BitBtn2 leaves the system.
        return [this, botao](QWidget* janela) {
            auto* tela = qobject_cast<TfrmErroSistema*>(janela);
            ASSERT_NE(tela, nullptr);
            telas << tela->lbMensagem->text();
            tela->findChild<QPushButton*>(botao)->click();
        };
    }

    int vende(const char* codigo = "7891234000019")
    {
        // This returns the library's raw code, and 1 is success. The protocol decides from this
        // value whether to show an error screen.
        return imp.biblioteca->VendeItem(codigo, "CAFE", "1800", "I", "1", 2, "1890", "$", "0");
    }
};

} // namespace

TEST_F(Protocolo, CodigoDeFalhaRepeteAteDarCertoComAMesmaChamada)
{
    // The next two VendeItem calls return -1. Each one opens an error screen and BitBtn1 repeats
    // the call; the third attempt succeeds, so iRetorno ends at 1.
    imp.falha(2, -1, "VendeItem");
    DriverModal driver;
    driver.depois(aperta("BitBtn1"));
    driver.depois(aperta("BitBtn1"));
    protocolo.chama([&] { return vende(); });
    EXPECT_EQ(protocolo.iRetorno, 1);
    EXPECT_EQ(telas, QStringList({"Erro de Execução na Função. Verifique!",
                                  "Erro de Execução na Função. Verifique!"}));
    // repetir refez a mesma chamada: um item só, com os mesmos argumentos
    ASSERT_TRUE(imp.motor->estado().cupom.has_value());
    ASSERT_EQ(imp.motor->estado().cupom->itens.size(), 1u);
    EXPECT_EQ(imp.motor->estado().cupom->itens[0].codigo, "7891234000019");
    EXPECT_TRUE(mensagens.registros().empty());
    // After a successful call the panel is cleared, so it no longer shows "antes".
    EXPECT_EQ(caixa.painel, "");
}

TEST_F(Protocolo, CodigoSemMensagemAbreATelaVazia)
{
    // A code with no text still opens the screen, with an empty label.
    imp.falha(1, -10);
    DriverModal driver;
    driver.depois(aperta("BitBtn1"));
    protocolo.chama([&] { return vende(); });
    EXPECT_EQ(telas, QStringList({""}));
}

TEST_F(Protocolo, CodigoAbaixoDeMenos28TambemPedeOOperador)
{
    // A code outside the listed ones is still handed to the operator. After the repeat succeeds,
    // iRetorno is 1.
    imp.falha(1, -99);
    DriverModal driver;
    driver.depois(aperta("BitBtn1"));
    protocolo.chama([&] { return vende(); });
    EXPECT_EQ(telas.size(), 1);
    EXPECT_EQ(protocolo.iRetorno, 1);
}

TEST_F(Protocolo, Menos27ComPoucoPapelContaComoSucesso)
{
    ecf::Falhas f;
    // With little paper left the call still counts as a success: no screen, no message, the item
    // is kept and the panel shows the warning.
    f.papel = "pouco";
    imp.motor->defineFalhas(f);
    protocolo.chama([&] { return vende(); });
    EXPECT_TRUE(telas.isEmpty());
    EXPECT_EQ(caixa.painel, "Pouco Papel");
    EXPECT_TRUE(mensagens.registros().empty());
    EXPECT_EQ(imp.motor->estado().cupom->itens.size(), 1u);
}

TEST_F(Protocolo, Ack21EncerraOPrograma)
{
    ecf::Falhas f;
    // A NAK stops the call, records a warning message, requests the end of the program and throws
    // ParadaSilenciosa.
    f.nak = true;
    imp.motor->defineFalhas(f);
    EXPECT_THROW(protocolo.chama([&] { return vende(); }), ParadaSilenciosa);
    ASSERT_EQ(mensagens.registros().size(), 1u);
    EXPECT_EQ(mensagens.registros().at(0).texto,
              "Atenção!!!\r\nA Impressora retornou NAK. O programa será abortado.");
    EXPECT_EQ(mensagens.registros().at(0).icone, Mensagens::Icone::Aviso);
    EXPECT_TRUE(fim.pedido());
}

TEST_F(Protocolo, CupomAbertoParaAOperacaoComOAviso)
{
    vende();
    // The coupon was opened outside the protocol, so the X reading is refused. The operation stops
    // with a message, but unlike NAK it does not request the end of the program.
    EXPECT_THROW(protocolo.chama([&] { return imp.biblioteca->LeituraX(); }), ParadaSilenciosa);
    ASSERT_EQ(mensagens.registros().size(), 1u);
    EXPECT_EQ(mensagens.registros().at(0).texto, "Cupom Aberto\r\r");
    EXPECT_FALSE(fim.pedido());
}

TEST_F(Protocolo, FimDePapelParaComComandoNaoExecutado)
{
    ecf::Falhas f;
    // Out of paper stops the call with the "Fim de Papel" panel and a message instead of an error
    // screen.
    f.papel = "fim";
    imp.motor->defineFalhas(f);
    EXPECT_THROW(protocolo.chama([&] { return vende(); }), ParadaSilenciosa);
    EXPECT_EQ(caixa.painel, "Fim de Papel");
    EXPECT_EQ(mensagens.textos(), QStringList({"Comando não Executado\r\r"}));
}

TEST_F(Protocolo, SairDoSistemaCancelaOCupomEAOperacaoAbertos)
{
    vende(); // cupom aberto na impressora
    caixa.idNF = 42;
    // Code -6 maps to the disconnected-printer text. Choosing BitBtn2 with operation 42 open calls
    // CancelaNF once, cancels the coupon on the printer and leaves iRetorno at -999.
    imp.falha(1, -6, "VendeItem");
    DriverModal driver;
    driver.depois(aperta("BitBtn2"));
    EXPECT_THROW(protocolo.chama([&] { return vende("2"); }), ParadaSilenciosa);
    EXPECT_EQ(telas, QStringList({"Impressora Desligada ou Desconectada"}));
    EXPECT_EQ(caixa.cancelamentos, 1);
    // "L" is the value FlagsBematech sets while a coupon is open.
    EXPECT_EQ(protocolo.sFlagCupomAberto, "L");
    EXPECT_FALSE(imp.motor->estado().cupom.has_value()); // cancelado na impressora
    EXPECT_TRUE(imp.motor->bobina().contains("CUPOM FISCAL CANCELADO"));
    EXPECT_EQ(protocolo.iRetorno, -999);
    EXPECT_TRUE(fim.pedido());
}

TEST_F(Protocolo, SairSemOperacaoAbertaSoFechaAPortaETermina)
{
    // Code 0 gives the communication error. No operation is open, so leaving cancels nothing, and
    // COO 0 shows the X reading never ran.
    imp.falha(1, 0, "LeituraX");
    DriverModal driver;
    driver.depois(aperta("BitBtn2"));
    EXPECT_THROW(protocolo.chamaUmaVez([&] { return imp.biblioteca->LeituraX(); }),
                 ParadaSilenciosa);
    EXPECT_EQ(telas, QStringList({"Erro de Comunicação !"}));
    EXPECT_EQ(caixa.cancelamentos, 0);
    EXPECT_EQ(imp.motor->estado().coo, 0); // a leitura X não foi feita
    EXPECT_TRUE(fim.pedido());
}

TEST_F(Protocolo, ChamadaUnicaNaoRepete)
{
    imp.falha(1, -1, "LeituraX");
    DriverModal driver;
    driver.depois(aperta("BitBtn1"));
    // Even after BitBtn1, chamaUmaVez shows one screen and does not repeat, so the X reading never
    // runs.
    protocolo.chamaUmaVez([&] { return imp.biblioteca->LeituraX(); });
    EXPECT_EQ(telas.size(), 1);
    EXPECT_EQ(imp.motor->estado().coo, 0);
}

TEST_F(Protocolo, FlagsFiscaisDizemSeHaCupomAberto)
{
    // "D" means no coupon is open and "L" means one is. Bit 0 of iFlagFiscal follows the same
    // state.
    protocolo.FlagsBematech();
    EXPECT_EQ(protocolo.sFlagCupomAberto, "D");
    vende();
    protocolo.FlagsBematech();
    EXPECT_EQ(protocolo.sFlagCupomAberto, "L");
    EXPECT_EQ(protocolo.iFlagFiscal & 1, 1);
}

TEST_F(Protocolo, TelaDeErroEmModoBancoDeDados)
{
    DriverModal driver;
    // In database mode the argument becomes BitBtn2's label. Clicking it returns 1 and clicking
    // BitBtn1 returns 0; the two actions run in the order the calls open their screens.
    driver.depois([](QWidget* janela) {
        auto* tela = qobject_cast<TfrmErroSistema*>(janela);
        ASSERT_NE(tela, nullptr);
        EXPECT_EQ(tela->windowTitle(), "Aviso do Sistema");
        EXPECT_EQ(tela->lbMensagem->text(), "Falha na atualização do Banco de Dados");
        EXPECT_EQ(tela->BitBtn2->text(), "&Cancelar Item");
        tela->BitBtn2->click();
    });
    driver.depois(
        [](QWidget* janela) { qobject_cast<TfrmErroSistema*>(janela)->BitBtn1->click(); });
    EXPECT_EQ(protocolo.mostraErroBanco("&Cancelar Item"), 1);
    EXPECT_EQ(protocolo.mostraErroBanco("&Cancelar Cupom"), 0);
    EXPECT_FALSE(fim.pedido());
}

TEST_F(Protocolo, JanelaDeEsperaApareceDuranteAChamadaESomeDepois)
{
    bool vistaDuranteAChamada = false;
    // The check runs inside the call itself, which is the only moment the wait window must be
    // visible.
    protocolo.chama([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<TfrmAguardeFechamento*>(w); a && a->isVisible())
                vistaDuranteAChamada = a->Panel1->text() == "Aguardando Impressora Fiscal";
        return vende();
    });
    EXPECT_TRUE(vistaDuranteAChamada);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TfrmAguardeFechamento*>(w) && w->isVisible());
}

// A espera fica aberta durante a chamada, mas não na frente da tela de erro: o operador vê a
// tela inteira e a espera volta quando ela fecha.
TEST_F(Protocolo, TelaDeErroNaoFicaAtrasDaEspera)
{
    imp.falha(1, -1, "VendeItem");
    DriverModal driver;
    bool esperaVisivel = true;
    // While the error screen is modal, the wait window is hidden so it cannot cover the screen.
    driver.depois([&](QWidget* janela) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"frmAguardeFechamento")
                esperaVisivel = w->isVisible();
        aperta("BitBtn1")(janela);
    });
    protocolo.chama([&] { return vende(); });
    EXPECT_EQ(driver.atendidas(), 1);
    EXPECT_FALSE(esperaVisivel);
    EXPECT_EQ(protocolo.iRetorno, 1);
}

// Com o fim do programa pedido (um sinal do sistema), a tela de erro não espera quem não vem:
// o passo para sem cancelar nada, e a próxima abertura confere a impressora.
TEST_F(Protocolo, FimPedidoParaSemTelaESemCancelar)
{
    ASSERT_EQ(vende(), 1); // cupom aberto com um item
    caixa.idNF = 5;
    imp.falha(1, -1, "VendeItem");
    // Once the end is requested, a failure opens no screen (no action is used), does not call
    // CancelaNF despite operation 5, and leaves the coupon open.
    fim.pede();
    DriverModal driver;
    EXPECT_THROW(protocolo.chama([&] { return vende(); }), ParadaSilenciosa);
    EXPECT_EQ(driver.atendidas(), 0);
    EXPECT_EQ(protocolo.iRetorno, -999);
    EXPECT_EQ(caixa.cancelamentos, 0);
    ASSERT_TRUE(imp.motor->estado().cupom.has_value()); // o cupom segue aberto, para a conferência
}

TEST_F(Protocolo, FalhaDoBancoComMensagemRepeteOuSai)
{
    DriverModal driver;
    QString titulo, segundo;
    driver.depois([&](QWidget* janela) {
        auto* tela = qobject_cast<TfrmErroSistema*>(janela);
        ASSERT_NE(tela, nullptr);
        titulo = tela->windowTitle();
        segundo = tela->BitBtn2->text();
        telas << tela->lbMensagem->text();
        tela->BitBtn2->click();
    });
    driver.depois(aperta("BitBtn1"));
    // A "\r" in the message shows as a line break on the label. BitBtn2, labelled "&Sair do
    // Sistema", maps to SairDoSistema, and BitBtn1 maps to Repetir.
    EXPECT_EQ(janelas.falhaDoBanco("A conexão caiu.\rTecle Repetir."),
              JanelasDaImpressora::Resposta::SairDoSistema);
    EXPECT_EQ(janelas.falhaDoBanco("De novo."), JanelasDaImpressora::Resposta::Repetir);
    EXPECT_EQ(titulo, "Aviso do Sistema");
    EXPECT_EQ(segundo, "&Sair do Sistema");
    EXPECT_EQ(telas, QStringList({"A conexão caiu.\nTecle Repetir.", "De novo."}));
}
