/*
 * Tests FormatFloat masks with Brazilian separators. In the mask a comma marks thousands grouping
 * and a point marks the decimal, but the output uses a point for thousands and a comma for
 * decimals. Zeros force a digit, # is an optional digit, and literal and quoted text pass through.
 * Up to three sections separate positive, negative and zero. Doubles are cut to 15 significant
 * digits and then rounded half away from zero; Currency values round from their exact scaled
 * value.
 */
#include "FormatFloat.h"

#include <gtest/gtest.h>

TEST(FormatFloat, MascarasDoProgramaComSeparadoresBrasileiros)
{
    struct Caso {
        const char* mascara;
        double valor;
        const char* esperado;
    } casos[] = {
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 0.5, "0,50"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"###,##0.00", 999999.999, "1.000.000,00"},
        {"00.00", 7, "07,00"},
        {"00.00", 17, "17,00"},
        {"00.00", 123.456, "123,46"},
        {"000", 5, "005"},
        {"000", 1234, "1234"},
        {"000,000", 1234, "001.234"},
        {"###,##0", 1234567, "1.234.567"},
        {"###,##0", 0, "0"},
        {"#0.00 %", 12.5, "12,50 %"},
        {"#,##0.000", 1.5, "1,500"},
        {"0.##", 5, "5"},
        {"0.##", 5.1, "5,1"},
        {"#", 0, ""},
        {"R$ #,##0.00", 12.3, "R$ 12,30"},
        {"\"Total: \"0.00", 3, "Total: 3,00"},
    };
    // 999999.999 rounds to 1.000.000,00 and gains a group, integer digits beyond the mask are
    // still printed (000 with 1234), and a lone # with zero prints nothing.
    for (const Caso& c : casos)
        EXPECT_EQ(FormatFloat(c.mascara, c.valor), c.esperado) << c.mascara << " " << c.valor;
}

TEST(FormatFloat, ArredondaMetadeParaLongeDoZeroDepoisDe15Digitos)
{
    // 1,005 em binário é 1,00499999...; com 15 dígitos significativos vira 1,005 e sobe
    EXPECT_EQ(FormatFloat("0.00", 1.005), "1,01");
    EXPECT_EQ(FormatFloat("0.00", 2.675), "2,68");
    EXPECT_EQ(FormatFloat("0.00", -2.675), "-2,68");
    EXPECT_EQ(FormatFloat("0.00", 0.125), "0,13");
    // 0.5 is an exact tie and goes away from zero to 1, and 0.1 + 0.2 cut to 15 digits is 0.3.
    EXPECT_EQ(FormatFloat("0", 0.5), "1");
    EXPECT_EQ(FormatFloat("0.00", 0.1 + 0.2), "0,30");
    // um valor negativo que arredonda para zero não leva sinal
    EXPECT_EQ(FormatFloat("0.00", -0.001), "0,00");
}

TEST(FormatFloat, CurrencyEntraExato)
{
    // 1,2345 is below the half and drops, while 1,2350 is an exact tie and goes up to 1,24.
    EXPECT_EQ(FormatFloat("#,##0.00", Currency::fromEscalado(12345)), "1,23"); // 1,2345
    EXPECT_EQ(FormatFloat("#,##0.00", Currency::fromEscalado(12350)), "1,24"); // 1,2350
    EXPECT_EQ(FormatFloat("#,##0.00", Currency::fromDouble(1234567890.12)), "1.234.567.890,12");
    // The negated 0.005 is -50 units, an exact tie that goes away from zero to -0,01, so it keeps
    // its sign.
    EXPECT_EQ(FormatFloat("#,##0.00", -Currency::fromDouble(0.005)), "-0,01");
}

TEST(FormatFloat, SecoesPositivoNegativoZero)
{
    EXPECT_EQ(FormatFloat("0.00;(0.00);zero", 5), "5,00");
    EXPECT_EQ(FormatFloat("0.00;(0.00);zero", -5), "(5,00)");
    // The second section wraps the absolute value for negatives, and the third replaces the whole
    // output for zero.
    EXPECT_EQ(FormatFloat("0.00;(0.00);zero", 0), "zero");
}

TEST(FormatFloat, SemMascaraUsaFormatoGeral)
{
    // With an empty mask the value is printed in its short general form with a decimal comma, and
    // 0.000123 stays in plain notation.
    EXPECT_EQ(FormatFloat("", 1234.5), "1234,5");
    EXPECT_EQ(FormatFloat("", 0.000123), "0,000123");
    EXPECT_EQ(FormatFloat("", -7), "-7");
}
