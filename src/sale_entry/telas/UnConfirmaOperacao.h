#pragma once

#include "Query.h"
#include "ServicosCaixa.h"

#include <QWidget>

class TelaDeVenda;
class QLabel;
class QLineEdit;

// "Confirmação da Operação": confirma o produto escolhido na pesquisa com quantidade e, quando o
// produto e o sistema deixam, desconto em valor, em percentual ou um novo preço unitário; Enter
// registra o item na tela de venda. Fica por cima das outras janelas, sem bloquear o programa,
// mas a tela de venda fica desabilitada enquanto ela existe.
class TfrmConfirmaOperacao : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmConfirmaOperacao(const ServicosCaixa& caixa, TelaDeVenda& tela,
                                  QWidget* pai = nullptr);
    ~TfrmConfirmaOperacao() override;

    int iidProduto = 0;

    void FormShow();
    void CarregaProduto(); // também a cada mudança da quantidade
    void Confirma();       // Enter

    QLineEdit* mskProduto;
    QLabel* lblUnidade;
    QLabel* lblUnidade2;
    QLineEdit* ceQuantidade;
    QLineEdit* ceQtdeCaixa;
    QLineEdit* cePrecoTabela;
    QLineEdit* ceDesconto;
    QLineEdit* cePODesconto;
    QLineEdit* cePrecoUnit;
    QLineEdit* cePrecoTotal;
    QLabel* lblPreco;
    QLabel* Label10;
    fb::Query IBQ_Gen;
    fb::Query IBQ_Parametro;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void montaTela();
    void permiteDesconto(bool permite);
    void aoMudarPODesconto();
    void aoMudarDesconto(bool focoNoDesconto, bool focoNoPercentual);
    void aoMudarPrecoUnit();
    double numero(const QLineEdit* e) const;
    void define(QLineEdit* e, double valor, const QString& mascara);

    ServicosCaixa m_caixa;
    TelaDeVenda& m_tela;
    QString m_mascaraValor;
    QString m_mascaraQtde;
    bool m_mostrada = false;
};
