/*
 * Tests CPF and CNPJ check-digit validation, completing the digits from a base, formatting by
 * length, and a generic code with one trailing check digit. Inputs must be bare digits:
 * punctuated, short or non-digit text is invalid.
 */
#include "Documentos.h"

#include <gtest/gtest.h>

TEST(Documentos, ValidaCPF)
{
    struct Caso {
        const char* cpf;
        bool valido;
    } casos[] = {
        {"52998224725", true},     {"11144477735", true},  {"52998224724", false},
        {"529.982.247-25", false}, // os chamadores tiram a pontuação antes
        {"5299822472", false},     {"5299822472A", false}, {"", false},
        {"00000000000", true}, // a regra só confere os dígitos
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValidaCPF(c.cpf), c.valido) << c.cpf;
}

TEST(Documentos, ValidaCNPJ)
{
    struct Caso {
        const char* cnpj;
        bool valido;
    } casos[] = {
        {"11222333000181", true},      {"11444777000161", true}, {"11222333000182", false},
        {"11.222.333/0001-81", false}, {"1122233300018", false}, {"1122233300018X", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ValidaCNPJ(c.cnpj), c.valido) << c.cnpj;
}

TEST(Documentos, CompletaGeraDigitosQueValidam)
{
    // The nine-digit base gets its two check digits and gives a valid eleven-digit CPF; the
    // twelve-digit base gives a valid fourteen-digit CNPJ.
    EXPECT_EQ(CompletaCPF("529982247"), "52998224725");
    EXPECT_EQ(CompletaCNPJ("112223330001"), "11222333000181");
}

TEST(Documentos, FormataCPFCNPJPeloTamanho)
{
    // Existing punctuation is stripped before the mask is chosen by digit count, so formatted
    // input comes back the same and punctuation alone becomes empty.
    EXPECT_EQ(FormataCPFCNPJ("52998224725"), "529.982.247-25");
    EXPECT_EQ(FormataCPFCNPJ("529.982.247-25"), "529.982.247-25");
    EXPECT_EQ(FormataCPFCNPJ("11222333000181"), "11.222.333/0001-81");
    EXPECT_EQ(FormataCPFCNPJ("11.222.333/0001-81"), "11.222.333/0001-81");
    EXPECT_EQ(FormataCPFCNPJ(""), "");
    EXPECT_EQ(FormataCPFCNPJ("./-"), "");
}

TEST(Documentos, CodigoComDigito)
{
    // One check digit is appended (1 gives 2, 42 gives 5, 123 gives 5); input with a non-digit
    // yields an empty string.
    EXPECT_EQ(CodigoComDigito("1"), "12");
    EXPECT_EQ(CodigoComDigito("42"), "425");
    EXPECT_EQ(CodigoComDigito("123"), "1235");
    // resto 10 vira dígito 0: 000000005 -> soma 10
    EXPECT_EQ(CodigoComDigito("5"), "50");
    // mais de 9 dígitos: só os 9 primeiros contam, o texto sai inteiro
    EXPECT_EQ(CodigoComDigito("1234567891"), "12345678914");
    EXPECT_EQ(CodigoComDigito("12A"), "");
}
