#include "FilaDaContingencia.h"

#include "LojaNFCe.h"

std::vector<LinhaDaFila> LinhasDaFila(LojaNFCe& loja)
{
    std::vector<LinhaDaFila> linhas;
    for (const NaFila& f : loja.fila()) {
        // Toda nota da fila espera a transmissão; a que ainda não terminou no caixa (DANFE ou
        // venda pendente, até a próxima abertura) diz em que passo parou.
        const auto documento = loja.documento(f.serie, f.numero);
        QString situacao = QString::fromUtf8("a transmitir");
        if (documento && documento->estado != EstadoDaNFCe::Concluido)
            situacao += QStringLiteral("; ") + TextoDoEstado(documento->estado);
        linhas.push_back({f.numero, f.serie, f.chave, f.entrada, situacao});
    }
    // A impressa em contingência que a SEFAZ rejeitou depois sai da fila, mas não da vista: ela
    // pede a correção, e o motivo vem com ela.
    for (const DocumentoGuardado& d : loja.rejeitados())
        linhas.push_back(
            {d.numero, d.serie, d.chave, d.alterado,
             QString::fromUtf8("rejeitada: %1 - %2").arg(d.codigoSefaz).arg(d.motivoSefaz)});
    for (const DocumentoGuardado& d : loja.paraInutilizar())
        linhas.push_back({d.numero, d.serie, QString(), d.alterado,
                          d.motivo.isEmpty()
                              ? TextoDoEstado(d.estado)
                              : TextoDoEstado(d.estado) + QStringLiteral(": ") + d.motivo});
    return linhas;
}
