#pragma once

#include "ServicosCaixa.h"

#include "Query.h"

#include <QDialog>
#include <QHash>

class ComboPesquisa;
class QCheckBox;
class QComboBox;
class QLineEdit;

// "Configurações Gerais": as configurações do caixa (seção Configuracoes do INI local). Lê os
// valores da tela principal ao abrir; ao salvar valida, grava o INI e relê os campos da tela
// principal.
class TfrmConfiguracoesGerais : public QDialog
{
    Q_OBJECT
public:
    TfrmConfiguracoesGerais(const ServicosCaixa& caixa, QWidget* pai = nullptr);

    void FormActivate();
    void Salvar();
    void cbCidadeChange();
    // A primeira mensagem de validação que se aplica; vazia quando está tudo informado.
    QString validacao() const;

    ComboPesquisa* cbModeloImpressora;
    QComboBox* cboImpressoraPedidoOrcamento;
    ComboPesquisa* cbNossaEmpresa;
    ComboPesquisa* cbCidade;
    QLineEdit* meSerie;
    QLineEdit* meHistorico;
    ComboPesquisa* cbCentroCusto;
    QCheckBox* ckbReceberFechamento;
    QLineEdit* meEstado;
    ComboPesquisa* cbTipoOperacao;
    ComboPesquisa* cbCliente;
    ComboPesquisa* cbPlanoPagamento;
    ComboPesquisa* cbFormaPagto;
    ComboPesquisa* lkVendedor;
    ComboPesquisa* rxlkMotivo;
    fb::Query qrMotivoFinanc;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void montaTela();

    ServicosCaixa m_caixa;
    QHash<int, QString> m_estadoDaCidade;
    bool m_ativada = false;
};
