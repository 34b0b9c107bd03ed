#pragma once

#include <QWidget>

class QLabel;

// A janela de espera: sem moldura, sempre na frente, centrada; mostrada antes de cada chamada
// que bloqueia a tela, e pintada na hora (a chamada não deixa o laço de eventos rodar).
class TfrmAguardeFechamento : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmAguardeFechamento(QWidget* pai = nullptr);
    // Mostra com o texto dado e processa os eventos pendentes para que ela apareça pintada.
    void mostra(const QString& texto);

    QLabel* Panel1;
};
