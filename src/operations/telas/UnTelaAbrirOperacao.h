#pragma once

#include "AberturaDeOperacao.h"
#include "Query.h"
#include "ServicosCaixa.h"

#include <QDialog>

class ModeloGrade;
class QLabel;
class QLineEdit;
class QTableView;
class TelaDeVenda;

// "Abrir Operação" (F5): o número de controle, a prévia dos itens da operação com a foto de cada
// um e, no F5, as conferências e a operação na tela de venda. Uma recusa deixa a janela aberta
// com o número selecionado para o operador digitar outro.
class TfrmTelaAbrirOperacao : public QDialog
{
    Q_OBJECT
public:
    TfrmTelaAbrirOperacao(const ServicosCaixa& caixa, TelaDeVenda& tela, QWidget* pai = nullptr);

    // Enter: os itens e o total da operação do número digitado.
    void Previa();
    // F5: confere e abre; a janela fecha quando a operação está na tela de venda.
    void AbreOperacao();

    QLineEdit* mskControle;
    QTableView* DBGrid1;
    QLineEdit* edtQuantidade;
    QLabel* lbUnidade;
    QLineEdit* edtPrecoUnitario;
    QLineEdit* edtPrecoTotal;
    QLineEdit* edtLocalizacao;
    QLineEdit* edtValorTotal;
    QLabel* Image1;
    fb::Query IBQ_Produto;
    fb::Query IBQ_Nf;
    int iidnfcomercio = 0;

protected:
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void mostraItemAtual();

    ServicosCaixa m_caixa;
    AberturaDeOperacao m_abertura;
    ModeloGrade* m_itens;
};
