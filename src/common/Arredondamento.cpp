#include "Arredondamento.h"

#include <cmath>

// As contas usam precisão estendida, como a FPU do programa original: o resultado de
// x * 10^n é o que decide o corte, antes de voltar a double.

double ArredondaValor(double x, int d)
{
    const long double cortado = std::truncl(x * ::powl(10.0L, d + 1));
    const long double arredondado = std::nearbyintl(cortado / 10.0L);
    return static_cast<double>(arredondado / ::powl(10.0L, d));
}

double TruncaValor(double x)
{
    return static_cast<double>(std::truncl(x * 100.0L) / 100.0L);
}
