// O comportamento fiscal da impressora emulada, direto no motor.
#include "Impressao.h"
#include "Motor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ecf;

namespace
{

// Fixture around an emulated printer whose state files live in a temporary folder. SetUp programs
// three rates in a fixed order and fixes the clock at 10:00, so the printed date and time are
// known in every test.
class Impressora : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ASSERT stops the set-up if a rate is refused, since every test relies on these three
        // rates.
        ASSERT_EQ(m.programaAliquota("18,00", 0), Feito);
        ASSERT_EQ(m.programaAliquota("12,00", 0), Feito);
        ASSERT_EQ(m.programaAliquota("05,00", 1), Feito); // ISS
        m.ajustaRelogio(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    }
    // Sells one item whose description is built from its code, with the decimal-places argument
    // fixed at 2, an integer quantity and no discount by default. It returns the motor's status
    // code.
    int vende(const char* codigo, const char* aliquota, const char* qt, const char* unitario,
              const char* tipoQt = "I", const char* desconto = "0")
    {
        return m.vendeItem(codigo, "PRODUTO " + QString(codigo), aliquota, tipoQt, qt, 2, unitario,
                           "$", desconto);
    }

    // pasta must stay declared before m: members are built in declaration order, and m takes its
    // path.
    QTemporaryDir pasta;
    Motor m{pasta.path()};
};

} // namespace

TEST_F(Impressora, CupomDeTresItensDaOsTotaisCooEGrandeTotal)
{
    EXPECT_EQ(m.abreCupom("52998224725"), Feito);
    EXPECT_EQ(vende("7891234000019", "1800", "2", "1890"), Feito);              // 37,80 em T01
    EXPECT_EQ(vende("7891234000064", "II", "3", "499"), Feito);                 // 14,97 isento
    EXPECT_EQ(vende("7891234000095", "02", "1,5", "1000", "F", "0,50"), Feito); // 15,00 - 0,50
    // A payment of 70,00 against a net total of 66,00. The items come to 37,80 + 14,97 + 15,00 =
    // 67,77, less the 0,50 item discount and the 1,27 subtotal discount.
    EXPECT_EQ(m.fechaCupom("Dinheiro", "D", "$", "127", "7000", ""), Feito);    // desconto 1,27
    const Estado e = m.estado();
    EXPECT_EQ(e.coo, 1);
    EXPECT_FALSE(e.cupom.has_value());
    // Gross sales and the grand total both stay at 6777, before discounts. The 177 in discounts
    // shows only in descontosDia and in the net rate totals.
    EXPECT_EQ(e.vendaBrutaDia, 3780 + 1497 + 1500);
    EXPECT_EQ(e.descontosDia, 50 + 127);
    EXPECT_EQ(e.grandeTotal, 6777);
    // totalizadores líquidos: o desconto do subtotal rateado, somando a venda líquida
    EXPECT_EQ(e.aliquotas[0].total + e.aliquotas[1].total + e.totalI, 6777 - 177);
    EXPECT_EQ(e.dia, QDate(2026, 12, 12));
    QString coo;
    EXPECT_EQ(m.numeroCupom(coo), Feito);
    EXPECT_EQ(coo, "000001");
    const QString bobina = m.bobina();
    EXPECT_TRUE(bobina.contains("COO:000001"));
    EXPECT_TRUE(bobina.contains("CPF/CNPJ CONSUMIDOR: 52998224725"));
    // Both lines come to 48 characters, so the total and the change end on the same column.
    EXPECT_TRUE(bobina.contains(QString("TOTAL R$").leftJustified(43) + "66,00"));
    EXPECT_TRUE(bobina.contains(QString("TROCO R$").leftJustified(44) + "4,00"));
    // No printed line may exceed the paper width given by Impressao::Colunas.
    for (const QString& linha : bobina.split('\n'))
        EXPECT_LE(linha.size(), Impressao::Colunas) << linha.toStdString();
}

// Selling with no receipt open is expected to open one implicitly, with the lowest fiscal flag bit
// set and COO 1.
TEST_F(Impressora, VenderSemAbrirAbreOCupom)
{
    EXPECT_EQ(vende("1", "01", "1", "100"), Feito);
    int flags = 0;
    EXPECT_EQ(m.flagsFiscais(flags), Feito);
    EXPECT_EQ(flags & 1, 1);
    EXPECT_EQ(m.estado().cupom->coo, 1);
}

TEST_F(Impressora, ArgumentosInvalidosSaoRecusadosComOsCodigos)
{
    // Each case sets the item arguments and the status code expected back. casas 4 is among the
    // refused values, and a discount of 100 on one unit of 100 equals the whole item.
    struct Caso {
        const char *aliquota, *tipoQt, *qt, *unitario, *desconto;
        int casas;
        int codigo;
    } casos[] = {
        {"1800", "I", "0", "100", "0", 2, ParametroInvalido},
        {"1800", "I", "1,5", "100", "0", 2, ParametroInvalido}, // fração com tipo inteiro
        {"1800", "F", "abc", "100", "0", 2, ParametroInvalido},
        {"1800", "I", "1", "-100", "0", 2, ParametroInvalido}, // preço negativo
        {"1800", "I", "1", "0", "0", 2, ParametroInvalido},
        {"1800", "I", "1", "100", "0", 4, ParametroInvalido},
        {"1800", "I", "1", "100", "100", 2, ParametroInvalido}, // desconto do tamanho do item
        {"0700", "I", "1", "100", "0", 2, AliquotaNaoProgramada},
        {"18", "I", "1", "100", "0", 2, AliquotaNaoProgramada}, // índice 18 não existe
        {"SS", "I", "1", "100", "0", 2, AliquotaNaoProgramada},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(
            m.vendeItem("1", "X", c.aliquota, c.tipoQt, c.qt, c.casas, c.unitario, "$", c.desconto),
            c.codigo)
            << c.aliquota << " " << c.qt << " " << c.unitario;
    // All ten cases are refused, so no receipt may be left open.
    EXPECT_FALSE(m.estado().cupom.has_value());                 // nenhum aceito em silêncio
    // Programming a rate that already exists is refused and reports st2 ComandoNaoExecutado. Every
    // accepted rate in SetUp has two digits on each side of the comma, and "1,8" does not.
    EXPECT_EQ(m.programaAliquota("18,00", 0), EstadoDiferente); // repetida
    EXPECT_EQ(m.estado().st2, st2::ComandoNaoExecutado);
    EXPECT_EQ(m.programaAliquota("1,8", 0), ParametroInvalido);
}

TEST_F(Impressora, CancelamentoDoCupomAbertoEDoUltimo)
{
    // Cancelling the open receipt moves its 10,00 into the day's cancellations and takes it out of
    // the rate total.
    vende("1", "01", "1", "1000");
    EXPECT_EQ(m.cancelaCupom(), Feito);
    Estado e = m.estado();
    EXPECT_FALSE(e.cupom.has_value());
    EXPECT_EQ(e.cancelamentosDia, 1000);
    EXPECT_EQ(e.aliquotas[0].total, 0);

    vende("2", "01", "2", "1000");
    EXPECT_EQ(m.fechaCupom("Dinheiro", "D", "$", "0", "2000", ""), Feito);
    EXPECT_EQ(m.estado().aliquotas[0].total, 2000);
    // Once closed, the receipt is cancelled by a document of its own. COO 2 was the sale and COO 3
    // is the cancellation, and cancellations add up to 1000 + 2000 = 3000.
    EXPECT_EQ(m.cancelaCupom(), Feito); // o último cupom: documento próprio
    e = m.estado();
    EXPECT_EQ(e.coo, 3);
    EXPECT_EQ(e.aliquotas[0].total, 0);
    EXPECT_EQ(e.cancelamentosDia, 3000);
    EXPECT_TRUE(m.bobina().contains("CUPOM FISCAL CANCELADO"));
    // nada mais a cancelar
    EXPECT_EQ(m.cancelaCupom(), EstadoDiferente);
    EXPECT_EQ(m.estado().st2, st2::CancelamentoNaoPermitido);
}

TEST_F(Impressora, ReducaoZFechaODiaEContaOCrz)
{
    // The Z is refused while a receipt is open. After the receipt is closed and an X reading is
    // taken, the documents run COO 1, 2 and 3 for the sale, the X and the Z.
    vende("1", "01", "1", "1000");
    EXPECT_EQ(m.reducaoZ("", ""), EstadoDiferente); // cupom aberto
    EXPECT_EQ(m.estado().st1, st1::CupomAberto);
    EXPECT_EQ(m.fechaCupom("Dinheiro", "D", "$", "0", "1000", ""), Feito);
    EXPECT_EQ(m.leituraX(), Feito);
    EXPECT_EQ(m.reducaoZ("", ""), Feito);
    const Estado e = m.estado();
    EXPECT_EQ(e.crz, 1);
    EXPECT_EQ(e.coo, 3);
    // The Z clears the day and its totals, while the grand total keeps what was sold.
    EXPECT_FALSE(e.dia.has_value());
    EXPECT_EQ(e.vendaBrutaDia, 0);
    EXPECT_EQ(e.aliquotas[0].total, 0);
    ASSERT_TRUE(e.ultimaReducao.has_value());
    EXPECT_EQ(e.ultimaReducao->cooInicial, 1);
    EXPECT_EQ(e.ultimaReducao->cooFinal, 3);
    EXPECT_EQ(e.ultimaReducao->vendaBruta, 1000);
    EXPECT_EQ(e.ultimaReducao->aliquotas[0].total, 1000);
    EXPECT_EQ(e.grandeTotal, 1000);
    // depois da Z, o dia não aceita mais documentos
    EXPECT_EQ(vende("2", "01", "1", "100"), EstadoDiferente);
    // Moving the clock to the next morning starts a new day, whose first document takes COO 4.
    m.ajustaRelogio(QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
    EXPECT_EQ(vende("2", "01", "1", "100"), Feito);
    EXPECT_EQ(m.estado().cooInicialDia, 4);
}

TEST_F(Impressora, DocumentoDepoisDaMeiaNoiteEsperaAReducaoZ)
{
    vende("1", "01", "1", "1000");
    m.fechaCupom("Dinheiro", "D", "$", "0", "1000", "");
    // Just after midnight without a Z, receipts and readings are refused. The Z is still accepted
    // and is filed under the previous day.
    m.ajustaRelogio(QDateTime(QDate(2026, 12, 13), QTime(0, 5)));
    EXPECT_EQ(m.abreCupom(""), EstadoDiferente);
    EXPECT_EQ(m.leituraX(), EstadoDiferente);
    EXPECT_EQ(m.reducaoZ("", ""), Feito);
    EXPECT_EQ(m.estado().ultimaReducao->dia, QDate(2026, 12, 12));
    EXPECT_EQ(m.abreCupom(""), Feito);
}

TEST_F(Impressora, PersisteEntreReinicioComCupomAberto)
{
    vende("1", "01", "1", "1000");
    // A second motor on the same folder rebuilds the state saved by the first, including the open
    // receipt and the three rates.
    Motor outra(pasta.path()); // o programa caiu e voltou
    int flags = 0;
    EXPECT_EQ(outra.flagsFiscais(flags), Feito);
    EXPECT_EQ(flags & 1, 1);
    EXPECT_EQ(outra.vendeItem("2", "OUTRO", "01", "I", "1", 2, "500", "$", "0"), Feito);
    EXPECT_EQ(outra.estado().cupom->itens.size(), 2u);
    EXPECT_EQ(outra.estado().aliquotas.size(), 3u);
}

TEST_F(Impressora, FalhasInjetadas)
{
    Falhas f;
    // chamadas counts failures of the named function only. The first two VendeItem calls return
    // the injected -1, and the third succeeds.
    f.chamadas = 2;
    f.codigo = -1;
    f.funcao = "VendeItem";
    m.defineFalhas(f);
    QString coo;
    EXPECT_EQ(m.numeroCupom(coo), Feito); // outra função não consome
    EXPECT_EQ(vende("1", "01", "1", "100"), -1);
    EXPECT_EQ(vende("1", "01", "1", "100"), -1);
    EXPECT_EQ(vende("1", "01", "1", "100"), Feito);
    EXPECT_EQ(m.estado().cupom->itens.size(), 1u);

    f = Falhas();
    // Low paper still records the item, but the call returns EstadoDiferente and the status shows
    // st1 PoucoPapel with an ack value of 6.
    f.papel = "pouco";
    m.defineFalhas(f);
    EXPECT_EQ(vende("2", "01", "1", "100"), EstadoDiferente); // feito, com pouco papel
    EXPECT_EQ(m.estado().cupom->itens.size(), 2u);
    int ack = 0, s1 = 0, s2 = 0;
    EXPECT_EQ(m.verificaEstadoImpressora(ack, s1, s2), Feito);
    EXPECT_EQ(ack, 6);
    EXPECT_EQ(s1, st1::PoucoPapel);

    // Out of paper, the item is not recorded, and the status reports FimDePapel together with
    // ComandoNaoExecutado.
    f.papel = "fim";
    m.defineFalhas(f);
    EXPECT_EQ(vende("3", "01", "1", "100"), EstadoDiferente); // não feito
    EXPECT_EQ(m.estado().cupom->itens.size(), 2u);
    EXPECT_EQ(m.retornoImpressora(ack, s1, s2), Feito);
    EXPECT_EQ(s1, st1::FimDePapel);
    EXPECT_EQ(s2, st2::ComandoNaoExecutado);

    f = Falhas();
    // nak turns the ack value that is read back into 21.
    f.nak = true;
    m.defineFalhas(f);
    EXPECT_EQ(vende("4", "01", "1", "100"), EstadoDiferente);
    EXPECT_EQ(m.retornoImpressora(ack, s1, s2), Feito);
    EXPECT_EQ(ack, 21);

    f = Falhas();
    // A switched-off printer answers every call with ImpressoraDesligada until the failures are
    // reset.
    f.desligada = true;
    m.defineFalhas(f);
    EXPECT_EQ(m.numeroCupom(coo), ImpressoraDesligada);
    EXPECT_EQ(m.verificaEstadoImpressora(ack, s1, s2), ImpressoraDesligada);
    m.defineFalhas(Falhas());
    EXPECT_EQ(m.numeroCupom(coo), Feito);
}

TEST_F(Impressora, CupomDeixadoAbertoPelaFalha)
{
    Falhas f;
    // The cupomAberto failure reports an open receipt once and then clears itself.
    f.cupomAberto = true;
    m.defineFalhas(f);
    int flags = 0;
    EXPECT_EQ(m.flagsFiscais(flags), Feito);
    EXPECT_EQ(flags & 1, 1);
    EXPECT_FALSE(m.falhas().cupomAberto); // só uma vez
}

TEST_F(Impressora, AliquotasDataHoraEHorarioDeVerao)
{
    QString aliquotas, data, hora;
    EXPECT_EQ(m.retornoAliquotas(aliquotas), Feito);
    // The rates come back as four digits without the comma, in the order they were programmed. The
    // date comes as day, month and two-digit year.
    EXPECT_EQ(aliquotas, "1800,1200,0500");
    EXPECT_EQ(m.dataHoraImpressora(data, hora), Feito);
    EXPECT_EQ(data, "121226");
    EXPECT_EQ(hora.left(2), "10");
    // Programming summer time moves the reported hour forward by one and sets the flag bit valued
    // 8.
    EXPECT_EQ(m.programaHorarioVerao(), Feito);
    EXPECT_EQ(m.dataHoraImpressora(data, hora), Feito);
    EXPECT_EQ(hora.left(2), "11");
    int flags = 0;
    m.flagsFiscais(flags);
    EXPECT_EQ(flags & 8, 8);
}

TEST_F(Impressora, ArquivoCat52TemOsDocumentosDoDia)
{
    vende("1", "01", "1", "1000");
    m.fechaCupom("Dinheiro", "D", "$", "0", "1000", "");
    m.leituraX();
    // Only the file name of the given path is used, and the file is written in the motor's folder.
    // The records list the receipt as 000001 CF and the X reading as 000002 LX.
    EXPECT_EQ(m.geraRegistrosCAT52MFD("C:\\BEB12122026.rfd", "12/12/2026"), Feito);
    QFile f(QDir(pasta.path()).filePath("BEB12122026.rfd"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.startsWith("E01EMUL0910TARMELI"));
    EXPECT_TRUE(texto.contains("12/12/2026;10:00:"));
    EXPECT_TRUE(texto.contains(";000001;CF;1000;"));
    EXPECT_TRUE(texto.contains(";000002;LX;"));
    // A day that cannot exist in the date is refused as a parameter error.
    EXPECT_EQ(m.geraRegistrosCAT52MFD("C:\\BEB.rfd", "32/12/2026"), ParametroInvalido);
}
