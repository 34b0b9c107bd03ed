// A jornada do dia fiscal nas telas de verdade, pelo teclado, nos modelos 38 (biblioteca) e 88
// (componente): venda no dia D, F9 e o menu (1 leitura X, 2 redução Z com o supervisor), o
// registro do dia conferido com os números da impressora emulada; no dia seguinte, vende de
// novo, fecha e faz a segunda redução.
#include "DadosDemo.h"
#include "DriverModal.h"
#include "FormatFloat.h"
#include "Motor.h"
#include "TelaDoSupervisor.h"
#include "TelaPrincipalTeste.h"
#include "UnFecharVenda.h"
#include "UnOutrasFuncoes.h"

#include <QLineEdit>
#include <QTimer>

using namespace teste;

namespace
{

class JornadaDoDiaFiscal : public TelaPrincipalTeste, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVenderNoCupom();
        principal->configuracoes.iModeloImpressora = GetParam();
    }
    // Café e leite pelo teclado, F11 na venda e F11 em "Fechar Operação".
    void vende()
    {
        digita(CodigoDeBarrasDemo(1));
        digita(CodigoDeBarrasDemo(6));
        fechaPeloTeclado(driver);
    }
    // F9, e no menu: 1 (leitura X), 2 (redução Z, o supervisor entra) e Esc. As teclas do menu
    // vão depois de a ação voltar, para a janela da redução abrir no laço do menu.
    void fechaODia()
    {
        driver.depois([this](QWidget* menu) {
            ASSERT_NE(qobject_cast<TfrmOutrasFuncoes*>(menu), nullptr);
            QTimer::singleShot(0, menu, [this, menu] {
                QTest::keyRelease(menu, Qt::Key_1);
                driver.depois([](QWidget* janela) {
                    auto* z = qobject_cast<TelaDoSupervisor*>(janela);
                    ASSERT_NE(z, nullptr) << janela->objectName().toStdString();
                    QTest::keyClicks(z->meUsuario, "admin");
                    QTest::keyClicks(z->meSenha, "admin");
                    QTest::keyClick(z, Qt::Key_Return);
                });
                QTest::keyRelease(menu, Qt::Key_2);
                QTest::keyRelease(menu, Qt::Key_Escape);
            });
        });
        solta(Qt::Key_F9);
    }
    ecf::Estado impressora() const { return ecf::Motor(p.pastaImpressora.path()).estado(); }
    QString doResumo(const char* coluna, int crz)
    {
        return valor(QStringLiteral("select %1 from mov_pdv_resumo where no_reducao_z = %2")
                         .arg(QLatin1String(coluna))
                         .arg(crz));
    }
    QString tributo(const QDate& dia, const char* situacao)
    {
        return valor(
            QStringLiteral("select sum(vl_acumulado) from mov_pdv_tributos where dt_emissao = '%1' "
                           "and cd_situacao_trib = '%2'")
                .arg(dia.toString("yyyy-MM-dd"), QLatin1String(situacao)));
    }
    static QString reais(ecf::Centavos c) { return FormatFloat(QStringLiteral("0.##"), c / 100.0); }

    DriverModal driver;
};

} // namespace

TEST_P(JornadaDoDiaFiscal, VendeLeXReduzEVendeNoDiaSeguinte)
{
    const QDate dia = p.relogio.hoje();
    ASSERT_NO_FATAL_FAILURE(vende());
    ASSERT_NO_FATAL_FAILURE(fechaODia());
    EXPECT_EQ(driver.atendidas(), 3);
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_TRUE(p.bobinaDaImpressora().contains("LEITURA X"));

    const ecf::Estado e = impressora();
    ASSERT_TRUE(e.ultimaReducao.has_value());
    const ecf::DadosReducao& z = *e.ultimaReducao;
    EXPECT_EQ(doResumo("dt_emissao", z.crz), dia.toString("dd/MM/yyyy"));
    EXPECT_EQ(doResumo("no_pdv_serie", z.crz), e.numeroSerie);
    EXPECT_EQ(doResumo("no_contador_inicial", z.crz).toInt(), z.cooInicial);
    EXPECT_EQ(doResumo("no_contador_final", z.crz).toInt(), z.cooFinal);
    EXPECT_EQ(doResumo("vl_venda_bruta", z.crz), reais(z.vendaBruta));
    EXPECT_EQ(tributo(dia, GetParam() == 88 ? "T" : "1800"), reais(z.aliquotas[0].total));
    EXPECT_EQ(tributo(dia, "I"), reais(z.isencao));

    // o dia seguinte, no relógio do caixa e no da impressora
    const QDateTime amanha = p.relogio.agora().addDays(1);
    p.relogio.ajusta(amanha);
    ecf::Motor(p.pastaImpressora.path()).ajustaRelogio(amanha);
    principal->estado.primeiravenda = true;
    ASSERT_NO_FATAL_FAILURE(vende());
    ASSERT_NO_FATAL_FAILURE(fechaODia());
    EXPECT_EQ(impressora().ultimaReducao->crz, z.crz + 1);
    EXPECT_EQ(valor("select count(*) from mov_pdv_resumo"), "2");
    EXPECT_EQ(tributo(dia.addDays(1), "I"), "4,99");
}

INSTANTIATE_TEST_SUITE_P(Modelos, JornadaDoDiaFiscal, ::testing::Values(38, 88),
                         [](const auto& info) { return "Modelo" + std::to_string(info.param); });
