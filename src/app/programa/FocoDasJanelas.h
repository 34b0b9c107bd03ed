#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>

class QKeyEvent;
class QWidget;

// O teclado vai sempre para a janela que o operador tem na frente, também num servidor X sem
// gerenciador de janelas (onde ninguém mais ativa janela nenhuma): cada janela que aparece é
// ativada e posta por cima; quando ela some, a que estava embaixo (a modal ainda aberta, ou a
// tela de venda) é ativada de novo. A janela de espera não toma o teclado.
//
// Nenhuma tecla se perde no caminho (o leitor de código de barras não espera ninguém): o que foi
// digitado para uma janela que fechou no meio (o fechamento da venda que termina enquanto o
// leitor lê) é guardado e entregue, na ordem, ao código da tela de venda (`meCodigo`) assim que
// ela puder recebê-lo; até lá, o que chega para ela também espera na fila, atrás. Uma tecla solta
// numa janela que não a viu descer (o Enter que fechou uma mensagem, o Esc que fechou o diálogo de
// cima) não age nela.
//
// Vida útil: uma por programa, instalada na QApplication antes da primeira janela.
class FocoDasJanelas : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit FocoDasJanelas(QObject* pai = nullptr);
    ~FocoDasJanelas() override;

    bool nativeEventFilter(const QByteArray& tipo, void* mensagem, qintptr* resultado) override;

protected:
    bool eventFilter(QObject* objeto, QEvent* e) override;

private:
    struct TeclaGuardada {
        int tecla;
        Qt::KeyboardModifiers modificadores;
        QString texto;
    };
    static bool tomaTeclado(const QWidget* janela);
    void ativaAUltima();
    void mostrouOuEscondeu(QWidget* janela, bool mostrou);
    // Verdadeiro quando a tecla foi guardada ou não deve agir onde chegou.
    bool desviaTecla(QWidget* alvo, QKeyEvent* k);
    // O código da tela de venda, quando ela pode receber teclas (sem modal nem espera na frente).
    QWidget* campoPronto() const;
    void entregaGuardadas();

    QList<QPointer<QWidget>> m_abertas; // na ordem em que apareceram
    QPointer<QWidget> m_venda;          // a tela de venda, depois que ela aparece
    std::deque<TeclaGuardada> m_guardadas;
    QHash<int, QPointer<QWidget>> m_descidas; // a janela em que cada tecla desceu (nula: guardada)
    const QKeyEvent* m_entregando = nullptr;
    QTimer m_entrega;
};
