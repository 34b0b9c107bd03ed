#pragma once

#include <optional>
#include <vector>

// Onde o fechamento de uma operação estava quando o diário foi gravado pela última vez. Cada
// estado é gravado antes do passo da impressora que ele anuncia: "Imprimindo" antes de abrir o
// cupom, "Cancelando" antes de cancelá-lo; "Impresso" logo depois de o cupom fechar.
enum class EstadoDoFechamento {
    NadaImpresso, // a operação guarda o número reservado; a impressora ainda não foi tocada
    Imprimindo,
    Impresso,
    Cancelando,
    Concluido,
    Cancelado,
};

// Um fechamento desta impressora que ainda pede conferência: a entrada do diário, a linha da
// operação no banco, ou as duas.
struct Pendencia {
    int operacao = 0;
    int coo = 0; // o número com que o cupom sai (ou saiu)
    // Sem valor: o banco tem a operação com o número do cupom e a série desta impressora, mas o
    // diário não a conhece (a queda veio entre o banco e o diário, ou o diário se perdeu).
    std::optional<EstadoDoFechamento> estado;
    // "Cancelando" de um cupom já fechado (o cancelamento do último cupom), e não de um aberto.
    bool cancelaCupomFechado = false;
    int situacaoNoBanco = 1; // ID_ST_NF: 1 aberta, 3 fechada, 4 cancelada; 0 a operação sumiu
};

struct EstadoDaImpressora {
    int coo = 0; // o número do último documento (o do cupom aberto, quando há um)
    bool cupomAberto = false;
};

enum class TipoDeAcao {
    CancelaCupomAberto, // na impressora; a operação dele (se houver) vem cancelada em seguida
    ConcluiVenda,       // o cupom saiu: a venda é registrada com os tributos do dia dela
    CancelaVenda,       // o cupom não saiu (ou foi cancelado): a operação é cancelada
    ApagaDoDiario,      // banco e impressora já concordam: a entrada só sai do diário
};

struct Acao {
    TipoDeAcao tipo;
    int operacao = 0; // 0: um cupom aberto que não é de operação nenhuma
    int coo = 0;
    // CancelaVenda de um cupom que nunca chegou ao papel: o número reservado volta a ser de
    // ninguém (outro documento pode tê-lo levado).
    bool liberaNumero = false;
    bool operator==(const Acao&) const = default;
};

// O que fazer, em ordem, com os fechamentos pendentes diante do estado da impressora. A operação
// da tela de venda (operacaoDaTela) que ainda não chegou ao papel fica como está: o F11 que vai
// rodar é dela.
//
// A decisão de "impresso" nunca vem só da ordem dos números: um cupom cancelado não anda o COO e
// outros documentos (leitura X, redução Z, cancelamento) andam; por isso vale o estado gravado
// antes de cada passo, e o número só decide entre "abriu" e "não abriu" quando o diário diz que a
// impressão começou.
std::vector<Acao> PlanejaRecuperacao(const std::vector<Pendencia>& pendencias,
                                     const EstadoDaImpressora& impressora, int operacaoDaTela = 0);
