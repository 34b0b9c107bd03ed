#include "ListasDoFechamento.h"

#include "AberturaImpressora.h"
#include "Query.h"

const Tdm::ListasLidas& AbreListasDoFechamento(Tdm& dm, int usuario, int modelo)
{
    if (dm.listasDoFechamento && dm.listasDoFechamento->usuario == usuario &&
        dm.listasDoFechamento->modelo == modelo)
        return *dm.listasDoFechamento;
    const DireitosDoUsuario direitos = LeDireitosDoUsuario(dm, usuario);
    if (const QString naturezas = ComandoDasNaturezas(direitos, modelo); !naturezas.isEmpty()) {
        dm.IBQ_TAB_NAT_OPERACAO.close();
        dm.IBQ_TAB_NAT_OPERACAO.setSql(naturezas);
    }
    for (fb::Query* lista : {&dm.IBQ_TAB_NAT_OPERACAO, &dm.IBQ_PLANO_PAGAMENTO, &dm.IBQ_TP_PAGTO,
                             &dm.IBQ_Vendedor, &dm.IBQ_TabelaFrete, &dm.IBQ_CanalDivulgacao}) {
        lista->close();
        lista->open();
    }
    dm.listasDoFechamento = Tdm::ListasLidas{usuario, modelo, direitos.comercial};
    return *dm.listasDoFechamento;
}

void EsqueceListasDoFechamento(Tdm& dm)
{
    dm.listasDoFechamento.reset();
}

fb::Value DaLista(const fb::Query& lista, const QString& campoChave, int chave,
                  const QString& campo)
{
    if (!lista.active())
        return fb::Value();
    for (int linha = 0; linha < lista.recordCount(); ++linha)
        if (lista.valueAt(linha, campoChave).toInt() == chave)
            return lista.valueAt(linha, campo);
    return fb::Value();
}
