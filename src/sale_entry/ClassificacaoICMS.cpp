#include "ClassificacaoICMS.h"

ClassificacaoICMS ClassificacaoDaRegra(const RegraICMSVigente& regra, int regraAnterior)
{
    ClassificacaoICMS c;
    c.regra = regraAnterior;
    if (!regra.achada())
        return c;
    c.regra = regra.regra;
    c.csosn = regra.csosn;
    if (regra.temTributacao) {
        c.tributacao = regra.tributacao;
        c.codigo = regra.codigoImpressora;
    }
    return c;
}

ClassificacaoICMS ClassificaICMS(Tdm& dm, int produto, int naturezaOperacao, const QString& estado,
                                 const QDate& dia, int regraAnterior)
{
    return ClassificacaoDaRegra(ResolveRegraICMS(dm, produto, naturezaOperacao, estado, dia),
                                regraAnterior);
}
