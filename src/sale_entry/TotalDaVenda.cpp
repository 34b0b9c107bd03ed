/*
 * Recomputes the sale total from the saved item totals, then has the screen show it.
 */
#include "TotalDaVenda.h"

#include "EstadoVenda.h"
#include "TelaDeVenda.h"

void TotalizaVenda(EstadoVenda& venda, TelaDeVenda& tela)
{
    Currency soma;
    for (const auto& [numero, total] : venda.itensGravados)
        soma += total;
    venda.total = soma;
    tela.mostraTotal();
}
