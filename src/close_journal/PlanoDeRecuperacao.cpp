#include "PlanoDeRecuperacao.h"

#include <algorithm>

namespace
{

// A decisão de uma pendência cuja operação ainda está aberta no banco. cooFechado é o último
// documento que não é o cupom aberto.
std::optional<TipoDeAcao> decideAberta(const Pendencia& p, int cooFechado)
{
    switch (p.estado.value_or(EstadoDoFechamento::Imprimindo)) {
    case EstadoDoFechamento::NadaImpresso:
        // o número reservado pode ter ido para outro documento (uma redução Z, uma leitura X):
        // a impressão nem começou
        return TipoDeAcao::CancelaVenda;
    case EstadoDoFechamento::Imprimindo:
        // a impressão começou e o cupom não está aberto: fechou se a impressora chegou ao número
        return cooFechado >= p.coo ? TipoDeAcao::ConcluiVenda : TipoDeAcao::CancelaVenda;
    case EstadoDoFechamento::Impresso:
    case EstadoDoFechamento::Concluido:
        return TipoDeAcao::ConcluiVenda;
    case EstadoDoFechamento::Cancelando:
    case EstadoDoFechamento::Cancelado:
        return TipoDeAcao::CancelaVenda;
    }
    return std::nullopt;
}

} // namespace

std::vector<Acao> PlanejaRecuperacao(const std::vector<Pendencia>& pendencias,
                                     const EstadoDaImpressora& impressora, int operacaoDaTela)
{
    std::vector<Pendencia> ordem = pendencias;
    std::sort(ordem.begin(), ordem.end(),
              [](const Pendencia& a, const Pendencia& b) { return a.operacao < b.operacao; });
    std::vector<Acao> acoes;

    // O cupom aberto primeiro: é dele a operação com esse número que ainda está aberta e não
    // tem o cupom dado como fechado; sem ela, o cupom é de ninguém e só sai da impressora.
    int doCupomAberto = 0;
    if (impressora.cupomAberto) {
        for (const Pendencia& p : ordem)
            if (p.coo == impressora.coo && p.situacaoNoBanco == 1 && !p.cancelaCupomFechado &&
                p.estado != EstadoDoFechamento::Impresso &&
                p.estado != EstadoDoFechamento::Concluido)
                doCupomAberto = p.operacao;
        acoes.push_back({TipoDeAcao::CancelaCupomAberto, doCupomAberto, impressora.coo});
        if (doCupomAberto != 0)
            acoes.push_back({TipoDeAcao::CancelaVenda, doCupomAberto, impressora.coo});
    }
    const int cooFechado = impressora.cupomAberto ? impressora.coo - 1 : impressora.coo;

    for (const Pendencia& p : ordem) {
        if (p.operacao == doCupomAberto && doCupomAberto != 0) {
            acoes.push_back({TipoDeAcao::ApagaDoDiario, p.operacao, p.coo});
            continue;
        }
        std::optional<TipoDeAcao> tipo;
        switch (p.situacaoNoBanco) {
        case 1:
            if (p.operacao == operacaoDaTela && cooFechado < p.coo &&
                p.estado.value_or(EstadoDoFechamento::NadaImpresso) ==
                    EstadoDoFechamento::NadaImpresso)
                continue; // a venda da tela, antes do papel: o F11 dela segue
            tipo = decideAberta(p, cooFechado);
            break;
        case 3:
            // o cancelamento de um cupom fechado: a impressora o fez se um documento veio depois
            if (p.estado == EstadoDoFechamento::Cancelando && p.cancelaCupomFechado &&
                cooFechado > p.coo)
                tipo = TipoDeAcao::CancelaVenda;
            break;
        default: // cancelada, ou a operação sumiu: nada a fazer no banco
            break;
        }
        if (tipo) {
            // só o "Cancelando" chegou ao papel entre os cancelados: o cupom saiu e foi cancelado
            const bool nuncaImpresso = *tipo == TipoDeAcao::CancelaVenda &&
                                       p.estado != EstadoDoFechamento::Cancelando &&
                                       p.estado != EstadoDoFechamento::Cancelado;
            acoes.push_back({*tipo, p.operacao, p.coo, nuncaImpresso});
        }
        if (p.estado) // o que está no diário sai dele depois de resolvido
            acoes.push_back({TipoDeAcao::ApagaDoDiario, p.operacao, p.coo});
    }
    return acoes;
}
