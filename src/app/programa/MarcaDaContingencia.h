#pragma once

#include <QObject>

class QLabel;
class QWidget;
struct VoltaDaFila;

// A marca discreta "CONTINGÊNCIA" no canto da tela de venda enquanto há NFC-e impressas em
// contingência esperando a transmissão; some quando a fila esvazia. A dica diz quantas esperam.
// Fica por cima da tela, no canto de cima à direita, sem mexer no arranjo dela.
//
// Vida útil: a marca é filha da janela (morre com ela); este objeto deve morrer antes da janela.
class MarcaDaContingencia : public QObject
{
public:
    explicit MarcaDaContingencia(QWidget* janela);
    ~MarcaDaContingencia() override;

    // O fim de uma volta da fila (TransmissorDaFila::aoTerminar).
    void mostra(const VoltaDaFila& volta);
    QLabel* marca() const { return m_marca; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void posiciona();

    QWidget* m_janela;
    QLabel* m_marca;
};
