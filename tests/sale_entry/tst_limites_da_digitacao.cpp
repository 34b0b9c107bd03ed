// Os limites do que o operador digita: a caixa da quantidade (F4) recusa um código de barras e
// o que passa do máximo da loja, ficando aberta com o texto selecionado; os valores em dinheiro
// acima do que as colunas e o recibo guardam são recusados antes de qualquer gravação ou cupom.
#include "ArquivoIni.h"
#include "Caminhos.h"
#include "ComboPesquisa.h"
#include "DadosDemo.h"
#include "DriverModal.h"
#include "LimitesDaDigitacao.h"
#include "TelaPrincipalTeste.h"
#include "UnConsultaPreco.h"
#include "UnFecharVenda.h"
#include "UnFormasPagamento.h"
#include "UnQuantidade.h"

#include <QLabel>
#include <QLineEdit>

using teste::TelaPrincipalTeste;

namespace
{

class LimitesDaDigitacao : public TelaPrincipalTeste
{
protected:
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVenderNoCupom();
    }
    void TearDown() override
    {
        // The closing dialog was built on principal's services and on principal itself, so it is
        // released before the base TearDown runs.
        fechamento.reset();
        TelaPrincipalTeste::TearDown();
    }
    void quantidadeMaximaNoIni(int maxima)
    {
        // This writes Configuracoes/QuantidadeMaxima into the local INI beside the executable. The
        // value persists into later cases of the same test.
        ArquivoIni(NomeIniLocal(p.caminhoExecutavel()))
            .writeInteger(QStringLiteral("Configuracoes"), QStringLiteral("QuantidadeMaxima"),
                          maxima);
    }
    QString daOperacao(int id, const char* coluna)
    {
        // `coluna` goes into the SQL unquoted, so it must be a plain column name. The result comes
        // back as text, for example "1" for id_st_nf.
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }

    std::unique_ptr<TfrmFecharVenda> fechamento;
};

// `recusa` holds "kind/limit". The prefix picks the message (barras or acima), and the part after
// the slash fills its %1. For example, "acima/50" expects "Quantidade acima do máximo permitido
// (50).".
struct QuantidadeDigitada {
    int maximaNoIni; // 0: sem a chave, o padrão
    const char* texto;
    const char* recusa; // vazio: aceita
};

} // namespace

// Each case is one F4 entry: the driver's action runs on the quantity dialog that
// `solta(Qt::Key_F4)` opens, types the text, and presses Enter. A refused case also checks that
// the dialog stayed open, then leaves it with Esc so that `solta` can return.
TEST_F(LimitesDaDigitacao, CaixaDaQuantidadeRecusaCodigoDeBarrasEOQuePassaDoMaximo)
{
    const QString barras = QString::fromUtf8(
        "Isto é um código de barras, não uma quantidade. Digite a quantidade (até %1) e passe o "
        "produto depois.");
    const QString acima = QString::fromUtf8("Quantidade acima do máximo permitido (%1).");
    // Order matters because INI writes persist. The 0 rows run on the default 9.999. Then 50 is
    // written. Then -3 falls back to the default. Last, 5000000 is capped at 999.999.
    const QuantidadeDigitada casos[] = {
        {0, "7891234000019", "barras/9.999"}, // EAN-13 lido com a caixa aberta
        {0, "78912345", "barras/9.999"},      // EAN-8
        {0, "10000", "acima/9.999"},
        {0, "-10000", "acima/9.999"},
        {0, "9999", ""},
        {50, "51", "acima/50"},
        {50, "50", ""},
        {-3, "9999", ""},                      // 0 ou menos volta ao padrão
        {5000000, "1000000", "acima/999.999"}, // nunca além do que a coluna guarda
    };
    for (const QuantidadeDigitada& c : casos) {
        SCOPED_TRACE(c.texto);
        if (c.maximaNoIni != 0)
            quantidadeMaximaNoIni(c.maximaNoIni);
        p.mensagens.limpa();
        // Quantity is reset in both the state and the label, so a refusal can be checked as
        // leaving 1 in both.
        principal->estado.dQuantidade = 1;
        principal->lbQuantidade->setText("1");
        const QString recusa = QString::fromLatin1(c.recusa);
        DriverModal driver;
        driver.depois([&](QWidget* janela) {
            auto* t = qobject_cast<TfrmQuantidade*>(janela);
            ASSERT_NE(t, nullptr);
            t->ceQuantidade->clear();
            QTest::keyClicks(t->ceQuantidade, QString::fromLatin1(c.texto));
            // The field must take every character, so any refusal comes from the check on Enter
            // and not from an input mask.
            ASSERT_EQ(t->ceQuantidade->text(), QString::fromLatin1(c.texto)); // nada cortado
            QTest::keyClick(t->ceQuantidade, Qt::Key_Return);
            if (recusa.isEmpty())
                return;
            // a caixa fica, com o recusado selecionado: o número seguinte o substitui
            EXPECT_TRUE(t->isVisible());
            EXPECT_EQ(t->ceQuantidade->selectedText(), QString::fromLatin1(c.texto));
            QTest::keyClick(t->ceQuantidade, Qt::Key_Escape);
        });
        solta(Qt::Key_F4);
        if (recusa.isEmpty()) {
            EXPECT_TRUE(p.mensagens.textos().isEmpty())
                << p.mensagens.textos().join('|').toStdString();
            EXPECT_EQ(principal->estado.dQuantidade, QString::fromLatin1(c.texto).toDouble());
            continue;
        }
        // `section(u'/', 1)` keeps what follows the slash: "barras/9.999" gives "9.999".
        const QString limite = recusa.section(u'/', 1);
        EXPECT_EQ(p.mensagens.textos(),
                  QStringList{(recusa.startsWith(u"barras") ? barras : acima).arg(limite)});
        EXPECT_EQ(principal->estado.dQuantidade, 1);
        EXPECT_EQ(principal->lbQuantidade->text(), "1");
    }
}

TEST_F(LimitesDaDigitacao, ValorDigitadoCabeAteOQueOReciboImprimeInteiro)
{
    // Each pair is the typed text and whether `ValorDigitadoCabe` accepts it. Up to 999.999.999,99
    // passes, with or without grouping dots or a leading zero. A third decimal or a larger
    // magnitude fails. Empty and non-numeric text also pass this check.
    const std::pair<const char*, bool> casos[] = {
        {"999.999.999,99", true},
        {"999999999,99", true},
        {"0999999999,99", true},
        {"1.000.000.000,00", false},
        {"999999999,999", false},
        {"99999999999999", false},
        {"999999999999999999", false},
        {"-1.000.000.000", false},
        {"", true},
        {"abc", true},
        {"0,01", true},
    };
    for (const auto& [texto, cabe] : casos)
        EXPECT_EQ(ValorDigitadoCabe(QString::fromLatin1(texto)), cabe) << texto;
    EXPECT_EQ(ValorAcimaDoMaximo(QStringLiteral("Valor Pago")),
              QString::fromUtf8("O valor de Valor Pago passa do máximo aceito (999.999.999,99)."));
}

TEST_F(LimitesDaDigitacao, ValorPagoAcimaDoMaximoNaoGravaNemImprime)
{
    digita(CodigoDeBarrasDemo(1));
    const int id = principal->estado.idNFComercio;
    p.mensagens.limpa();
    const QString papel = p.bobinaDaImpressora();
    fechamento = std::make_unique<TfrmFecharVenda>(principal->servicos(), *principal);
    TfrmFecharVenda& t = *fechamento;
    // The dialog is driven by hand: the price is set, and its show and activate handlers are
    // called before `show()`.
    t.definePreco(Currency::fromDouble(18.90));
    t.FormShow();
    t.FormActivate();
    t.show();
    ASSERT_TRUE(t.ceValorPago->isVisibleTo(&t)); // o caixa recebe no fechamento
    QTest::keyClicks(t.ceValorPago, "99999999999999");
    QTest::keyClick(&t, Qt::Key_F11);
    EXPECT_EQ(p.mensagens.textos(), QStringList{ValorAcimaDoMaximo(QStringLiteral("Valor Pago"))});
    EXPECT_TRUE(t.isVisible());
    // The refused text stays selected, so the next typing replaces it.
    EXPECT_EQ(t.ceValorPago->selectedText(), "99999999999999");
    // id_st_nf is still 1 and the paper is unchanged, so nothing was saved or printed.
    EXPECT_EQ(daOperacao(id, "id_st_nf"), "1");
    EXPECT_EQ(p.bobinaDaImpressora(), papel);

    // o valor que cabe fecha a venda, com o pago gravado como digitado
    p.mensagens.limpa();
    t.ceValorPago->setText("50,00");
    // Totals are recalculated after `setText`, because the programmatic change is not typed input.
    t.RecalculaTotais();
    QTest::keyClick(&t, Qt::Key_F11);
    EXPECT_EQ(t.result(), QDialog::Accepted) << p.mensagens.textos().join('|').toStdString();
    // The paid value is read back exactly as typed, "50".
    EXPECT_EQ(daOperacao(id, "vl_pago"), "50");
}

TEST_F(LimitesDaDigitacao, ValorRecebidoAcimaDoMaximoNaoViraZero)
{
    // With a total of 100, payment form 1, cheque fields and a date filled in, only the received
    // value can make validation fail.
    ValoresPagamento v;
    v.itValorTotal = Currency::fromInteiro(100);
    TfrmFormasPagamento d(principal->servicos(), v);
    d.FormShow();
    d.lkFormaPagto->defineChave(1);
    d.MostraCamposCheque(1);
    d.DateEdit1->setText("12/12/2026");
    d.CurrencyEdit1->setText("99999999999999");
    p.mensagens.limpa();
    // The oversized value is refused with the maximum-value message rather than being turned into
    // zero. The ceiling, 999.999.999,99, then validates.
    EXPECT_FALSE(d.ValidaPagamento());
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{ValorAcimaDoMaximo(QStringLiteral("Valor Recebto"))});
    d.CurrencyEdit1->setText("999.999.999,99");
    p.mensagens.limpa();
    EXPECT_TRUE(d.ValidaPagamento()) << p.mensagens.textos().join('|').toStdString();
}

TEST_F(LimitesDaDigitacao, ConsultaDePrecoCodigoRecusadoSaiSelecionado)
{
    TfrmConsultaPreco consulta(principal->servicos(), *principal);
    consulta.show();
    // "1789123" is not registered. It must come back selected, so the following scan replaces it
    // instead of being appended to it.
    QTest::keyClicks(consulta.meCodigo, "1789123");
    QTest::keyClick(consulta.meCodigo, Qt::Key_Return);
    EXPECT_EQ(p.mensagens.textos(), QStringList{QString::fromUtf8("Produto não cadastrado !")});
    EXPECT_EQ(consulta.meCodigo->selectedText(), "1789123");
    // a leitura seguinte substitui o código recusado, sem se juntar a ele
    QTest::keyClicks(consulta.meCodigo, CodigoDeBarrasDemo(1));
    EXPECT_EQ(consulta.meCodigo->text(), CodigoDeBarrasDemo(1));
    QTest::keyClick(consulta.meCodigo, Qt::Key_Return);
    EXPECT_EQ(consulta.lbDescricao->text(), "CAFE TRADICIONAL 500G");
}
