#pragma once

#include <QString>

// CPF e CNPJ: validação pelos dígitos verificadores da Receita e formatação com pontuação.

// Formata como CNPJ (mais de 13 dígitos) ou CPF; aceita o texto com ou sem pontuação.
QString FormataCPFCNPJ(const QString& s);
// Verdadeiro quando s tem exatamente os 11 dígitos de um CPF com verificadores certos.
bool ValidaCPF(const QString& s);
// Verdadeiro quando s tem exatamente os 14 dígitos de um CNPJ com verificadores certos.
bool ValidaCNPJ(const QString& s);
// Os 9 primeiros dígitos de um CPF seguidos dos dois verificadores.
QString CompletaCPF(const QString& noveDigitos);
// Os 12 primeiros dígitos de um CNPJ seguidos dos dois verificadores.
QString CompletaCNPJ(const QString& dozeDigitos);
// O código de pessoa seguido de um dígito verificador (módulo 11); vazio se houver não-dígito.
QString CodigoComDigito(const QString& s);
