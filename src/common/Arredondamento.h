#pragma once

// As duas regras de arredondamento do dinheiro, feitas literalmente sobre double
// (nada de precisão estendida: os exemplos das regras são os de double).

// Corta em d + 1 casas e arredonda a última com empate para o par: só o dígito logo depois
// da d-ésima casa decide (0,125 -> 0,12; 0,375 -> 0,38; 1,005 guardado como 1,00499... -> 1,00).
double ArredondaValor(double x, int d);
// Corta em duas casas, em direção a zero (1,15 guardado como 1,1499... -> 1,14).
double TruncaValor(double x);
