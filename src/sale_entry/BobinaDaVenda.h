#pragma once

#include "Currency.h"

#include <QString>

struct EstadoVenda;
class TelaDeVenda;

// As linhas da bobina da tela: o cabeçalho de uma operação e as duas linhas de cada item, as
// mesmas para o item registrado agora e para os itens de uma operação gravada que volta à tela.

// A bobina limpa e o cabeçalho: traços, o título (o nome de impressão da natureza) a partir da
// coluna 14, traços, as duas linhas dos rótulos e traços.
void EscreveCabecalhoBobina(TelaDeVenda& tela, const QString& titulo);
// O número, o código com zeros até 13 e o começo do nome; depois quantidade e preço pelas
// máscaras da venda e o total do item.
void EscreveItemBobina(TelaDeVenda& tela, const EstadoVenda& venda, int numero,
                       const QString& codigo, const QString& nome, Currency quantidade,
                       Currency unitario, Currency total);
