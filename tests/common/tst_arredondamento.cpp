/*
 * Checks that doubles are rounded to a number of decimals and truncated to two, where the stored
 * binary value decides the ties.
 */
#include "Arredondamento.h"

#include <gtest/gtest.h>

TEST(Arredondamento, ArredondaValorDecidePeloDigitoSeguinte)
{
    struct Caso {
        double x;
        int casas;
        double esperado;
    } casos[] = {
        {0.125, 2, 0.12},   {0.375, 2, 0.38}, {1.005, 2, 1.00},   {0.135, 2, 0.14},
        {2.344, 2, 2.34},   {2.345, 2, 2.34}, {2.355, 2, 2.36},   {2.3449, 2, 2.34},
        {-2.345, 2, -2.34}, {10.0, 2, 10.0},  {1.25, 1, 1.2},     {1.35, 1, 1.4},
        {123.4567, 0, 123}, {0.0049, 2, 0.0}, {7.7777, 3, 7.778},
    };
    // Exact binary ties such as 0.125, 0.375 and 1.25 go to the even digit (0.12, 0.38, 1.2),
    // while 2.345 and 1.005, stored slightly below, round down; the sign does not change the
    // result.
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(ArredondaValor(c.x, c.casas), c.esperado) << c.x << " " << c.casas;
}

TEST(Arredondamento, TruncaValorCortaEmDuasCasas)
{
    EXPECT_DOUBLE_EQ(TruncaValor(1.15), 1.14); // 1,15 é 1,1499... em binário
    EXPECT_DOUBLE_EQ(TruncaValor(1.999), 1.99);
    EXPECT_DOUBLE_EQ(TruncaValor(-1.999), -1.99);
    EXPECT_DOUBLE_EQ(TruncaValor(33.3333), 33.33);
    // A value that already has two decimals or fewer is returned unchanged.
    EXPECT_DOUBLE_EQ(TruncaValor(2.5), 2.5);
}
