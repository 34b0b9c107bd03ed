#pragma once

#include "Query.h"
#include "ServicosCaixa.h"

#include <QWidget>
#include <optional>

class ComboPesquisa;
class ModeloGrade;
class TelaDeVenda;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;

// "Pesquisa de Produtos": procura por nome, código, código do fabricante, palavra-chave e quatro
// classificações; mostra preço, estoque, foto e as faixas de preço por quantidade; Enter na grade
// leva o produto à confirmação. Fica aberta ao lado da tela de venda (não modal).
class TfrmPesquisaProduto : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmPesquisaProduto(const ServicosCaixa& caixa, TelaDeVenda& tela,
                                 QWidget* pai = nullptr);

    void FormActivate();
    void FormShow();
    void Pesquisa();     // Enter fora da grade
    void NovaPesquisa(); // F3
    void Confirma();     // Enter na grade
    void ProdutoAtual(); // a linha mudou

    QLineEdit* meProduto;
    QLineEdit* meCodigoInterno;
    QLineEdit* meCodigoFabricante;
    QLineEdit* mePalavraChave;
    ComboPesquisa* cbFabricante;
    ComboPesquisa* cbTipoProduto;
    ComboPesquisa* cbGrupoProduto;
    ComboPesquisa* cbAplicacaoProduto;
    QCheckBox* ckbIncluirInativos;
    QCheckBox* ckbIncluirSemEstoque;
    QTableView* DBGrid1;
    QTableView* GridPrecoQtd;
    QTableView* GridQtdValor;
    QLabel* Image1;
    QLabel* Label10;
    QLabel* Label12;

    fb::Query IBQ_FABRICANTE;
    fb::Query IBQ_TP_PRODUTO;
    fb::Query IBQ_GRUPO_PRODUTO;
    fb::Query IBQ_APLICACAO;
    fb::Query IBQ_ProdutoValorQtd;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    void montaTela();
    void umCriterio(QLineEdit* editado);
    QTableView* gradeVisivel() const;
    void mostraContagem();
    QString comandoDaPesquisa(const QString& palavraNoIndice) const;
    void abrePesquisa(const QString& palavraNoIndice);
    bool temPalavrasNoIndice();

    ServicosCaixa m_caixa;
    TelaDeVenda& m_tela;
    ModeloGrade* m_produtos;
    ModeloGrade* m_produtosSemPreco;
    ModeloGrade* m_faixas;
    bool m_ativada = false;
    std::optional<bool> m_temPalavras;
};
