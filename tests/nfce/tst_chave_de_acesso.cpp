#include "ChaveDeAcesso.h"

#include <gtest/gtest.h>
#include <vector>

// O exemplo do Manual de Orientação do Contribuinte: somatório 644, resto 6, dígito 5.
TEST(ChaveDeAcesso, digitoDoExemploDoManual)
{
    EXPECT_EQ(DigitoDaChave(QStringLiteral("5206043300991100250655012000000780026730161")), 5);
}

// Restos 0 e 1 dão dígito 0; os demais, 11 − resto (pesos 2, 3, ... da direita).
TEST(ChaveDeAcesso, digitoPeloRestoDoModulo11)
{
    const QString zeros(41, QLatin1Char('0'));
    struct Caso {
        const char* fim;
        int esperado;
    } casos[] = {
        {"00", 0}, // soma 0, resto 0
        {"06", 0}, // 12, resto 1
        {"05", 1}, // 10, resto 10
        {"11", 6}, // 2 + 3 = 5
        {"32", 9}, // 9 + 4 = 13, resto 2
    };
    for (const Caso& c : casos)
        EXPECT_EQ(DigitoDaChave(zeros + QLatin1String(c.fim)), c.esperado) << c.fim;
}

TEST(ChaveDeAcesso, montaChaveComAsPartesNasPosicoesDoLeiaute)
{
    PartesDaChave p;
    p.codigoUf = 35;
    p.emissao = QDate(2025, 1, 15);
    p.cnpj = QStringLiteral("12345678000195");
    p.serie = 7;
    p.numero = 4242;
    p.tipoEmissao = 9;
    p.codigoNumerico = 1234;
    const QString chave = MontaChave(p);
    ASSERT_EQ(chave.size(), 44);
    EXPECT_EQ(chave.mid(0, 2), QStringLiteral("35"));
    EXPECT_EQ(chave.mid(2, 4), QStringLiteral("2501"));
    EXPECT_EQ(chave.mid(6, 14), QStringLiteral("12345678000195"));
    EXPECT_EQ(chave.mid(20, 2), QStringLiteral("65"));
    EXPECT_EQ(chave.mid(22, 3), QStringLiteral("007"));
    EXPECT_EQ(chave.mid(25, 9), QStringLiteral("000004242"));
    EXPECT_EQ(chave.mid(34, 1), QStringLiteral("9"));
    EXPECT_EQ(chave.mid(35, 8), QStringLiteral("00001234"));
    EXPECT_TRUE(ChaveValida(chave));
    QString trocada = chave;
    trocada[30] = trocada[30] == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
    EXPECT_FALSE(ChaveValida(trocada));
}

TEST(ChaveDeAcesso, recusaPartesQueNaoCabem)
{
    PartesDaChave base;
    base.codigoUf = 35;
    base.emissao = QDate(2025, 1, 15);
    base.cnpj = QStringLiteral("12345678000195");
    base.serie = 1;
    base.numero = 1;
    std::vector<PartesDaChave> ruins(5, base);
    ruins[0].codigoUf = 99;
    ruins[1].cnpj = QStringLiteral("1234567800019");
    ruins[2].serie = 1000;
    ruins[3].numero = 0;
    ruins[4].codigoNumerico = 100000000;
    for (const PartesDaChave& p : ruins)
        EXPECT_THROW(MontaChave(p), std::invalid_argument);
}

// O sorteio pula o número da nota e os códigos previsíveis e fica com o primeiro que serve.
TEST(ChaveDeAcesso, codigoNumericoNuncaEhONumeroDaNota)
{
    std::vector<uint32_t> sequencia = {4242,    11111111, 12345678,  87654321,
                                       1234567, 90123456, 100004242, 5550123};
    size_t i = 0;
    auto sorteio = [&] { return sequencia.at(i++); };
    // 100004242 % 10^8 = 4242: o número da nota de novo; 1234567 é "01234567".
    EXPECT_EQ(SorteiaCodigoNumerico(4242, sorteio), 5550123);
    EXPECT_EQ(i, sequencia.size());
    EXPECT_THROW(SorteiaCodigoNumerico(7, [] { return 7u; }), std::runtime_error);
}

TEST(ChaveDeAcesso, codigoDaUf)
{
    EXPECT_EQ(CodigoDaUf(QStringLiteral("SP")), 35);
    EXPECT_EQ(CodigoDaUf(QStringLiteral("rs")), 43);
    EXPECT_EQ(CodigoDaUf(QStringLiteral("DF")), 53);
    EXPECT_EQ(CodigoDaUf(QStringLiteral("XX")), 0);
}
