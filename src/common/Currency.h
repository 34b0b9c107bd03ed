#pragma once

#include <QString>
#include <compare>
#include <cstdint>

// Valor monetário de ponto fixo com quatro decimais (inteiro de 64 bits escalado por 10 000),
// o mesmo tipo "Currency" com que o programa sempre fez contas de dinheiro.
// Soma e subtração são exatas; multiplicação e divisão passam por double e voltam,
// arredondando para o décimo-milésimo mais próximo com empate para o par.
class Currency
{
public:
    static constexpr int64_t Escala = 10000;

    constexpr Currency() = default;
    // Só o 0 literal, que é zero em qualquer unidade: `valor = 0` zera um valor sem passar por
    // double. Qualquer outro número não compila; use fromInteiro ou fromEscalado.
    consteval Currency(int zero)
    {
        if (zero != 0)
            throw "um valor em dinheiro vem de fromInteiro, fromEscalado ou fromDouble";
    }
    // Converte um double: arredonda para o décimo-milésimo mais próximo, empate para o par.
    static Currency fromDouble(double valor);
    // Constrói a partir do inteiro escalado por 10 000 (1,2345 = 12345).
    static constexpr Currency fromEscalado(int64_t escalado)
    {
        Currency c;
        c.m_valor = escalado;
        return c;
    }
    static constexpr Currency fromInteiro(int64_t inteiro)
    {
        return fromEscalado(inteiro * Escala);
    }

    constexpr int64_t escalado() const { return m_valor; }
    double toDouble() const { return static_cast<double>(m_valor) / Escala; }
    // Texto com ponto decimal e quatro casas ("-12.3400"), sem agrupamento: o formato de SQL.
    QString toSql() const;

    constexpr Currency operator-() const { return fromEscalado(-m_valor); }
    constexpr Currency operator+(Currency o) const { return fromEscalado(m_valor + o.m_valor); }
    constexpr Currency operator-(Currency o) const { return fromEscalado(m_valor - o.m_valor); }
    Currency operator*(double fator) const { return fromDouble(toDouble() * fator); }
    Currency operator/(double divisor) const { return fromDouble(toDouble() / divisor); }
    Currency& operator+=(Currency o)
    {
        m_valor += o.m_valor;
        return *this;
    }
    Currency& operator-=(Currency o)
    {
        m_valor -= o.m_valor;
        return *this;
    }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t m_valor = 0;
};
