#pragma once

#include "ServicosCaixa.h"

#include <QDialog>

class TelaDeVenda;
class QLabel;
class QLineEdit;

// "Cancelar Ítem": tira um item (ou todos, com 999) da operação aberta na tela de venda.
class TfrmCancelaItem : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCancelaItem(const ServicosCaixa& caixa, TelaDeVenda& tela, QWidget* pai = nullptr);

    void FormActivate();
    void Confirma(); // Enter

    QLineEdit* ceItem;
    QLabel* Label1;
    QLabel* Label2;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void marcaBobina(const QString& linha);
    // O comando de apagar itens da operação da tela, se ela ainda é deste caixa, confirmado já.
    void apagaDaOperacao(const QString& comando);

    ServicosCaixa m_caixa;
    TelaDeVenda& m_tela;
};
