#include "PagamentoEmFormas.h"

#include "EstadoVenda.h"

#include <algorithm>

Currency ValoresPagamento::restanteMostrado() const
{
    const Currency restante = itValorTotal - itValorRecebido;
    return restante > 0 ? restante : Currency();
}

Currency ValoresPagamento::troco() const
{
    const Currency troco = itValorRecebido - itValorTotal;
    return troco > 0 ? troco : Currency();
}

bool ValoresPagamento::podeFechar() const
{
    return itValorRecebido == 0 || itValorTotal == 0 || itValorRecebido >= itValorTotal;
}

void IncluiForma(EstadoVenda& venda, ValoresPagamento& valores, const FormaPagamento& forma)
{
    std::vector<FormaPagamento>& formas = venda.cdsFormas;
    const auto ehDinheiro = [](const FormaPagamento& f) {
        return f.idForma == ValoresPagamento::FormaDinheiro;
    };
    auto dinheiro = std::find_if(formas.begin(), formas.end(), ehDinheiro);
    if (ehDinheiro(forma) && dinheiro != formas.end()) {
        dinheiro->VlrRecebido += forma.VlrRecebido;
    } else {
        formas.push_back(forma);
        dinheiro = std::find_if(formas.begin(), formas.end(), ehDinheiro);
    }
    if (ehDinheiro(forma))
        venda.itValorTotalDinheiro = dinheiro->VlrRecebido;
    valores.itValorRecebido += forma.VlrRecebido;
    valores.atualiza();
}

void ExcluiForma(EstadoVenda& venda, ValoresPagamento& valores, std::size_t linha)
{
    std::vector<FormaPagamento>& formas = venda.cdsFormas;
    if (linha >= formas.size())
        return;
    const FormaPagamento f = formas[linha];
    if (f.idForma == ValoresPagamento::FormaDinheiro)
        venda.itValorTotalDinheiro -= f.VlrRecebido;
    valores.itValorRecebido -= f.VlrRecebido;
    formas.erase(formas.begin() + static_cast<std::ptrdiff_t>(linha));
    valores.atualiza();
}
