#pragma once

#include "ServicosCaixa.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

// "Outras Funções": o menu do fim do dia (leitura X, redução Z, configurações gerais, funções da
// impressora, cancelamento do cupom, sair do sistema). Na NFC-e (modelo 65) não há ECF: no lugar
// das funções dele, a reimpressão do último DANFE e a fila da contingência. As teclas agem ao
// soltar; os dígitos do teclado principal e do numérico valem o mesmo.
class TfrmOutrasFuncoes : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOutrasFuncoes(const ServicosCaixa& caixa, QWidget* pai = nullptr);

    void FormActivate();
    void FormKeyUp(int tecla);
    void SairDoSistema();
    // Tecla 6: o pedido da última venda fechada neste caixa, de novo na impressora de pedidos.
    void ImprimePedidoDeNovo();
    // Teclas 7 e 8, só na NFC-e.
    void ReimprimeUltimoDanfe();
    void MostraFilaNFCe();

    QLabel* lb1;
    QLabel* lb2;
    QLabel* lb3;
    QLabel* lb4;
    QLabel* lb5;
    QLabel* lb6;
    QLabel* lb7;
    QLabel* lb8;
    QLabel* lb9;
    QLabel* Label12;
    QLabel* sb; // linha de situação
    QPlainTextEdit* Memo1;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    bool nfce() const;

    ServicosCaixa m_caixa;
};
