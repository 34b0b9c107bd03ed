#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

class QWidget;

// Dirige as janelas modais de um teste: as ações são agendadas antes de chamar o que abre a
// janela; um temporizador espera cada janela modal ativa e lhe aplica a próxima ação. Passado o
// prazo com ações pendentes, fecha o que estiver aberto e marca a falha do teste, para que
// nenhum teste fique preso numa janela. Nada de esperas fixas.
class DriverModal : public QObject
{
public:
    using Acao = std::function<void(QWidget* janela)>;

    explicit DriverModal(int prazoMs = 10000);
    ~DriverModal() override;

    // A próxima janela modal recebe esta ação.
    void depois(Acao acao);
    int pendentes() const { return static_cast<int>(m_acoes.size()); }
    int atendidas() const { return m_atendidas; }

private:
    void verifica();

    std::deque<Acao> m_acoes;
    QTimer m_timer;
    QElapsedTimer m_relogio;
    int m_prazoMs;
    int m_atendidas = 0;
};
