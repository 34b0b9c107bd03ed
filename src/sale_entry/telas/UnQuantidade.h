/*
 * Declares the quantity dialog. It keeps a copy of ServicosCaixa and a reference to the sale
 * screen, whose quantity display Confirma updates.
 */
#pragma once

#include "ServicosCaixa.h"

#include <QDialog>

class TelaDeVenda;
class QLineEdit;

// "Alterar Quantidade": a quantidade do próximo item.
class TfrmQuantidade : public QDialog
{
    Q_OBJECT
public:
    TfrmQuantidade(const ServicosCaixa& caixa, TelaDeVenda& tela, const QString& quantidade,
                   QWidget* pai = nullptr);
    void Confirma(); // Enter

    QLineEdit* ceQuantidade;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ServicosCaixa m_caixa;
    TelaDeVenda& m_tela;
};
