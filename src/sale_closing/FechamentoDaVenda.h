#pragma once

#include "Currency.h"
#include "DiarioDoFechamento.h"
#include "ReciboDoPedido.h"
#include "ServicosCaixa.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CaminhoNFCe;
class ImpressoraDoFechamento;
struct VendaParaNota;
class TelaDeVenda;

// O que a tela "Fechar Operação" entrega ao fechamento: as escolhas e os valores dela, já
// conferidos.
struct DadosDoFechamento {
    int natureza = 0;
    int vendedor = 0;            // 0: nenhum
    int plano = 0;               // 0: nenhum
    bool diversasFormas = false; // o plano deu lugar às diversas formas de pagamento
    int forma = 0;
    QString formaTexto;  // a forma como a lista a mostra (vai para o cupom)
    int tabelaFrete = 0; // 0: sem escolha
    // O cliente e o canal de divulgação escolhidos na tela; sem valor, ficam os da operação.
    std::optional<int> cliente;
    std::optional<int> canal;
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
class FechamentoDaVenda
{
public:
    // A pergunta da venda atípica ("S" ou "N"), feita pela tela.
    using Pergunta = std::function<QString(const QString&)>;

    FechamentoDaVenda(const ServicosCaixa& caixa, TelaDeVenda& tela, Pergunta perguntaAtipica);

    void FechaOperacao(const DadosDoFechamento& dados);
    // Identidade da impressora e a conferência dela com o banco e o diário, na abertura do caixa
    // e depois de um fechamento interrompido: um cupom que ficou aberto é cancelado com a sua
    // operação; um cupom fechado cuja venda ficou sem registro completo tem a venda concluída; o
    // que não chegou ao papel é cancelado. O operador é avisado do que foi feito. Só uma
    // conferência que terminou dá a primeira venda por feita; a que não terminou é avisada e
    // volta no próximo fechamento, que não imprime nada antes dela.
    void IniciaImpressora();

    QString sTextoLei;
    // O carnê de uma venda a prazo do modelo 40, depois de a venda estar gravada: a tela mostra a
    // prévia de impressão. Sem ele, nada.
    std::function<void(int idOperacao)> imprimeCarne;
    Currency cVALOR_OUTROS_TRIBUTOS, cVALOR_OUTROS_TRIBUTOS_EST;

    // O modelo da NFC-e no INI local: a nota do consumidor no lugar do cupom.
    static constexpr int ModeloNFCe = 65;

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
    // A redução Z pendente de outro dia, ou a de hoje já feita: o aviso do que fazer, antes de
    // qualquer número ou papel.
    void confereDiaFiscal(ImpressoraDoFechamento& impressora);
    std::unique_ptr<ImpressoraDoFechamento> impressoraDoCaixa();
    // A identificação (na primeira venda) e a conferência com o banco; falso, com o aviso ao
    // operador, quando ela não terminou.
    bool confereAntesDoCupom(ImpressoraDoFechamento& impressora, bool identifica);
    // A conferência da impressora com o banco e o diário (PlanejaRecuperacao), e o que ela
    // decide, passo a passo, cada um gravado no diário antes da impressora.
    // O buffer da venda em curso gravado (com a trava e a conferência da operação) antes de uma
    // recuperação da conferência carregar outra operação nele.
    void guardaEscolhasDaVendaEmCurso();
    void confereComOBanco(ImpressoraDoFechamento& impressora);
    std::vector<Pendencia> pendenciasDaImpressora(const QString& serie);
    void executa(const Acao& acao, ImpressoraDoFechamento& impressora, const QString& serie);
    void abreCupom(ImpressoraDoFechamento& impressora, const DadosDoFechamento& d);
    std::vector<QString> validaAliquotas();
    // Vende os itens a partir de `vendidos`, que anda a cada item impresso: depois de uma falha,
    // o mesmo cupom continua do item em que parou.
    void vendeItens(ImpressoraDoFechamento& impressora, const std::vector<QString>& aliquotas,
                    size_t& vendidos);
    // O cupom da venda do começo ao fim, com "Repetir" depois de cada falha; falso quando o
    // operador escolheu cancelar o cupom (a venda foi cancelada junto).
    bool imprimeCupom(ImpressoraDoFechamento& impressora, const DadosDoFechamento& d,
                      const std::vector<QString>& aliquotas, int cupomEsperado);
    // O cancelamento do cupom interrompido com a sua operação, escolhido pelo operador; falso
    // quando a impressora não o fez (a pergunta volta).
    bool cancelaCupomInterrompido(ImpressoraDoFechamento& impressora, int id, bool nadaVendido);
    // O número reservado volta a ser de ninguém quando o fechamento para antes do papel.
    void liberaNumeroReservado(int id);
    // O diário: a operação com tudo o que a tela escolheu e o número com que o cupom vai sair,
    // ainda aberta; falso quando a operação não foi achada.
    bool registraOperacao(const Numeracao& numero, bool fiscal, const DadosDoFechamento& d,
                          int cupom);
    void corrigeNumeroDoCupom(int id, int numero);
    void escreveTotaisNaBobina(const DadosDoFechamento& d);
    // Depois do cupom fechado (ou sem cupom): o ICMS, a situação de fechada, os eventos 3 e 4 e o
    // commit de verdade. Serve ao fechamento e à recuperação.
    // O dia dos tributos é o da abertura do cupom, guardado no diário: a venda concluída por
    // outro processo tem os mesmos tributos que o cupom mostrou.
    // `recibo`, quando dado, recebe o pedido lido antes do commit (com impressora de pedidos).
    void concluiOperacao(int id, bool fiscal, const QDate& diaDosTributos,
                         std::optional<DadosDoRecibo>* recibo = nullptr);
    void fechaCupom(ImpressoraDoFechamento& impressora, const DadosDoFechamento& d);
    // Falso quando a natureza não é financeira (nada a receber).
    bool geraContasAReceber(const DadosDoFechamento& d);

    // NFC-e (FechamentoDaVendaNFCe.cpp): o número com as conferências antes dele, a venda como
    // a nota a pede, e a recuperação na abertura.
    Numeracao reservaNumeroDaNFCe(CaminhoNFCe& nota);
    VendaParaNota vendaParaNota(const DadosDoFechamento& d);
    void recuperaNFCe();

    ServicosCaixa m_caixa;
    TelaDeVenda& m_tela;
    Pergunta m_perguntaAtipica;
    QString m_aliquotasImpressora;     // as alíquotas lidas da impressora no fechamento
    bool m_naturezaFinanceira = false; // a natureza da venda gera contas (registraOperacao)
    QString m_chaveIBPT;               // lida com os totais, para o rodapé do cupom
    DiarioDoFechamento m_diario;
};
