#pragma once

// As chamadas ao motor contadas, só nas compilações de medida (opção PDV_MEDIDAS do CMake, que o
// "make bench" liga numa pasta própria): o programa da loja não conta nada. Pelo servidor, cada
// uma delas é uma ida e volta na rede; a primeira busca de um cursor vai junto com a execução, e
// o fechamento do cursor e a liberação de um comando vão de carona no pacote seguinte.
#include <QLoggingCategory>

namespace fb
{

// Cada chamada que vai ao motor, com o texto do comando, na categoria "pdv.fb.chamadas" (desligada
// por padrão; QT_LOGGING_RULES="pdv.fb.chamadas.debug=true" liga): o que um caminho manda ao
// servidor, passo a passo, em qualquer compilação.
Q_DECLARE_LOGGING_CATEGORY(lcChamadas)
#define FB_RASTREIA(tipo, texto)                                                                   \
    do {                                                                                           \
        if (::fb::lcChamadas().isDebugEnabled())                                                   \
            qCDebug(::fb::lcChamadas).noquote() << (tipo) << (texto);                              \
    } while (false)

struct Contadores {
    long long preparos = 0;     // comandos preparados (o cache da Database evita a maioria)
    long long execucoes = 0;    // comandos executados (com ou sem cursor, executeImmediate)
    long long cursores = 0;     // cursores abertos (de carona na execução)
    long long afetadas = 0;     // consultas ao número de linhas afetadas
    long long transacoes = 0;   // inícios, confirmações e desfazimentos
    long long confirmacoes = 0; // commits (com ou sem retaining): as escritas forçadas no disco
    long long idasEVoltas() const { return preparos + execucoes + afetadas + transacoes; }
};

#ifdef PDV_MEDIDAS
Contadores& contadores();
#define FB_CONTA(campo) (++::fb::contadores().campo)
#else
#define FB_CONTA(campo) ((void)0)
#endif

} // namespace fb
