#pragma once

#include "ReciboDoPedido.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <stdexcept>

class IniLocal;
class Tdm;
struct ServicosCaixa;

// A impressora de pedidos que não imprimiu: a mensagem já em português, para o operador.
class FalhaDaImpressoraDePedidos : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Os dados do pedido de uma venda fechada, lidos do banco: a empresa, o cliente, a natureza, os
// itens, os totais, o pagamento e os saldos que o fechamento gravou na operação. Serve ao fim do
// fechamento e à reimpressão.
DadosDoRecibo LeDadosDoRecibo(Tdm& dm, int idOperacao, const QDateTime& agora);

// O pedido na porta do caixa (ImprimePedido 1: LPT1, 2: LPT2, como o INI local as mapeia; outro
// valor: nada). A escrita corre fora da linha das telas e espera no máximo o prazo das portas
// do INI local. A porta que não abre, não aceita tudo ou não responde no prazo lança
// FalhaDaImpressoraDePedidos.
void ImprimePedido(const DadosDoRecibo& dados, const IniLocal& ini, int porta);

// O pedido da venda fechada na impressora de pedidos do caixa, quando ele tem uma: com os dados
// que o fechamento já leu da operação, ou lidos agora. Uma falha é mostrada ao operador e
// registrada no log, nunca lançada: a venda já está gravada.
void ImprimePedidoDaVenda(const ServicosCaixa& caixa, int idOperacao,
                          const std::optional<DadosDoRecibo>& lidos = std::nullopt);
