#pragma once

#include "PagamentoEmFormas.h"
#include "ServicosCaixa.h"

#include <QDialog>

class ComboPesquisa;
namespace fb
{
class Query;
}
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// " Detalhes do Pagamento": as formas (dinheiro, cheques, cartões) com que o cliente paga a
// operação. As entradas ficam em cdsFormas da tela principal; o dinheiro tem uma entrada só.
class TfrmFormasPagamento : public QDialog
{
    Q_OBJECT
public:
    static constexpr int FormaDinheiro = ValoresPagamento::FormaDinheiro;

    TfrmFormasPagamento(const ServicosCaixa& caixa, ValoresPagamento& valores,
                        QWidget* pai = nullptr);

    void FormShow();
    bool ValidaPagamento();
    void Incluir(); // btIncluir
    void Excluir(); // bteXCLUIR, sobre a linha corrente da grade
    void Fechar();  // BitBtn1
    void AtualizaResumo();
    void MostraCamposCheque(int idForma);
    void LimpaCampos();

    ComboPesquisa* lkFormaPagto;
    QLineEdit* CurrencyEdit1;
    QLineEdit* DateEdit1;
    QLabel* lbCodBanco;
    QLineEdit* edCodBanco;
    QLabel* lbNrcheque;
    QLineEdit* ednrCheq;
    QPushButton* btIncluir;
    QPushButton* bteXCLUIR;
    QPushButton* BitBtn1;
    QTableWidget* grade;
    QLabel* lbValortotal;
    QLabel* lbValorReceb;
    QLabel* lbVlrRestante;
    QLabel* lbVlrTroco;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void mostraGrade();
    void carregaFormas(fb::Query& formas);
    void defineValor(Currency valor);

    ServicosCaixa m_caixa;
    ValoresPagamento& m_valores;
};
