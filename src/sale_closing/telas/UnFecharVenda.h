#pragma once

#include "Currency.h"
#include "FechamentoDaVenda.h"
#include "LocalizaCliente.h"
#include "ServicosCaixa.h"
#include "TotaisFechamento.h"
#include "UnFormasPagamento.h"

#include <QDialog>
#include <optional>
#include <vector>

class ComboPesquisa;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TelaDeVenda;

// "Fechar Operação": cliente, vendedor, natureza, forma e plano de pagamento, entrega, desconto
// e canal de divulgação da operação aberta na tela principal e, quando o caixa recebe no
// fechamento, o valor pago, o troco e o saldo do cliente. As listas de forma, plano, vendedor,
// entrega e canal escrevem direto no buffer da operação corrente do módulo de dados.
class TfrmFecharVenda : public QDialog
{
    Q_OBJECT
public:
    TfrmFecharVenda(const ServicosCaixa& caixa, TelaDeVenda& tela, QWidget* pai = nullptr);

    // O total dos produtos da operação (cePreco), posto pela tela de venda antes de abrir.
    void definePreco(Currency preco);
    // As contas que a tela mostra, em dinheiro exato: o que foi calculado por último, nunca o
    // texto das caixas lido de volta.
    const EntradaTotais& entradaDosTotais() const { return m_entrada; }
    const Totais& totais() const { return m_totais; }
    Currency liquido() const { return m_entrada.preco - m_entrada.desconto; }

    void FormShow();
    void FormActivate(); // uma vez por tela
    void RecalculaTotais();
    void lkCodigoClienteChange();
    void FormaPagtoChange();
    void ceDescontoChange();
    void ceDescontoExit();
    void cePorcentagemDescExit();
    void edCNPJExit();
    // F4 e F2: o cadastro do cliente escolhido ou de um novo; o documento que ele deixa escolhe
    // o cliente da venda.
    void teclaF4();
    void teclaF2();
    // F5: as listas lidas de novo do banco (um plano ou uma forma cadastrados na retaguarda
    // durante a sessão), com as escolhas da tela mantidas.
    void teclaF5();
    void clienteDoCadastro(const QString& documento);
    // As conferências do F11, na ordem; falso na primeira que recusa.
    bool ConfereFechamento();
    // Os valores digitados cabem nas colunas e no recibo; falso, com a mensagem, no primeiro que
    // não cabe (antes de qualquer gravação ou impressão).
    bool ConfereValoresDigitados();
    bool VerificaDescontoMaximo(int idNFComercio);
    void ckTrocoClick();
    void ckSaldoRestanteClick();
    void ckSaldoAnteriorClick();
    void btDetalhesPagamentoClick();
    int LocalizaCliente(const QString& texto, bool cria);
    // O fechamento (FechamentoDaVenda com os dados desta tela): numera, imprime o cupom, grava a
    // operação, as comissões, o ICMS e as contas a receber, e devolve a tela de venda vazia.
    // Recusas até o número do cupom deixam esta tela aberta; dali em diante ela sempre fecha.
    void FechaOperacao();
    // Os dados desta tela que o fechamento usa.
    DadosDoFechamento dadosDoFechamento();
    // Identidade da impressora e recuperação de um cupom que ficou aberto nela.
    void IniciaImpressora();

    QString sTextoLei;
    Currency cVALOR_OUTROS_TRIBUTOS, cVALOR_OUTROS_TRIBUTOS_EST;

    QLineEdit* edCNPJ;
    QLabel* lblNomeCliente;
    ComboPesquisa* lkCodigoVendedor;
    ComboPesquisa* cbVendedor;
    ComboPesquisa* lkNatOperacao;
    ComboPesquisa* lkFormaPagto;
    QPushButton* btDetalhesPagamento;
    QLabel* Label9;
    ComboPesquisa* lkPlanoPagamento;
    QLineEdit* cePrimeiraParcela;
    QLineEdit* cePreco;
    QLineEdit* ceValorBaseDesconto;
    QLineEdit* ceDesconto;
    QLineEdit* cePorcentagemDesc;
    QLineEdit* ceLiquido;
    ComboPesquisa* lkTabelaFrete;
    QLineEdit* ceValorFrete;
    QLineEdit* ceValorTotal;
    QLineEdit* ceValorDespesaFinanc;
    QLineEdit* ceValorParcela;
    QLineEdit* ceValorTotalOperacao;
    QCheckBox* ckSaldoAnterior;
    QLineEdit* ceSaldoAnterior;
    QLineEdit* ceValorAPagar;
    QLineEdit* ceValorPago;
    QCheckBox* ckTroco;
    QLineEdit* ceTroco;
    QCheckBox* ckSaldoRestante;
    QLineEdit* ceSaldoRestante;
    ComboPesquisa* lkCanalDivulgacao;
    QLabel* lbFecharCupom;
    QWidget* grupoRecebimento; // do "Saldo Anterior" ao "Saldo Restante"

    int itCodCliente = 0;
    int it_iIdPessoa = 0;
    Currency cTotalPorcentagem;
    int iqtdeParcela = 1;
    ValoresPagamento pagamento; // itValorTotal, itValorRecebido, itValorRestante, itValorTroco
    QString teste;

    static Currency Valor(const QLineEdit* caixa);
    static void Mostra(QLineEdit* caixa, Currency valor,
                       const QString& mascara = QStringLiteral("#,##0.00"));

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void ligaAoRegistro(ComboPesquisa* combo, const char* coluna);
    void escreveNoRegistro(const char* coluna, int valor);
    int doRegistro(const char* coluna);
    // O valor da operação; o padrão do caixa quando ela não tem.
    int doRegistroOuPadrao(const char* coluna, int padrao);
    Currency saldoDoCliente();
    // O cliente lido uma vez por escolha: a abertura, a conta dos totais e o F11 usam a mesma
    // leitura.
    const ClienteDoFechamento& dadosDoCliente(int id);
    // As listas da sessão nos combos, com as escolhas mantidas; relidas do banco uma vez quando a
    // operação tem uma escolha que elas não têm.
    void carregaListas();
    bool faltaEscolhaDaOperacaoNasListas();
    void ligaEventos();
    void escolheVendedor(int id);
    bool modoDiversasFormas() const;
    void habilitaCanal();
    // A procura de clientes desta tela: várias linhas abrem "Pessoas Encontradas".
    ProcuraCliente procuraCliente();
    // O fechamento com a pergunta da venda atípica feita por esta tela.
    FechamentoDaVenda fechamento();
    QString perguntaAtipica(const QString& pergunta);

    ServicosCaixa m_caixa;
    TelaDeVenda& m_tela;
    QString m_textoProcurado; // o texto de edCNPJ que deu itCodCliente
    Currency m_baseDesconto;  // ceValorBaseDesconto
    std::optional<ClienteDoFechamento> m_cliente;
    bool m_vendedorEscolhivel = true; // o operador tem ST_COMERCIAL
    EntradaTotais m_entrada;          // o que entrou na última conta dos totais
    Totais m_totais;                  // a última conta dos totais
    // "Valor Pago" só vale quando o grupo do recebimento aparece e o operador pôs um valor.
    std::optional<Currency> valorPagoInformado() const;
    bool m_sincronizando = false;
    QLabel* m_teclaValorPago = nullptr; // "F6 - Valor Pago", com o grupo do recebimento
};
