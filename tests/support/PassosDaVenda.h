#pragma once

// Os passos da venda como as teclas os rodam, para os testes dos caminhos sem telas: uma recusa
// (aviso ao operador, ParadaSilenciosa) vira um "falso".
#include "FechamentoDaVenda.h"
#include "ParadaSilenciosa.h"
#include "RegistroDeItem.h"

namespace teste
{

// Enter com o código digitado; falso quando o caminho parou (aviso ou recusa).
inline bool Registra(RegistroDeItem& registro, const QString& codigo)
{
    try {
        registro.RegistraItem(codigo);
    } catch (const ParadaSilenciosa&) {
        return false;
    }
    return true;
}

// O fechamento como o F11 o roda, com a venda atípica respondida "N"; falso quando parou.
inline bool Fecha(const ServicosCaixa& caixa, TelaDeVenda& tela, const DadosDoFechamento& dados)
{
    FechamentoDaVenda f(caixa, tela, [](const QString&) { return QStringLiteral("N"); });
    try {
        f.FechaOperacao(dados);
    } catch (const ParadaSilenciosa&) {
        return false;
    }
    return true;
}

} // namespace teste
