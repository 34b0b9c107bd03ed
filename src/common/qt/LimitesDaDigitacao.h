#pragma once

#include "Currency.h"

#include <QString>

// Os limites do que o operador digita nas caixas de quantidade e de dinheiro: o que passa deles
// é recusado com uma mensagem antes de qualquer gravação ou impressão, nunca cortado em silêncio.

// O maior valor em dinheiro digitado: cabe nas colunas numeric(18,2) em que os valores caem, no
// tipo de dinheiro do caixa sem estourar as contas, e sai inteiro na coluna de 14 posições do
// recibo do pedido ("999.999.999,99").
inline constexpr Currency ValorMaximoDigitado = Currency::fromEscalado(9'999'999'999'900);

// Falso quando o texto é um valor (com pontos de milhar e vírgula) acima do máximo, para mais ou
// para menos, também quando tem dígitos demais para virar dinheiro. Texto que não é número cabe:
// quem o lê decide o que ele vale.
bool ValorDigitadoCabe(const QString& texto);
// "O valor de <campo> passa do máximo aceito (999.999.999,99)."
QString ValorAcimaDoMaximo(const QString& campo);

// Por que a quantidade digitada não serve; vazio quando serve. Um código de barras lido na caixa
// da quantidade (8 a 14 dígitos de uma vez) e uma quantidade além de `maxima` (para mais ou para
// menos) são recusados; o zero e o sinal ficam com quem chama.
QString RecusaDaQuantidade(const QString& texto, int maxima);
