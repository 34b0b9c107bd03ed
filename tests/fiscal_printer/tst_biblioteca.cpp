// A biblioteca do fabricante emulada, pelo carregamento em tempo de execução do caixa.
#include "ConversaoBr.h"
#include "Impressora.h"
#include "RegistrosTipo60.h"

#include <QFile>
#include <gtest/gtest.h>

using teste::ImpressoraEmulada;

// Each library call returns 1 on success. The checks after the coupon read the printer's counters,
// identity, date, rates and status back through the same library.
TEST(BibliotecaBematech, CupomCompletoPelaBiblioteca)
{
    ImpressoraEmulada imp;
    BibliotecaBematech& b = *imp.biblioteca;
    EXPECT_EQ(b.AbrePortaSerial(), 1);
    EXPECT_EQ(b.AbreCupom("52998224725"), 1);
    // Quantity and price are text with two decimals, so "2" × "1890" gives 37,80 under "1800", the
    // 18 % rate that ImpressoraEmulada programmed first. The milk adds 4,99 as "II".
    EXPECT_EQ(b.VendeItem("7891234000019", "CAFÉ TRADICIONAL 500G", "1800", "I", "2", 2, "1890",
                          "$", "0,00"),
              1);
    EXPECT_EQ(
        b.VendeItem("7891234000064", "LEITE INTEGRAL 1L", "II", "I", "1", 2, "499", "$", "0,00"),
        1);
    EXPECT_EQ(b.FechaCupom("Dinheiro", "D", "$", "0", "5000", "OBRIGADO PELA PREFERÊNCIA"), 1);
    QString coo, serie, loja, caixa, data, hora, aliquotas;
    // The COO is six digits with leading zeros. Each test gets a new emulator folder, so this
    // coupon is always document 1.
    EXPECT_EQ(b.NumeroCupom(coo), 1);
    EXPECT_EQ(coo, "000001");
    EXPECT_EQ(b.NumeroSerie(serie), 1);
    EXPECT_EQ(serie, "EMUL0910TARMELI");
    EXPECT_EQ(b.NumeroLoja(loja), 1);
    EXPECT_EQ(loja, "0001");
    EXPECT_EQ(b.NumeroCaixa(caixa), 1);
    EXPECT_EQ(b.DataHoraImpressora(data, hora), 1);
    // The date comes back as ddMMyy and matches the test's today because the ImpressoraEmulada
    // constructor set the emulator clock to Agora().
    EXPECT_EQ(data, teste::Hoje().toString("ddMMyy"));
    EXPECT_EQ(b.RetornoAliquotas(aliquotas), 1);
    // Rates come back as four digits each, comma separated, in the order the constructor
    // programmed them.
    EXPECT_EQ(aliquotas, "1800,1200");
    int flags = -1, ack = 0, st1 = -1, st2 = -1;
    // Bit 0 of the flags is clear once FechaCupom has run. The protocol tests show it set while a
    // coupon is open.
    EXPECT_EQ(b.FlagsFiscais(flags), 1);
    EXPECT_EQ(flags & 1, 0);
    EXPECT_EQ(b.RetornoImpressora(ack, st1, st2), 1);
    // 6 is the ACK byte, and zero status bytes carry no error bits.
    EXPECT_EQ(ack, 6);
    EXPECT_EQ(st1, 0);
    EXPECT_EQ(st2, 0);
    const QString bobina = imp.motor->bobina();
    EXPECT_TRUE(bobina.contains("CAFÉ TRADICIONAL 500G")); // Windows-1252 na fronteira
    EXPECT_TRUE(bobina.contains("OBRIGADO PELA PREFERÊNCIA"));
    EXPECT_TRUE(bobina.contains("COO:000001"));
    EXPECT_EQ(b.FechaPortaSerial(), 1);
}

TEST(BibliotecaBematech, RegistrosTipo60VoltamPeloLeitor)
{
    ImpressoraEmulada imp;
    BibliotecaBematech& b = *imp.biblioteca;
    b.VendeItem("1", "ITEM 18", "01", "I", "3", 2, "1000", "$", "0");
    b.VendeItem("2", "ITEM ST", "FF", "I", "1", 2, "550", "$", "0");
    b.FechaCupom("Dinheiro", "D", "$", "0", "3550", "");
    // The item at "02" is cancelled with its coupon, so 1200 gets no analytic line. Its 2,00 still
    // counts in the gross: 30,00 + 5,50 + 2,00 = 37,50.
    b.VendeItem("3", "ITEM CANCELADO", "02", "I", "1", 2, "200", "$", "0");
    b.CancelaCupom();
    EXPECT_EQ(b.ReducaoZ("", ""), 1);
    EXPECT_EQ(b.RegistrosTipo60(), 1);
    // RegistrosTipo60 writes its output to a file rather than returning it, so the test reads that
    // file back as Latin-1.
    QFile f(imp.motor->caminhoRetornoTipo60());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(f.readAll());
    const auto registros = LeRegistrosTipo60(texto);
    // The first record is the master (M); at least two analytic (A) records follow it.
    ASSERT_GE(registros.size(), 3u);
    const RegistroTipo60& m = registros[0];
    EXPECT_EQ(m.tipo, 'M');
    EXPECT_EQ(m.data, teste::Hoje());
    EXPECT_EQ(m.serie, "EMUL0910TARMELI");
    EXPECT_EQ(m.ordemEcf, 1);
    EXPECT_EQ(m.modelo, "2D");
    EXPECT_EQ(m.cooInicial, 1);
    EXPECT_EQ(m.cooFinal, 3);
    EXPECT_EQ(m.crz, 1);
    EXPECT_EQ(m.cro, 1);
    EXPECT_EQ(m.vendaBruta, Currency::fromDouble(37.50));
    EXPECT_EQ(m.grandeTotal, Currency::fromDouble(37.50));
    std::map<QString, Currency> analiticos;
    for (const auto& r : registros)
        if (r.tipo == 'A')
            analiticos[r.situacao] = r.valor;
    EXPECT_EQ(analiticos["1800"], Currency::fromDouble(30.00));
    EXPECT_EQ(analiticos["F"], Currency::fromDouble(5.50));
    EXPECT_EQ(analiticos["CANC"], Currency::fromDouble(2.00));
    // count is used here because operator[] would insert a zero entry for the missing key.
    EXPECT_EQ(analiticos.count("1200"), 0u);
    // leiaute por posição: a linha mestre tem 89 colunas, a analítica 47
    EXPECT_EQ(texto.split("\r\n").first().size(), 89);
    EXPECT_EQ(texto.split("\r\n")[1].size(), 47);
}

TEST(BibliotecaBematech, LeitorIgnoraOutrosRegistrosEFalhaEmNumeroRuim)
{
    // Only M and A records are kept. Other record types and blank lines are skipped, so this text
    // yields nothing.
    EXPECT_TRUE(LeRegistrosTipo60("60R20261212XYZ\r\n\r\n").empty());
    // A bad field does not skip the line: the reader throws ErroConversao and the whole read
    // fails.
    EXPECT_THROW(LeRegistrosTipo60("60A20261312EMUL0910TARMELI     1800000000001000\r\n"),
                 ErroConversao); // mês 13
}

TEST(BibliotecaBematech, CaminhoErradoOuFuncaoFaltandoDaErroDeCarga)
{
    // Loading fails at construction with ErroCarga, both for a missing file and for a library that
    // lacks the functions the class resolves.
    EXPECT_THROW(BibliotecaBematech("/nao/existe/libbemafi.so"), BibliotecaBematech::ErroCarga);
    EXPECT_THROW(BibliotecaBematech(QStringLiteral(PDV_BIBLIOTECA_SEM_FUNCOES)),
                 BibliotecaBematech::ErroCarga);
}
