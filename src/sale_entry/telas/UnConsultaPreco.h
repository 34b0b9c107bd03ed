#pragma once

#include "Query.h"
#include "ServicosCaixa.h"

#include <QDialog>

class ModeloGrade;
class TelaDeVenda;
class QLabel;
class QLineEdit;
class QTableView;

// "Consultar Preço": descrição, preço, estoque e foto de um código, sem registrar nada.
class TfrmConsultaPreco : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConsultaPreco(const ServicosCaixa& caixa, TelaDeVenda& tela,
                               QWidget* pai = nullptr);

    // O tipo de preço da natureza do caixa (0 quando não há); 8 são as faixas de quantidade.
    int IdTpPreco();
    void Consulta(); // Enter

    QLineEdit* meCodigo;
    QLabel* lbDescricao;
    QLabel* lbValor;
    QLabel* lbEstoque;
    QLabel* lbTitValor;
    QLabel* lbTitEstoque;
    QLabel* Image1;
    QTableView* dbGrid;
    fb::Query IBQ_ProdutoValorQtd;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ServicosCaixa m_caixa;
    TelaDeVenda& m_tela;
    ModeloGrade* m_faixas;
};

// O tipo de preço da natureza (0 quando ela não tem): usado pela consulta e pela pesquisa.
int TipoDePrecoDaNatureza(const ServicosCaixa& caixa);
