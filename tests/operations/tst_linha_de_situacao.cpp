// O que F12 e F9 → 5 fizeram fica escrito na linha de situação da janela que segue aberta: o
// recebimento confirmado (e nada quando o número é recusado), o último cupom cancelado (e nada
// quando o supervisor não autoriza).
#include "ConversaoBr.h"
#include "DadosDemo.h"
#include "DriverModal.h"
#include "FormatFloat.h"
#include "TelaDoSupervisor.h"
#include "TelaPrincipalTeste.h"
#include "UnConfirmarRecebimento.h"
#include "UnOutrasFuncoes.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace teste;

namespace
{

class LinhaDeSituacao : public TelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVenderNoCupom();
    }
    // F9 (o operador de demonstração é administrador), 5 no menu, o supervisor com a senha dada;
    // devolve o que a linha de situação do menu mostra depois.
    QString cancelaCupomPeloMenu(const char* senha)
    {
        QString situacao;
        driver.depois([&, senha](QWidget* menu) {
            auto* funcoes = qobject_cast<TfrmOutrasFuncoes*>(menu);
            ASSERT_NE(funcoes, nullptr) << menu->objectName().toStdString();
            QTimer::singleShot(0, menu, [&, funcoes, senha] {
                driver.depois([senha](QWidget* janela) {
                    auto* supervisor = qobject_cast<TelaDoSupervisor*>(janela);
                    ASSERT_NE(supervisor, nullptr) << janela->objectName().toStdString();
                    QTest::keyClicks(supervisor->meUsuario, "admin");
                    QTest::keyClicks(supervisor->meSenha, senha);
                    QTest::keyClick(supervisor, Qt::Key_Return);
                    if (supervisor->isVisible())
                        QTest::keyClick(supervisor, Qt::Key_Escape);
                });
                QTest::keyRelease(funcoes, Qt::Key_5);
                situacao = funcoes->sb->text();
                QTest::keyRelease(funcoes, Qt::Key_Escape);
            });
        });
        solta(Qt::Key_F9);
        return situacao;
    }

    DriverModal driver;
};

} // namespace

TEST_F(LinhaDeSituacao, F12DizQualRecebimentoConfirmouENadaNaRecusa)
{
    QString depoisDoPrimeiro, depoisDaRecusa;
    driver.depois([&](QWidget* janela) {
        auto* recebe = qobject_cast<TfrmConfirmarRecebimento*>(janela);
        ASSERT_NE(recebe, nullptr) << janela->objectName().toStdString();
        EXPECT_TRUE(recebe->sb->text().isEmpty());
        QTest::keyClicks(recebe->mskControle, "31");
        QTest::keyClick(recebe->mskControle, Qt::Key_Return);
        depoisDoPrimeiro = recebe->sb->text();
        QTest::keyClick(recebe->mskControle, Qt::Key_Return); // o mesmo de novo: recusado
        depoisDaRecusa = recebe->sb->text();
        QTest::keyClick(recebe->mskControle, Qt::Key_Escape);
    });
    solta(Qt::Key_F12);
    ASSERT_EQ(driver.atendidas(), 1);
    const QString total =
        FormatFloat(QStringLiteral("#,##0.00"),
                    TextoParaCurrency(valor(
                        "select vl_total_nf from mov_nf_comercio where id_nf_comercio = 31")));
    EXPECT_EQ(depoisDoPrimeiro,
              QString::fromUtf8("Recebimento da operação 31 confirmado (%1).").arg(total));
    EXPECT_TRUE(depoisDaRecusa.isEmpty()) << depoisDaRecusa.toStdString();
    EXPECT_EQ(p.mensagens.textos(), QStringList{"Recebimento já confirmado."});
}

TEST_F(LinhaDeSituacao, F9Tecla5DizQueOCupomFoiCanceladoSoQuandoFoi)
{
    digita(CodigoDeBarrasDemo(1));
    const int id = principal->estado.idNFComercio;
    fechaPeloTeclado(driver);
    const QString situacao =
        QStringLiteral("select id_st_nf from mov_nf_comercio where id_nf_comercio = %1").arg(id);
    ASSERT_EQ(valor(situacao), "3");
    p.mensagens.limpa();

    EXPECT_TRUE(cancelaCupomPeloMenu("errada").isEmpty());
    EXPECT_EQ(p.mensagens.textos(), QStringList{"Usuário ou Senha incorreta !"});

    EXPECT_EQ(cancelaCupomPeloMenu("admin"), QString::fromUtf8("Último cupom fiscal cancelado."));
    EXPECT_EQ(valor(situacao), "4"); // cancelada de fato
    EXPECT_EQ(driver.pendentes(), 0);
}
