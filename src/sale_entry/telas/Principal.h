#pragma once

#include "Currency.h"
#include "EstadoVenda.h"
#include "IniLocal.h"
#include "ProtocoloImpressora.h"
#include "Query.h"
#include "RegistroDeItem.h"
#include "ServicosCaixa.h"
#include "SessaoCaixa.h"
#include "StoredProc.h"
#include "TelaDeVenda.h"

#include <QDate>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class FimDaAplicacao;
class Mensagens;
class Relogio;
class CalculoICMS;
class Tdm;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPixmap;

// A tela de venda, janela principal do caixa: mostra a venda em curso (o EstadoVenda do caixa:
// operação aberta, itens, total), lê as configurações do caixa do INI local e tem as rotinas que
// várias telas usam. Enquanto existe, é a tela que o protocolo da impressora avisa.
//
// Vida útil: do fim do login até o fim do programa; o caixa dos serviços vive mais que ela.
class TfrmPrincipal : public QWidget, public CaixaDaImpressora, public TelaDeVenda
{
    Q_OBJECT
public:
    explicit TfrmPrincipal(const ServicosCaixa& servicos, QWidget* pai = nullptr);
    ~TfrmPrincipal() override;

    const ServicosCaixa& servicos() const { return m_servicos; }
    Tdm& dm() { return m_servicos.dm; }
    const SessaoCaixa& sessao() const { return m_servicos.sessao; }
    const QString& caminhoExecutavel() const { return m_servicos.caminhoExecutavel; }
    Mensagens& mensagens() { return m_servicos.mensagens; }
    Relogio& relogio() { return m_servicos.relogio; }
    ProtocoloImpressora& protocolo() { return m_servicos.protocolo; }
    QString caminhoIniLocal() const;

    // ---- eventos e rotinas
    void FormActivate();
    void FormShow();
    void AtualizaValores();
    static QString TiraPontos(const QString& texto);
    static constexpr int ColunasBobina = EstadoVenda::ColunasBobina;
    int AdicionaID(const QString& tabela, const QString& campo);
    QString MostraFotoProduto(const QString& codigo);
    // Mostra a foto do produto, ou a figura padrão quando não há (falha ao carregar é ignorada).
    void ExibeFotoProduto(const QString& codigo) override;
    void GravaLog(int iEventoLog);
    void CancelaNF() override;

    // ---- registro de itens (o caminho é o RegistroDeItem)
    // Enter: acha o produto digitado, dá o preço, valida e grava o item.
    void RegistraItem();

    // ---- TelaDeVenda
    void escreveBobina(const QString& linha) override;
    void limpaBobina() override;
    void mostraItem() override;
    // lbTotal2 mostra o total da venda (estado.total).
    void mostraTotal() override;
    // A "limpeza da entrada" na tela (o estado já limpo por quem chama), com o cursor no código.
    void LimpaEntrada() override;
    void mostraQuantidade(const QString& texto) override;
    void mostraCodigo(const QString& codigo) override;
    void bloqueia(bool bloqueada) override;
    // Lê as configurações do caixa do INI local nos campos (usado na ativação e pelas
    // configurações gerais depois de salvar).
    void LeConfiguracoes();
    bool faltaConfiguracao() const;

    // ---- CaixaDaImpressora
    int modeloImpressora() const override { return configuracoes.iModeloImpressora; }
    int operacaoAberta() const override { return estado.idNFComercio; }
    void mostraPainel(const QString& texto) override;

    // ---- controles
    QLineEdit* meCodigo;
    QLabel* lbQuantidade;
    QLabel* lbUnidade;
    QLabel* lbUnitario;
    QLabel* lbTotal1;
    QLabel* lbTotal2;
    QLabel* lbDescricao;
    QPlainTextEdit* mmBobina;
    QLabel* Image1;
    QLabel* Panel1;
    QLabel* lbControle;
    QLabel* Label4;

    // ---- componentes não visuais
    fb::Query IBQ_Gen;
    fb::Transaction& IBT_Gen; // a transação geral do caixa

    // ---- a venda em curso (do caixa; esta tela a mostra)
    EstadoVenda& estado;
    // ---- da própria tela
    bool fecha = false;
    QString teste;

    // ---- configurações do caixa (do caixa), lidas do INI local inteiras
    ConfiguracoesCaixa& configuracoes;

    // Sem venda na tela e sem cliente por esse tempo, a transação começada para o próximo primeiro
    // item é confirmada de vez (os testes a encurtam).
    static constexpr std::chrono::minutes LiberacaoDaTransacaoOciosa{2};
    void defineLiberacaoDaTransacaoOciosa(std::chrono::milliseconds espera);

    // Teclas: a janela vê cada tecla antes dos controles.
    void FormKeyPress(int tecla);
    void FormKeyUp(int tecla, Qt::KeyboardModifiers modificadores);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    struct Direitos {
        bool administrativo;
        bool comercial;
    };
    // Os direitos do operador em sis_usuario, lidos na hora (a retaguarda pode mudá-los).
    Direitos direitosDoOperador();
    void montaTela();
    void teclaF9(bool administrativo);
    void teclaF11();
    void teclaF12();
    void mostraFigura(const QPixmap& figura);
    void mostraControle();

    // Depois de uma venda ou ao aparecer: o primeiro item da próxima já encontra a operação
    // preparada (RegistroDeItem::PreparaProximaOperacao).
    void preparaProximaOperacao();
    static constexpr std::chrono::milliseconds EsperaPeloCaminhoEmCurso{200};

    const ServicosCaixa m_servicos;
    RegistroDeItem m_registro;
    QTimer m_preparo;
    QTimer m_liberacao;
};
