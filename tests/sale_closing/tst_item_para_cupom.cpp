// O item gravado como a impressora o recebe: o total impresso (quantidade × unitário truncado no
// centavo, menos o desconto do item) é o total gravado menos o desconto gravado.
#include "ItemParaCupom.h"

#include <gtest/gtest.h>

namespace
{

Currency C(double v)
{
    return Currency::fromDouble(v);
}

// O total do item como a impressora fiscal o calcula, em centavos: quantidade em milésimos ×
// unitário nas casas dele, truncado; menos o desconto do item.
qint64 ImpressoNaImpressora(const ItemDoCupom& i)
{
    const qint64 milesimos = i.quantidade.escalado() / 10;
    const qint64 unitario = i.unitario.escalado() / (i.casas == 3 ? 10 : 100);
    return milesimos * unitario / (i.casas == 3 ? 10000 : 1000) - i.desconto.escalado() / 100;
}

} // namespace

TEST(ItemGravadoNoCupom, TotalImpressoIgualAoGravado)
{
    struct Caso {
        const char* nome;
        double quantidade, unitario, total, desconto;
        const char* tipo;
        double unitarioEnviado;
        int casas;
        double descontoEnviado;
    } casos[] = {
        {"inteiro de duas casas", 2, 18.90, 37.80, 0, "I", 18.90, 2, 0},
        {"desconto gravado vai junto", 3, 4.99, 14.97, 0.50, "I", 4.99, 2, 0.50},
        {"três casas exatas", 4, 1.125, 4.50, 0, "I", 1.125, 3, 0},
        // componente de kit: 13,34 ÷ 6 = 2,2233; 6 × 2,22 imprimiria 13,32
        {"kit de quatro casas", 6, 2.2233, 13.34, 0, "I", 2.224, 3, 0},
        {"kit de quatro casas (leite)", 6, 0.9967, 5.98, 0, "I", 0.997, 3, 0},
        // 0,735 × 4,99 = 3,66765: o banco arredonda para 3,67, a impressora truncaria em 3,66
        {"fração arredondada para cima", 0.735, 4.99, 3.67, 0, "F", 4.994, 3, 0},
        {"fração exata em duas casas", 0.5, 3.98, 1.99, 0, "F", 3.98, 2, 0},
        {"fração exata com 1,25", 1.25, 7.96, 9.95, 0, "F", 7.96, 2, 0},
        // 1,25 × 7,99 = 9,9875: o banco guarda 9,99; 1,25 × 7,992 = 9,99
        {"fração com o unitário mais perto", 1.25, 7.99, 9.99, 0, "F", 7.992, 3, 0},
        // 25 × 0,0399 = 0,9975 → 1,00; 25 × 0,040 = 1,00
        {"acima de dez com unitário exato", 25, 0.0399, 1.00, 0, "I", 0.040, 3, 0},
        // 37 × 0,0271 = 1,0027 → 1,00: 37 × 0,027 = 0,99 e 37 × 0,028 = 1,03; vai o que passa, e
        // a diferença como desconto do item
        {"acima de dez com desconto da diferença", 37, 0.0271, 1.00, 0, "I", 0.028, 3, 0.03},
        {"desconto gravado e diferença somados", 37, 0.0271, 1.00, 0.10, "I", 0.028, 3, 0.13},
    };
    for (const Caso& c : casos) {
        const ItemDoCupom i =
            ItemParaCupom({C(c.quantidade), C(c.unitario), C(c.total), C(c.desconto)});
        EXPECT_EQ(i.tipoQuantidade, c.tipo) << c.nome;
        EXPECT_EQ(i.quantidade, C(c.quantidade)) << c.nome;
        EXPECT_EQ(i.unitario, C(c.unitarioEnviado)) << c.nome << " " << i.unitario.toDouble();
        EXPECT_EQ(i.casas, c.casas) << c.nome;
        EXPECT_EQ(i.tipoDesconto, "$") << c.nome;
        EXPECT_EQ(i.desconto, C(c.descontoEnviado)) << c.nome << " " << i.desconto.toDouble();
        EXPECT_EQ(ImpressoNaImpressora(i), C(c.total - c.desconto).escalado() / 100) << c.nome;
    }
}
