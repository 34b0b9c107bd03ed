#include "PromocaoVigente.h"

#include "Query.h"
#include "Relogio.h"

void DefineHoje(fb::Query& consulta, const Relogio& relogio)
{
    if (consulta.paramNames().contains(QStringLiteral("HOJE")))
        consulta.paramByName(QStringLiteral("hoje")).setAsDate(relogio.hoje());
}
