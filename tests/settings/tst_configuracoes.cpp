// As configurações gerais: ordem da validação, a tela de erro reaproveitada e o INI gravado.
#include "ComboPesquisa.h"
#include "DriverModal.h"
#include "TelaPrincipalTeste.h"
#include "UnConfiguracoesGerais.h"
#include "UnErroSistema.h"
#include "UnOutrasFuncoes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using teste::TelaPrincipalTeste;

namespace {

class Configuracoes : public TelaPrincipalTeste {
protected:
    Configuracoes() : TelaPrincipalTeste(teste::ProgramaTeste::SemConfiguracoes) {}

    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        tela = std::make_unique<TfrmConfiguracoesGerais>(principal->servicos());
        tela->FormActivate();
    }
    void TearDown() override
    {
        tela.reset();
        TelaPrincipalTeste::TearDown();
    }
    // A próxima tela de erro: guarda a mensagem e volta às configurações.
    void esperaErro(QStringList& mensagens)
    {
        driver.depois([&mensagens](QWidget* janela) {
            auto* erro = qobject_cast<TfrmErroSistema*>(janela);
            ASSERT_NE(erro, nullptr);
            EXPECT_EQ(erro->windowTitle(), QString::fromUtf8("Validação das Configurações Gerais"));
            EXPECT_EQ(erro->BitBtn1->text(), QString::fromUtf8("&Alterar Configurações"));
            mensagens << erro->lbMensagem->text();
            erro->BitBtn1->click();
        });
    }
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
    EXPECT_EQ(tela->meEstado->text(), "SP"); // vem da cidade
    EXPECT_FALSE(QFile::exists(principal->caminhoIniLocal()) &&
                 ini().contains("[Configuracoes]")); // nada gravado
}

TEST_F(Configuracoes, SalvarGravaOIniNaOrdemERelêNaTelaPrincipal)
{
    preencheObrigatorios();
    tela->cbModeloImpressora->defineChave(0); // <NENHUMA>
    tela->cboImpressoraPedidoOrcamento->setCurrentIndex(2);
    tela->ckbReceberFechamento->setChecked(true);
    QTest::keyClick(tela.get(), Qt::Key_F11);
    EXPECT_EQ(tela->result(), QDialog::Accepted);
    const QByteArray texto = ini();
    const QByteArray esperado = "[Configuracoes]\r\nimpressora=0\r\nImprimePedido=2\r\noperacao=1\r\n"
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

TEST_F(Configuracoes, SairDoSistemaNaTelaDeValidacaoEncerra)
{
    driver.depois([](QWidget* janela) { qobject_cast<TfrmErroSistema*>(janela)->BitBtn2->click(); });
    QTest::keyClick(tela.get(), Qt::Key_F11);
    EXPECT_TRUE(p.fim.pedido());
}

namespace {

class Menu : public TelaPrincipalTeste {
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        principal->FormActivate();
    }
    DriverModal driver;
};

} // namespace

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

TEST_F(Menu, Tecla9SemOperacaoEncerra)
{
    p.mensagens.respondePergunta(true);
    TfrmOutrasFuncoes menu(principal->servicos());
    QTest::keyRelease(&menu, Qt::Key_9);
    EXPECT_TRUE(p.fim.pedido());
}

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
