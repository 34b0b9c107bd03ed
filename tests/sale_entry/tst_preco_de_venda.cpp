// O preço de venda de um produto, um só em todas as teclas: a promoção do dia pelo relógio do
// programa, o tipo de preço da natureza e as faixas por quantidade; o código com Enter, a
// consulta (F2) e a confirmação do item cobram o mesmo.
#include "DadosDemo.h"
#include "DriverModal.h"
#include "PrecoDeVenda.h"
#include "TelaPrincipalTeste.h"
#include "UnConfirmaOperacao.h"
#include "UnConsultaPreco.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using teste::TelaPrincipalTeste;

namespace
{

constexpr int Biscoito = 10; // 3,49; promoção de 2,99 de três dias atrás até daqui a dez
constexpr int Sabonete = 11; // 2,19; faixas de 1, 10 e 50 unidades (2,19, 1,99 e 1,79)

class PrecoDeVendaNasTeclas : public TelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVender();
        p.mensagens.limpa();
    }
    QString dataSql(int dias) const
    {
        return QLatin1Char('\'') + p.relogio.hoje().addDays(dias).toString("yyyy-MM-dd") +
               QLatin1Char('\'');
    }
    QString itemDaVenda(const char* coluna, int numero)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio_item where id_nf_comercio = "
                                    "%2 and no_item = %3")
                         .arg(QLatin1String(coluna))
                         .arg(principal->estado.idNFComercio)
                         .arg(numero));
    }
};

} // namespace

// A promoção vale do primeiro ao último dia do período pelo dia do relógio (um limite vazio é
// aberto) e ganha do tipo de preço da natureza; fora dela, o tipo de preço dá o valor.
TEST_F(PrecoDeVendaNasTeclas, PromocaoDoDiaETipoDePreco)
{
    struct Caso {
        const char* oQue;
        int natureza; // 1: venda (tipo 6); 6: faixas por quantidade (tipo 8); 7: tipo 7
        int produto;
        const char* promocao; // valor, início e fim, como o SQL os grava
        const char* inicio;
        const char* fim;
        double quantidade;
        double preco;
        bool promocional;
    } casos[] = {
        {"promoção vigente", 1, Biscoito, "2.99", "-3", "10", 1, 2.99, true},
        {"termina hoje", 1, Biscoito, "2.99", "-3", "0", 1, 2.99, true},
        {"começa hoje", 1, Biscoito, "2.99", "0", "10", 1, 2.99, true},
        {"terminou ontem", 1, Biscoito, "2.99", "-3", "-1", 1, 3.49, false},
        {"começa amanhã", 1, Biscoito, "2.99", "1", "10", 1, 3.49, false},
        {"só com início", 1, Biscoito, "2.99", "-3", nullptr, 1, 2.99, true},
        {"sem datas", 1, Biscoito, "2.99", nullptr, nullptr, 1, 2.99, true},
        {"promoção zero", 1, Biscoito, "0", "-3", "10", 1, 3.49, false},
        {"faixa de 10", 6, Sabonete, "0", nullptr, nullptr, 12, 1.99, false},
        {"abaixo de toda faixa", 6, Sabonete, "0", nullptr, nullptr, 0.5, 0, false},
        {"promoção nas faixas", 6, Sabonete, "1.50", "-1", "1", 12, 1.50, true},
        {"tipo 7 sem promoção", 7, Biscoito, "0", nullptr, nullptr, 1, 0, false},
    };
    for (const Caso& c : casos) {
        auto data = [this](const char* dias) {
            return dias ? dataSql(QString::fromLatin1(dias).toInt()) : QStringLiteral("null");
        };
        executa(QStringLiteral("update cad_produto set vl_promocao = %1, dt_ini_promocao = %2, "
                               "dt_fim_promocao = %3 where id_produto = %4")
                    .arg(QLatin1String(c.promocao), data(c.inicio), data(c.fim))
                    .arg(c.produto));
        const PrecoDeVenda preco =
            PrecoDoProduto(*dm, c.natureza, c.produto, c.quantidade, p.relogio.hoje());
        EXPECT_EQ(preco.valor, Currency::fromDouble(c.preco)) << c.oQue;
        EXPECT_EQ(preco.promocional, c.promocional) << c.oQue;
    }
}

// O biscoito em promoção lido pelo código com Enter vai ao banco, à tela e ao total por 2,99; o
// F2 mostra 2,99; a confirmação do item (o Enter na pesquisa) também cobra 2,99.
TEST_F(PrecoDeVendaNasTeclas, CodigoF2EConfirmacaoCobramAPromocao)
{
    QTest::keyClicks(principal->meCodigo, CodigoDeBarrasDemo(Biscoito));
    QTest::keyClick(principal->meCodigo, Qt::Key_Return);
    ASSERT_TRUE(p.mensagens.registros().empty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(itemDaVenda("vl_unitario", 1), "2,99");
    EXPECT_EQ(itemDaVenda("vl_total", 1), "2,99");
    EXPECT_EQ(itemDaVenda("vl_unit_tabela", 1), "3,49"); // o preço de tabela fica registrado
    EXPECT_EQ(principal->mmBobina->toPlainText().split('\n').last(),
              "         1,000 X            2,99           2,99");
    EXPECT_EQ(principal->lbTotal2->text(), "2,99");

    DriverModal driver;
    QString valorNoF2;
    driver.depois([&](QWidget* janela) {
        auto* consulta = qobject_cast<TfrmConsultaPreco*>(janela);
        ASSERT_NE(consulta, nullptr);
        QTest::keyClicks(consulta->meCodigo, CodigoDeBarrasDemo(Biscoito));
        QTest::keyClick(consulta->meCodigo, Qt::Key_Return);
        valorNoF2 = consulta->lbValor->text();
        QTest::keyClick(consulta->meCodigo, Qt::Key_Escape);
    });
    solta(Qt::Key_F2);
    EXPECT_EQ(driver.atendidas(), 1);
    EXPECT_EQ(valorNoF2, "2,99");

    principal->setEnabled(false);
    auto* confirma = new TfrmConfirmaOperacao(principal->servicos(), *principal);
    confirma->iidProduto = Biscoito;
    confirma->show();
    EXPECT_EQ(confirma->cePrecoTabela->text(), "2,99");
    QTest::keyClick(confirma, Qt::Key_Return);
    EXPECT_TRUE(principal->isEnabled());
    EXPECT_EQ(itemDaVenda("vl_unitario", 2), "2,99");
    EXPECT_EQ(principal->lbTotal2->text(), "5,98");
    EXPECT_TRUE(p.mensagens.registros().empty()) << p.mensagens.textos().join('|').toStdString();
}

// Vencida a promoção (ontem), as três teclas voltam juntas ao preço de tabela.
TEST_F(PrecoDeVendaNasTeclas, PromocaoVencidaVoltaAoPrecoEmTodasAsTeclas)
{
    executa(QStringLiteral("update cad_produto set dt_fim_promocao = %1 where id_produto = %2")
                .arg(dataSql(-1))
                .arg(Biscoito));
    digita(CodigoDeBarrasDemo(Biscoito));
    EXPECT_EQ(itemDaVenda("vl_unitario", 1), "3,49");
    TfrmConsultaPreco consulta(principal->servicos(), *principal);
    consulta.meCodigo->setText(CodigoDeBarrasDemo(Biscoito));
    QTest::keyClick(&consulta, Qt::Key_Return);
    EXPECT_EQ(consulta.lbValor->text(), "3,49");
    auto* confirma = new TfrmConfirmaOperacao(principal->servicos(), *principal);
    confirma->iidProduto = Biscoito;
    confirma->show();
    EXPECT_EQ(confirma->cePrecoTabela->text(), "3,49");
    EXPECT_TRUE(confirma->lblPreco->isHidden());
    confirma->close();
}
