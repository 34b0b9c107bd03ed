/*
 * Tests the fixed-point Currency type, which stores the value times 10000 in escalado. Conversion
 * from double rounds half to even, sums stay exact, multiplication and division pass through
 * double, and toSql prints four decimals.
 */
#include "Currency.h"

#include <gtest/gtest.h>

TEST(Currency, ConversaoDeDoubleArredondaEmpateParaOPar)
{
    // 1.23456 is 12345.6 units and rounds to 12346.
    EXPECT_EQ(Currency::fromDouble(1.23456).escalado(), 12346);
    // 1/32 e 3/32 são exatos em binário: 312,5 e 937,5 décimos-milésimos são empates de verdade
    EXPECT_EQ(Currency::fromDouble(0.03125).escalado(), 312);
    EXPECT_EQ(Currency::fromDouble(0.09375).escalado(), 938);
    EXPECT_EQ(Currency::fromDouble(-0.09375).escalado(), -938);
    // 0,00015 guardado em binário fica abaixo do empate
    EXPECT_EQ(Currency::fromDouble(0.00015).escalado(), 1);
    EXPECT_EQ(Currency::fromDouble(19.99).escalado(), 199900);
}

TEST(Currency, SomaESubtracaoSaoExatas)
{
    Currency total;
    for (int i = 0; i < 1000; ++i)
        total += Currency::fromDouble(0.1);
    // A thousand additions of 0.1 (1000 units each) give exactly 100, because the sum is done on
    // integers.
    EXPECT_EQ(total, Currency::fromInteiro(100));
    EXPECT_EQ(Currency::fromDouble(0.3) - Currency::fromDouble(0.1), Currency::fromDouble(0.2));
}

TEST(Currency, MultiplicacaoEDivisaoPassamPorDouble)
{
    // 10 × 0.333333 is 3.33333, which becomes 3.3333 at four decimals, and 100 / 3 likewise stops
    // at 33.3333.
    EXPECT_EQ(Currency::fromDouble(10.0) * 0.333333, Currency::fromDouble(3.3333));
    EXPECT_EQ(Currency::fromDouble(100.0) / 3.0, Currency::fromDouble(33.3333));
}

TEST(Currency, TextoDeSQL)
{
    EXPECT_EQ(Currency::fromDouble(1234.5).toSql(), "1234.5000");
    EXPECT_EQ(Currency::fromDouble(-0.05).toSql(), "-0.0500");
    // Even near the 64-bit minimum, toSql splits the last four scaled digits off as decimals and
    // keeps the sign.
    EXPECT_EQ(Currency::fromEscalado(INT64_MIN + 1).toSql(), "-922337203685477.5807");
}
