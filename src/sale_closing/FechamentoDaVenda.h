#pragma once

#include "Currency.h"
#include "ServicosCaixa.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class ImpressoraDoFechamento;
class TelaDeVenda;

// O que a tela "Fechar Operação" entrega ao fechamento: as escolhas e os valores dela, já
// conferidos.
struct DadosDoFechamento {
    int natureza = 0;
    int vendedor = 0;       // 0: nenhum
    int plano = 0;          // 0: nenhum
    bool diversasFormas = false; // o plano deu lugar às diversas formas de pagamento
    int forma = 0;
    QString formaTexto;     // a forma como a lista a mostra (vai para o cupom)
    int tabelaFrete = 0;    // 0: sem escolha
    QString documentoCliente;
    bool clienteInformado = false; // edCNPJ preenchido
    Currency preco, desconto, porcentagemDesconto, liquido, despesaFinanceira, frete;
    Currency primeiraParcela, saldoAnterior, pago, troco, saldoRestante;
    bool usarSaldoAnterior = false;
    Currency trocoDasFormas; // o troco das diversas formas (itValorTroco)
};

// O caminho do fechamento da venda, sem tela: numeração, cupom fiscal pela impressora do modelo
// do caixa, gravação da operação, comissões, ICMS, contas a receber e a venda do caixa vazia.
// Escrito uma vez sobre ImpressoraDoFechamento. Recusas até o número do cupom terminam com
// ParadaSilenciosa depois do aviso; dali em diante o fechamento vai até o fim e o que falhar fica
// no log.
//
// Vida útil: a de um fechamento (a tela o cria a cada F11); o caixa e a tela vivem mais.
class FechamentoDaVenda {
public:
    // A pergunta da venda atípica ("S" ou "N"), feita pela tela.
    using Pergunta = std::function<QString(const QString&)>;

    FechamentoDaVenda(const ServicosCaixa& caixa, TelaDeVenda& tela, Pergunta perguntaAtipica);

    void FechaOperacao(const DadosDoFechamento& dados);
    // Identidade da impressora e a conferência com o banco antes de qualquer cupom novo: um
    // cupom que ficou aberto é cancelado com a sua operação; um cupom fechado cuja venda ficou
    // sem registro completo tem a venda concluída. O operador é avisado do que foi feito.
    void IniciaImpressora();

    QString sTextoLei;
    // O carnê de uma venda a prazo do modelo 40, depois de a venda estar gravada: a tela mostra a
    // prévia de impressão. Sem ele, nada.
    std::function<void(int idOperacao)> imprimeCarne;
    Currency cVALOR_OUTROS_TRIBUTOS, cVALOR_OUTROS_TRIBUTOS_EST;

private:
    struct Numeracao {
        int modelo = 0;
        QString serie;
        int numero = 0;
    };
    Numeracao numeraDocumento(const DadosDoFechamento& d);
    // Toma o próximo número da série e o grava na operação, numa transação; 0 sem numeração.
    int tomaNumero(const Numeracao& n);
    void preparaImpressora(ImpressoraDoFechamento& impressora);
    std::unique_ptr<ImpressoraDoFechamento> impressoraDoCaixa();
    // Número de série, cupom aberto (cancelado, com aviso) e as operações deixadas no meio.
    void confereComOBanco(ImpressoraDoFechamento& impressora);
    void abreCupom(ImpressoraDoFechamento& impressora, const DadosDoFechamento& d);
    std::vector<QString> validaAliquotas();
    void vendeItens(ImpressoraDoFechamento& impressora, const std::vector<QString>& aliquotas);
    // O diário: a operação com tudo o que a tela escolheu e o número com que o cupom vai sair,
    // ainda aberta; falso quando a operação não foi achada.
    bool registraOperacao(const Numeracao& numero, bool fiscal, const DadosDoFechamento& d, int cupom);
    void corrigeNumeroDoCupom(int id, int numero);
    void escreveTotaisNaBobina(const DadosDoFechamento& d);
    // Depois do cupom fechado (ou sem cupom): o ICMS, a situação de fechada, os eventos 3 e 4 e o
    // commit de verdade. Serve ao fechamento e à recuperação.
    void concluiOperacao(int id, bool fiscal);
    // As operações deixadas no meio por um fechamento desta impressora, dado o último cupom da
    // impressora e se ele estava aberto (e acaba de ser cancelado).
    void recuperaOperacoes(bool cupomCancelado, int ultimoCupom);
    void fechaCupom(ImpressoraDoFechamento& impressora, const DadosDoFechamento& d);
    // Falso quando a natureza não é financeira (nada a receber).
    bool geraContasAReceber(const DadosDoFechamento& d);
    void limpaTelaDeVenda();

    ServicosCaixa m_caixa;
    TelaDeVenda& m_tela;
    Pergunta m_perguntaAtipica;
    QString m_aliquotasImpressora; // as alíquotas lidas da impressora no fechamento
};
