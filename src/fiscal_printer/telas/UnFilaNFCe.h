#pragma once

#include "ServicosCaixa.h"

#include <QDialog>

class QLabel;
class QTableWidget;

// A fila da contingência da NFC-e (Outras Funções, modelo 65): as notas que esperam a
// transmissão e os números que esperam a inutilização, só para ver. As setas andam na grade;
// Esc sai.
class TfrmFilaNFCe : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilaNFCe(const ServicosCaixa& caixa, QWidget* pai = nullptr);

    // Lê a fila do banco próprio do caixa e a põe na grade.
    void CarregaFila();

    QTableWidget* grdFila;
    QLabel* lbTotal;
    QLabel* Label1; // "ESC - Sair"

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    ServicosCaixa m_caixa;
};
