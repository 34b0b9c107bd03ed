#include "ItemParaCupom.h"

#include <algorithm>

namespace
{

// Valor de quatro casas em unidades de 10^-casas, arredondado (os valores gravados já têm as
// casas da coluna: nada se perde aqui).
qint64 Em(Currency valor, int casas)
{
    qint64 divisor = 1;
    for (int i = casas; i < 4; ++i)
        divisor *= 10;
    const qint64 bruto = valor.escalado();
    return (bruto + (bruto >= 0 ? divisor / 2 : -divisor / 2)) / divisor;
}

Currency DeUnidades(qint64 valor, int casas)
{
    qint64 fator = 1;
    for (int i = casas; i < 4; ++i)
        fator *= 10;
    return Currency::fromEscalado(valor * fator);
}

// Centavos de quantidade (milésimos) × unitário (10^-casas), truncados.
qint64 Produto(qint64 milesimos, qint64 unitario, int casas)
{
    return milesimos * unitario / (casas == 2 ? 1000 : 10000);
}

qint64 DivideParaCima(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

} // namespace

ItemDoCupom ItemParaCupom(const ItemGravado& g)
{
    ItemDoCupom item;
    const qint64 q = Em(g.quantidade, 3);
    const qint64 total = Em(g.total, 2);
    item.quantidade = DeUnidades(q, 3);
    item.tipoQuantidade = q % 1000 == 0 ? QStringLiteral("I") : QStringLiteral("F");
    item.tipoDesconto = QStringLiteral("$");
    item.desconto = DeUnidades(Em(g.desconto, 2), 2);
    const auto envia = [&](qint64 unitario, int casas, qint64 descontoAMais) {
        item.unitario = DeUnidades(unitario, casas);
        item.casas = casas;
        item.desconto = DeUnidades(Em(g.desconto, 2) + descontoAMais, 2);
        return item;
    };
    if (q <= 0 || total <= 0) // a conferência antes do cupom já recusa: vai como está
        return envia(Em(g.unitario, 2), 2, 0);

    const qint64 u4 = g.unitario.escalado();
    if (u4 % 100 == 0 && Produto(q, u4 / 100, 2) == total)
        return envia(u4 / 100, 2, 0);
    const qint64 u3 = Em(g.unitario, 3);
    if (u4 % 10 == 0 && Produto(q, u3, 3) == total)
        return envia(u3, 3, 0);
    // os unitários de três casas cujo produto truncado é o total: [menor, maior]
    const qint64 menor = DivideParaCima(total * 10000, q);
    const qint64 maior = DivideParaCima((total + 1) * 10000, q) - 1;
    if (menor <= maior)
        return envia(std::clamp(u3, menor, maior), 3, 0);
    return envia(menor, 3, Produto(q, menor, 3) - total);
}
