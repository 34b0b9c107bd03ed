#pragma once

// O que as medidas contam: as chamadas da camada Firebird (só na compilação de medida,
// PDV_MEDIDAS) e as idas e voltas pela rede, por um proxy na frente do servidor.
#include "Contadores.h"
#include "ProxyTcp.h"

#include <QString>
#include <memory>

namespace medida
{

// Os contadores da camada agora; zerados fora da compilação de medida.
inline fb::Contadores contadoresAgora()
{
#ifdef PDV_MEDIDAS
    return fb::contadores();
#else
    return {};
#endif
}

// O que foi contado entre dois momentos.
inline fb::Contadores diferenca(const fb::Contadores& depois, const fb::Contadores& antes)
{
    fb::Contadores d;
    d.preparos = depois.preparos - antes.preparos;
    d.execucoes = depois.execucoes - antes.execucoes;
    d.cursores = depois.cursores - antes.cursores;
    d.afetadas = depois.afetadas - antes.afetadas;
    d.transacoes = depois.transacoes - antes.transacoes;
    d.confirmacoes = depois.confirmacoes - antes.confirmacoes;
    return d;
}

// Pelo servidor, o caixa fala com ele por um proxy que conta as idas e voltas; embutido (host
// vazio), direto e sem proxy.
struct ConexaoContada {
    std::unique_ptr<teste::ProxyTcp> proxy;
    QString servidor; // o que o caixa usa como servidor: "host/porta" do proxy
};

inline ConexaoContada conexaoContada(const QString& host)
{
    ConexaoContada c;
    c.servidor = host;
    if (!host.isEmpty()) {
        c.proxy = std::make_unique<teste::ProxyTcp>(host, 3050);
        c.servidor = host + u'/' + QString::number(c.proxy->porta());
    }
    return c;
}

} // namespace medida
