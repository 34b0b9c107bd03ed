#pragma once

#include "RecebimentoDaOperacao.h"
#include "ServicosCaixa.h"

#include <QDialog>

class QLabel;
class QLineEdit;

// "Confirmar Recebimento" (F12): um documento depois do outro; o total do último confirmado
// fica na tela e o número selecionado, pronto para o próximo.
class TfrmConfirmarRecebimento : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmConfirmarRecebimento(const ServicosCaixa& caixa, QWidget* pai = nullptr);

    void Confirma(); // Enter

    QLineEdit* mskControle;
    QLineEdit* ceLiquido;
    QLabel* sb; // linha de situação

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ServicosCaixa m_caixa;
    RecebimentoDaOperacao m_recebimento;
};
