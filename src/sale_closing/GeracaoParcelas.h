#pragma once

#include <functional>

#include "Currency.h"
#include "Query.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <map>
#include <vector>

class Tdm;

// Os valores das parcelas de um plano: a primeira (F), cada uma das outras (E) e a diferença (D)
// que vai na última. Sem primeira informada, F = E = T / n arredondado; com ela, o resto é
// dividido e cortado em duas casas.
struct PlanoDeValores {
    Currency primeira;
    Currency cada;
    Currency diferenca;
};
PlanoDeValores PlanoDeParcelas(Currency total, Currency primeiraInformada, int parcelas);

// O que as contas a receber leem da operação já gravada.
struct OperacaoFinanceira {
    int id = 0;
    Currency totalNF;
    int plano = 0;
    int natureza = 0;
    QDate emissao;
    int empresa = 0;
    fb::Value conta;
    int numero = 0;
    int tipoPagamento = 0;
    int cliente = 0;
    Currency retencaoIR, retencaoPIS, retencaoCOFINS, retencaoCSLL;

    static OperacaoFinanceira doBanco(fb::Database& banco, fb::Transaction& tr, int id);
    // Da linha já em memória (a operação que o fechamento acabou de gravar na mesma transação):
    // `campo` dá o valor de uma coluna pelo nome.
    static OperacaoFinanceira daLinha(int id, const std::function<fb::Field(const char*)>& campo);
};

// Uma entrada da lista de formas de pagamento da venda.
struct EntradaPagamento {
    int idForma = 0;
    QDate dtVencimento;
    Currency VlrRecebido;
    QString codBanco;
    QString NumeroCheque;
};

// A geração das contas a receber de uma venda fechada (MOV_FINANCEIRO), montadas na memória e
// gravadas num comando só. Cada linha tem a chave do procedimento SP_GEN_MOV_FINANCEIRO_ID_PRY e
// o documento "número/letra".
class GeracaoParcelas
{
public:
    GeracaoParcelas(fb::Database& banco, fb::Transaction& transacao);

    // Gerar as contas de uma operação pode ser repetido (a repetição depois de uma conexão
    // perdida): cada geração apaga as contas a receber que a operação tinha e grava as suas numa
    // unidade só; uma falha no meio não deixa nem as novas pela metade nem as antigas apagadas.
    // Só uma operação ainda aberta no caixa passa por aqui (uma com conta baixada na retaguarda
    // não se abre no caixa): as contas dela são as que uma geração anterior gravou.

    // Uma linha por parcela do plano da operação. formaEscolhida é a forma do fechamento:
    // quando não é negativa, vale nas parcelas. Um plano de mais de 24 parcelas, ou sem o prazo
    // de uma delas, é recusado antes de qualquer gravação.
    void GerarParcelas(const OperacaoFinanceira& op, Currency primeiraParcela, int formaEscolhida);
    // Uma linha já baixada por forma de pagamento; antes, a devolução do que passou do dinheiro
    // recebido, quando o troco passa dele.
    void GerarParcelasDiversaFormasPagamento(const OperacaoFinanceira& op,
                                             const std::vector<EntradaPagamento>& formas,
                                             Currency troco, Currency dinheiro, int motivoCaixa,
                                             const QDateTime& agora);

private:
    // Uma conta ainda na memória: coluna (em maiúsculas) e valor; a que falta vai nula.
    using Linha = std::map<QString, fb::Value>;

    // A linha da devolução do que passou do dinheiro recebido.
    Linha GerarParcelaValorMaiorRecebido(const OperacaoFinanceira& op, const QDate& vencimento,
                                         Currency troco, Currency dinheiro, int motivoCaixa,
                                         int tipoDoMotivoCaixa, const QDateTime& agora);
    Linha novaLinha(const OperacaoFinanceira& op, int motivo, int tipoMovimento);
    // As contas que a operação tinha saem e estas entram, numa unidade só.
    void grava(int idOperacao, const std::vector<Linha>& linhas);

    fb::Database& m_banco;
    fb::Transaction& m_transacao;
};
