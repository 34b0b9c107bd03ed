#include "Arredondamento.h"

#include <cmath>

// As contas são em double: x * 10^n arredondado ao double mais próximo é o que decide o corte
// (2,355 * 1000 dá exatamente 2355 em double, e o resultado é 2,36).

double ArredondaValor(double x, int d)
{
    const double cortado = std::trunc(x * std::pow(10.0, d + 1));
    const double arredondado = std::nearbyint(cortado / 10.0);
    return arredondado / std::pow(10.0, d);
}

double TruncaValor(double x)
{
    return std::trunc(x * 100.0) / 100.0;
}
