#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// O teclado vai sempre para a janela que o operador tem na frente, também num servidor X sem
// gerenciador de janelas (onde ninguém mais ativa janela nenhuma): cada janela que aparece é
// ativada e posta por cima; quando ela some, a que estava embaixo (a modal ainda aberta, ou a
// tela de venda) é ativada de novo. A janela de espera não toma o teclado.
//
// Vida útil: uma por programa, instalada na QApplication antes da primeira janela.
class FocoDasJanelas : public QObject
{
    Q_OBJECT
public:
    explicit FocoDasJanelas(QObject* pai = nullptr);

protected:
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    static bool tomaTeclado(const QWidget* janela);
    void ativaAUltima();

    QList<QPointer<QWidget>> m_abertas; // na ordem em que apareceram
};
