#pragma once

#include "Currency.h"

#include <QString>

// Máscaras numéricas no estilo do programa original ("#,##0.00", "00.00", "000,000", "#0.00 %",
// e as guardadas em TAB_PARAMETRO), sempre com separadores brasileiros: vírgula decimal e ponto
// de milhar. "0" é dígito obrigatório, "#" opcional, "," na parte inteira liga o agrupamento,
// "." marca as decimais, texto entre aspas e qualquer outro caractere saem como estão; até três
// seções separadas por ";" (positivo; negativo; zero).
//
// O double é primeiro levado a 15 dígitos significativos (o Currency entra exato) e depois
// arredondado, metade para longe do zero, nas decimais da máscara.
QString FormatFloat(const QString& mascara, double valor);
QString FormatFloat(const QString& mascara, Currency valor);
