/*
 * Computes the closing totals as plain arithmetic over EntradaTotais: the subtotal, the plan
 * expense, the operation total and the installment, then how payment, change and the customer
 * balance are split. Only the plan expense and the two discount conversions are rounded to two
 * places.
 */
#include "TotaisFechamento.h"

#include "Arredondamento.h"

Totais RecalculaTotais(const EntradaTotais& e)
{
    Totais t;
    t.valorTotal = e.preco - e.desconto + e.frete;
    if (e.temPlano) {
        t.despesaFinanceira = Currency::fromDouble(
            ArredondaValor(t.valorTotal.toDouble() * e.despesaFinanceira / 100, 2));
        t.iqtdeParcela = e.parcelas;
        t.primeiraParcelaHabilitada = e.parcelas >= 2;
    }
    t.totalOperacao = t.valorTotal + t.despesaFinanceira;
    // A plan with zero installments leaves iqtdeParcela at 0, and the whole operation total then
    // counts as one installment.
    t.valorParcela = t.iqtdeParcela != 0 ? t.totalOperacao / t.iqtdeParcela : t.totalOperacao;

    const Currency total = t.totalOperacao;
    const Currency s = e.saldoAnterior;
    if (e.usaSaldoAnterior) {
        // With the balance in use it lowers what is due, never below zero: a total of 100 and a
        // balance of 30 leave 70 to pay.
        const Currency falta = total - e.saldoAnterior;
        t.valorAPagar = falta > Currency() ? falta : Currency();
    } else {
        t.valorAPagar = total;
    }
    t.valorPago = e.valorPago.value_or(t.valorAPagar);
    const Currency diferenca = t.valorPago - total; // P − T
    if (!e.usaSaldoAnterior) {
        t.troco = diferenca;
        t.saldoRestante = e.guardaSaldoRestante ? s : Currency();
    } else if (!e.daTroco) {
        t.troco = Currency();
        t.saldoRestante = s + diferenca;
    } else if (e.guardaSaldoRestante) {
        const bool sobra = diferenca > Currency();
        t.troco = sobra ? diferenca : Currency();
        t.saldoRestante = sobra ? s : s + diferenca;
    } else {
        // The customer keeps no balance, so it is paid out with the change: balance 30, total 100
        // and 80 paid give 10 of change and 0 left.
        t.troco = s + diferenca;
        t.saldoRestante = Currency();
    }
    if (t.troco < 0)
        t.troco = Currency();
    return t;
}

Currency PercentualDoDesconto(Currency desconto, Currency base)
{
    if (base == Currency())
        return Currency();
    return Currency::fromDouble(ArredondaValor(desconto.toDouble() / base.toDouble() * 100, 2));
}

Currency DescontoDoPercentual(Currency percentual, Currency base)
{
    return Currency::fromDouble(ArredondaValor(percentual.toDouble() / 100 * base.toDouble(), 2));
}
