/*
 * Tests the fixed-width text helpers: padding and cutting, zero filling, removing points, quotes,
 * masks and accents, swapping separators for SQL, repetition, choosing a text by a flag, and
 * quoting SQL literals.
 */
#include "Texto.h"

#include <gtest/gtest.h>

TEST(Texto, AlinhaCortaOuCompletaComEspacos)
{
    // Padding fills with spaces up to the width, and longer text is cut on the right for both
    // alignments.
    EXPECT_EQ(AlinhaEsquerda("ABC", 5), "ABC  ");
    EXPECT_EQ(AlinhaEsquerda("ABCDEF", 3), "ABC");
    EXPECT_EQ(AlinhaDireita("ABC", 5), "  ABC");
    EXPECT_EQ(AlinhaDireita("ABCDEF", 3), "ABC"); // o corte guarda a esquerda
    EXPECT_EQ(AlinhaEsquerda("", 0), "");
}

TEST(Texto, CompletaTextoUsaTextoAparadoOuCortaOOriginal)
{
    // nullopt counts as empty and gives only spaces, and shorter text is trimmed before it is
    // padded.
    EXPECT_EQ(CompletaTexto(std::nullopt, 4), "    ");
    EXPECT_EQ(CompletaTexto(QString("  AB "), 4), "AB  ");
    // mais longo que a largura: corta o texto sem aparar
    EXPECT_EQ(CompletaTexto(QString("  ABCDEF"), 4), "  AB");
}

TEST(Texto, CompletaZerosAlinhaADireitaOuGuardaOsUltimos)
{
    // The text is trimmed and then zero-filled on the left; when it is longer, only the last
    // digits are kept (123456 to width 3 gives 456).
    EXPECT_EQ(CompletaZeros("  42 ", 5), "00042");
    EXPECT_EQ(CompletaZeros("123456", 3), "456");
    EXPECT_EQ(CompletaZeros("7", 3), "007");
}

TEST(Texto, RetiradaDePontuacao)
{
    EXPECT_EQ(RetiraPontos("1.234.567,89"), "1234567,89");
    EXPECT_EQ(TiraAspas("\"C:\\Dados\\LOJA.FDB\""), "C:\\Dados\\LOJA.FDB");
    // Points, hyphens and slashes are removed, leaving the digits.
    EXPECT_EQ(TiraMascara("123.456.789-09"), "12345678909");
    EXPECT_EQ(TiraMascara("12.345.678/0001-95"), "12345678000195");
}

TEST(Texto, ConversoesDeSeparador)
{
    // ConverteValorSQL drops the thousands points and turns the decimal comma into a point, while
    // TrocaSeparadores swaps the two separators.
    EXPECT_EQ(ConverteValorSQL("1.234,56"), "1234.56");
    EXPECT_EQ(ConverteValorSQL("-0,5"), "-0.5");
    EXPECT_EQ(TrocaSeparadores("1.234,56"), "1,234.56");
}

TEST(Texto, TiraAcentosPelaTabela)
{
    EXPECT_EQ(TiraAcentos("Ação Ótima"), "Acao Otima");
    EXPECT_EQ(TiraAcentos("ªº°çÇãâáàäÃÂÁÀÄéèêÉÈÊîíìïÎÍÌÏõôóòöÕÔÒÓÖûúùüÛÚÙÜ´"),
              "aoocCaaaaaAAAAAeeeEEEiiiiIIIIoooooOOOOOuuuuUUUU´");
    // fora da tabela: ficam como estão
    EXPECT_EQ(TiraAcentos("ëËñ"), "ëËñ");
}

TEST(Texto, ReplicaEEscolhe)
{
    EXPECT_EQ(ReplicaTexto("-", 3), "---");
    // A count of zero or less gives an empty string.
    EXPECT_EQ(ReplicaTexto("ab", 0), "");
    EXPECT_EQ(ReplicaTexto("ab", -2), "");
    EXPECT_EQ(EscolheTexto(true, "S", "N"), "S");
    EXPECT_EQ(EscolheTexto(false, "S", "N"), "N");
}

TEST(Texto, AspasSQLDobraAspasSimples)
{
    // Each single quote is doubled and the whole text is wrapped in quotes, so the injection text
    // stays one literal.
    EXPECT_EQ(AspasSQL("D'Ávila"), "'D''Ávila'");
    EXPECT_EQ(AspasSQL("x' or '1'='1"), "'x'' or ''1''=''1'");
}
