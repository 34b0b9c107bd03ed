#pragma once

#include "FechamentoDaVenda.h"
#include "IniLocal.h"
#include "Tdm.h"
#include "Value.h"

namespace teste
{

// O que a tela "Fechar Operação" entregaria aberta e fechada sem mexer em nada, com o desconto
// dado: natureza, vendedor, plano e forma do caixa, pago o líquido.
inline DadosDoFechamento FechamentoSimples(const ServicosCaixa& caixa, Currency preco,
                                           Currency desconto = Currency())
{
    const ConfiguracoesCaixa& c = caixa.configuracoes;
    DadosDoFechamento d;
    d.natureza = c.iTipoOPeracao;
    d.vendedor = c.iVendedorPadrao;
    d.plano = c.iPlanoPagamento;
    d.forma = c.iFormaPagto;
    d.formaTexto =
        caixa.dm
            .UmValor(QStringLiteral("select ds_tp_pagto from fix_tp_pagto where id_tp_pagto = %1")
                         .arg(c.iFormaPagto))
            .toString();
    d.preco = preco;
    d.desconto = desconto;
    d.liquido = d.preco - d.desconto;
    d.pago = d.liquido;
    return d;
}

} // namespace teste
