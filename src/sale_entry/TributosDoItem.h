#pragma once

#include "Currency.h"
#include "Value.h"

#include <QString>

class Tdm;

// O que a tributação de um item grava com ele, o mesmo no registro e na cópia de uma operação.

// A carga tributária aproximada (IBPT) de um item: federal e estadual.
struct TributosAproximados {
    Currency federal;
    Currency estadual;
};

// Pelo NCM do produto na tabela 0 do estado do caixa: sem NCM, nada; a federal pela alíquota de
// importados quando a origem é um número fora de 0, 3, 4 e 5 e pela nacional nesses, nada sem
// origem; a estadual pela alíquota do estado. Valor do item × alíquota ÷ 100.
TributosAproximados CalculaTributosAproximados(Tdm& dm, const QString& ncm, const fb::Value& origem,
                                               Currency total, const QString& estado);

// O mesmo cálculo com as três alíquotas já lidas (nacional, importados, estadual).
TributosAproximados TributosPelasAliquotas(const QString& ncm, const fb::Value& origem,
                                           Currency total, Currency nacional, Currency importado,
                                           Currency estadual);

// A coluna pedida da primeira linha de TAB_NCM_NBS do NCM, da tabela e do estado; 0 sem linha.
Currency AliquotaIBPT(Tdm& dm, const QString& coluna, const QString& ncm, const QString& tabela,
                      const QString& estado);

// O código da impressora em PO_ALIQ_ICMS: a alíquota, 0 para II, SS e FF, nulo sem regra.
fb::Value AliquotaDoCodigoImpressora(const QString& codigo);
