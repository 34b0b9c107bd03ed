// Primeiro passo de cada rodada de testes: o banco modelo que cada teste copia.
#include "BancoTeste.h"

#include <cstdio>

int main()
{
    try {
        teste::recriaModelo();
        std::printf("banco modelo: %s\n", qPrintable(teste::arquivoModelo()));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
