#pragma once

#include "ServicosCaixa.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;

// "Adição de Alíquota": o valor (99,99) e a situação (ICMS ou ISS); "OK" (Enter) programa a
// alíquota na impressora e fecha, Esc fecha.
class TfrmAdicaoAliquota : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAdicaoAliquota(const ServicosCaixa& caixa, QWidget* pai = nullptr);

    void Button2Click();

    QLineEdit* MaskEdit1;
    QRadioButton* RadioButton1; // ICMS
    QRadioButton* RadioButton2; // ISS
    QPushButton* Button2;       // OK <enter>
    QPushButton* Button1;       // Cancelar <ESC>

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ServicosCaixa m_caixa;
};

// "Funções da Impressora": teclas 1 a 6 (ao soltar) e Esc. As de 3 a 6 só servem à biblioteca
// (modelos 38 e 39): no modelo 88, os rótulos ficam desabilitados e as teclas não fazem nada.
class TfrmFuncoesImpressora : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFuncoesImpressora(const ServicosCaixa& caixa, QWidget* pai = nullptr);

    void FormKeyUp(int tecla);

    QLabel* lb1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label1;

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ServicosCaixa m_caixa;
};
