#include "FilaDaContingencia.h"

#include "LojaNFCe.h"

std::vector<LinhaDaFila> LinhasDaFila(LojaNFCe& loja)
{
    std::vector<LinhaDaFila> linhas;
    for (const NaFila& f : loja.fila()) {
        // a situação é a do documento: uma nota na fila pode ainda estar com o DANFE pendente
        const auto documento = loja.documento(f.serie, f.numero);
        linhas.push_back({f.numero, f.serie, f.chave, f.entrada,
                          documento ? TextoDoEstado(documento->estado) : QString()});
    }
    for (const DocumentoGuardado& d : loja.paraInutilizar())
        linhas.push_back({d.numero, d.serie, QString(), d.alterado,
                          d.motivo.isEmpty()
                              ? TextoDoEstado(d.estado)
                              : TextoDoEstado(d.estado) + QStringLiteral(": ") + d.motivo});
    return linhas;
}
