#pragma once

#include "Caixa.h"
#include "FimDaAplicacao.h"
#include "FocoDasJanelas.h"
#include "JanelasDaImpressoraQt.h"
#include "MarcaDaContingencia.h"
#include "MensagensQt.h"
#include "MolduraDasJanelas.h"
#include "Relogio.h"
#include "SinaisDeFim.h"

#include <QString>
#include <memory>

class TfrmPrincipal;
class TfrmSplash;

// A entrada do programa: monta o caixa com os serviços do sistema (o fim pelos sinais do
// sistema, o teclado sempre na janela da frente, as janelas no lugar e com moldura também sem
// gerenciador de janelas), mostra a tela de abertura, liga a impressora do caixa e cria a tela
// de venda com os serviços dele; no modelo 65, põe a fila da contingência a transmitir em
// segundo plano, com a marca dela na tela de venda.
//
// Vida útil: tudo o que ela cria vive até o fim do programa; os membros são destruídos na ordem
// inversa da declaração, as janelas antes do caixa que elas usam.
class Aplicacao
{
public:
    explicit Aplicacao(QString caminhoExecutavel);
    ~Aplicacao();

    // Roda a sessão; devolve o código de saída do programa.
    int executa();

private:
    void ligaFilaDepoisDaAbertura();

    QString m_caminhoExecutavel;
    MensagensQt m_mensagens;
    FimDaAplicacao m_fim;
    SinaisDeFim m_sinais{m_fim};
    FocoDasJanelas m_foco;
    MolduraDasJanelas m_moldura{MolduraDasJanelas::DetectaGerenciador()};
    RelogioSistema m_relogio;
    JanelasDaImpressoraQt m_janelas;
    Caixa m_caixa;
    std::unique_ptr<TfrmSplash> m_splash;
    std::unique_ptr<TfrmPrincipal> m_principal;
    std::unique_ptr<MarcaDaContingencia> m_marca;
};
