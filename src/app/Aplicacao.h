#pragma once

#include "FimDaAplicacao.h"
#include "MensagensQt.h"
#include "Relogio.h"

#include <QString>
#include <memory>

class BibliotecaBematech;
class Tdm;
class TfrmPrincipal;
class TfrmSplash;

// A raiz de composição: cria, na ordem da entrada do programa, a tela de abertura (dona da
// conexão e da sessão), a tela principal (dona da venda e da impressora) e o módulo de dados, e
// entrega a cada um o que usa: mensagens, pedido de fim, relógio, biblioteca da impressora.
//
// Vida útil: tudo o que ela cria vive até o fim do programa e é destruído na ordem inversa.
class Aplicacao {
public:
    explicit Aplicacao(QString caminhoExecutavel);
    ~Aplicacao();

    // Roda a sessão; devolve o código de saída do programa.
    int executa();

private:
    void carregaImpressora();

    QString m_caminhoExecutavel;
    MensagensQt m_mensagens;
    FimDaAplicacao m_fim;
    RelogioSistema m_relogio;
    std::unique_ptr<TfrmSplash> m_splash;
    std::unique_ptr<BibliotecaBematech> m_biblioteca;
    QString m_motivoSemBiblioteca;
    QString m_pastaImpressora;
    std::unique_ptr<TfrmPrincipal> m_principal;
    std::unique_ptr<Tdm> m_dm;
};
