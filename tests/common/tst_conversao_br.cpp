/*
 * Tests the parsing of Brazilian-formatted text: a comma as the decimal separator, no thousands
 * points, exact Currency from text with ties to even at the fourth decimal, integers,
 * day/month/year dates, and the operator message carried by ErroConversao.
 */
#include "ConversaoBr.h"

#include <gtest/gtest.h>

TEST(ConversaoBr, NumeroComVirgulaDecimal)
{
    // Surrounding spaces are allowed, the integer part may be empty, and exponent notation with a
    // comma mantissa is accepted (1,5E2 gives 150).
    EXPECT_DOUBLE_EQ(TextoParaDouble("1234,56"), 1234.56);
    EXPECT_DOUBLE_EQ(TextoParaDouble(" -0,5 "), -0.5);
    EXPECT_DOUBLE_EQ(TextoParaDouble("7"), 7);
    EXPECT_DOUBLE_EQ(TextoParaDouble(",5"), 0.5);
    EXPECT_DOUBLE_EQ(TextoParaDouble("1,5E2"), 150);
}

TEST(ConversaoBr, PontoDeMilharERecusado)
{
    // as telas tiram os pontos (TiraPontos) antes de converter
    for (const char* t : {"1.234,56", "1.234", "abc", "", "1,2,3", "R$ 5,00"}) {
        double v = 0;
        // Both forms refuse the same texts: the Tenta variant returns false and the plain one
        // throws ErroConversao.
        EXPECT_FALSE(TentaTextoParaDouble(t, v)) << t;
        EXPECT_THROW(TextoParaDouble(t), ErroConversao) << t;
    }
}

TEST(ConversaoBr, CurrencyExatoDoTexto)
{
    // Currency keeps four decimals, so escalado is the value times 10000; 0,00015 is a tie at 1.5
    // units and goes to the even 2, and 0,000151 is above the tie and also gives 2.
    EXPECT_EQ(TextoParaCurrency("1234,56").escalado(), 12345600);
    EXPECT_EQ(TextoParaCurrency("0,00005").escalado(), 0); // empate para o par
    EXPECT_EQ(TextoParaCurrency("0,00015").escalado(), 2);
    EXPECT_EQ(TextoParaCurrency("0,000151").escalado(), 2);
    EXPECT_EQ(TextoParaCurrency("-12,3456").escalado(), -123456);
    // A value with fourteen integer digits still converts exactly into the scaled 64-bit value.
    EXPECT_EQ(TextoParaCurrency("99999999999999,99").escalado(), 999999999999999900);
    EXPECT_THROW(TextoParaCurrency("1.234,56"), ErroConversao);
}

TEST(ConversaoBr, InteiroEData)
{
    EXPECT_EQ(TextoParaInteiro(" 42 "), 42);
    EXPECT_EQ(TextoParaInteiro("-7"), -7);
    EXPECT_THROW(TextoParaInteiro("4 2"), ErroConversao);
    EXPECT_THROW(TextoParaInteiro("4,2"), ErroConversao);
    // Day and month may have one or two digits and a two-digit year is expanded to four; an
    // impossible day or year-first order throws.
    EXPECT_EQ(TextoParaData("07/03/2026"), QDate(2026, 3, 7));
    EXPECT_EQ(TextoParaData("7/3/26"), QDate(2026, 3, 7));
    EXPECT_THROW(TextoParaData("31/02/2026"), ErroConversao);
    EXPECT_THROW(TextoParaData("2026-03-07"), ErroConversao);
}

TEST(ConversaoBr, MensagemParaOOperador)
{
    try {
        TextoParaDouble("1.234,56");
        FAIL();
    } catch (const ErroConversao& e) {
        // The message quotes the rejected text exactly as it was typed.
        EXPECT_EQ(e.mensagem(), "'1.234,56' não é um valor numérico válido");
    }
}
