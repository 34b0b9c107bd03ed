#pragma once

#include <QObject>

class FimDaAplicacao;
class QSocketNotifier;

// SIGTERM (o desligamento, o fim da sessão), SIGINT e SIGHUP terminam o caixa em ordem: o pedido
// de fim para os passos em curso, os laços de eventos (também os das telas modais) terminam, o
// caixa é destruído (a conexão se desfaz uma vez) e o processo sai. A venda fica no banco como
// estava, para a conferência da próxima abertura.
//
// Os sinais são bloqueados em todas as linhas do programa antes de qualquer uma nascer
// (Bloqueia, no começo do main) e lidos por um descritor no laço de eventos: o tratador que o
// cliente do Firebird instala ao conectar nunca é chamado, e ele não derruba o motor embaixo do
// programa. Se a saída em ordem não vier em 5 s (um passo preso), o alarme termina o processo.
//
// Vida útil: uma por programa, criada depois da QApplication e antes da primeira janela.
class SinaisDeFim : public QObject
{
    Q_OBJECT
public:
    static constexpr int PrazoSegundos = 5;

    // No começo do main, antes de qualquer linha de execução (as do Qt, as do Firebird). Um
    // processo filho herdaria o bloqueio: todo programa que o caixa inicia passa por
    // IniciaProcessoSolto, que o desfaz no filho.
    static void Bloqueia();

    explicit SinaisDeFim(FimDaAplicacao& fim, QObject* pai = nullptr);
    ~SinaisDeFim() override;

private:
    void recebe();

    FimDaAplicacao& m_fim;
    int m_descritor = -1;
    QSocketNotifier* m_aviso = nullptr;
};
