#pragma once

#include "CopiaDeOperacao.h"
#include "ServicosCaixa.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class TelaDeVenda;

// "Copiar Operação" (F8): o número de controle (só dígitos) e, no Enter, a cópia da operação
// posta na tela de venda, com o andamento enquanto grava. Uma recusa deixa a janela aberta com
// o número selecionado.
class TfrmDuplicarOperacao : public QDialog
{
    Q_OBJECT
public:
    TfrmDuplicarOperacao(const ServicosCaixa& caixa, TelaDeVenda& tela, QWidget* pai = nullptr);

    void Copia(); // Enter

    QLineEdit* mskControle;
    QLabel* Label3;
    QProgressBar* Gauge1;
    int iidDocumentoNovo = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ServicosCaixa m_caixa;
    CopiaDeOperacao m_copia;
};
