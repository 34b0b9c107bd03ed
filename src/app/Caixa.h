#pragma once

#include "ACBrECF.h"
#include "BibliotecaBematech.h"
#include "CalculoICMS.h"
#include "ConexaoCaixa.h"
#include "EstadoVenda.h"
#include "FalhasDoBanco.h"
#include "IniLocal.h"
#include "ProtocoloImpressora.h"
#include "ServicosCaixa.h"
#include "SessaoCaixa.h"
#include "Tdm.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TransmissorDaFila;
struct VoltaDaFila;
struct AutorizadaNaFila;

class FimDaAplicacao;
class JanelasDaImpressora;
class Mensagens;
class Relogio;

// O caixa montado antes de qualquer janela: a conexão com o banco e as duas transações, a sessão
// do operador, a venda em curso, as configurações, o módulo de dados e a impressora (biblioteca
// do fabricante, protocolo e componente do modelo 88), na ordem em que dependem uns dos outros.
// Não tem tela: as janelas do protocolo são um serviço injetado, como as mensagens. A tela de
// abertura conecta e preenche a sessão; ligaImpressora monta a impressora depois do login (o INI
// local diz onde ela está); a tela principal, as outras telas e os testes recebem servicos().
//
// Vida útil: a do programa. A destruição segue a ordem inversa da declaração (o componente e o
// protocolo antes da biblioteca, o módulo de dados antes das transações, as transações antes da
// conexão); as janelas que usam o caixa morrem antes dele. As mensagens, as janelas do protocolo,
// o pedido de fim e o relógio são serviços injetados (a produção usa os do sistema, os testes os
// gravados e parados) e devem viver mais que o caixa.
class Caixa
{
public:
    Caixa(QString caminhoExecutavel, Mensagens& mensagens, JanelasDaImpressora& janelas,
          FimDaAplicacao& fim, Relogio& relogio);
    Caixa(const Caixa&) = delete;
    Caixa& operator=(const Caixa&) = delete;
    ~Caixa();

    // A impressora do caixa: a biblioteca carregada (nula num caixa sem ela, com o motivo que
    // cada chamada mostrará) e a pasta do componente. Chamada uma vez, depois do login.
    void ligaImpressora(std::unique_ptr<BibliotecaBematech> biblioteca,
                        const QString& motivoSemBiblioteca, const QString& pastaImpressora);
    // Lê o INI local: onde estão a biblioteca e a pasta da impressora.
    void carregaImpressora();
    // As partes que as telas usam; a impressora já ligada.
    ServicosCaixa servicos();
    BibliotecaBematech* biblioteca() { return m_biblioteca.get(); }

    // Modelo 65: a fila da contingência transmitida em segundo plano, da abertura (o login feito,
    // as NFC-e do meio conferidas) até desligaFila. Cada volta terminada leva as autorizações às
    // operações do banco da loja e depois chama `aoTerminar` (a marca da tela de venda), sempre
    // no laço de eventos. Antes da primeira volta, acerta as operações que ficaram atrás das
    // NFC-e autorizadas ou canceladas do caixa (AlinhaOperacoesComALoja). Nos outros modelos não
    // faz nada.
    void ligaFila(std::function<void(const VoltaDaFila&)> aoTerminar);
    // Para o temporizador e espera a volta em curso (no máximo as esperas do cliente); antes de
    // as janelas morrerem, para nenhum aviso chegar a uma janela destruída.
    void desligaFila();
    TransmissorDaFila* fila() { return m_fila.get(); }

    const QString caminhoExecutavel;
    Mensagens& mensagens;
    JanelasDaImpressora& janelas;
    FimDaAplicacao& fim;
    Relogio& relogio;
    ConexaoCaixa conexao;
    FalhasDoBanco falhas{conexao.IBD_Teste, janelas, fim};
    SessaoCaixa sessao;
    EstadoVenda venda;
    ConfiguracoesCaixa configuracoes;
    Tdm dm{conexao.IBD_Teste, conexao.IBTransaction1, conexao.IBT_Gen, relogio};
    CalculoICMS calculoICMS{dm, mensagens};

private:
    std::unique_ptr<BibliotecaBematech> m_biblioteca;
    std::unique_ptr<ProtocoloImpressora> m_protocolo;
    std::unique_ptr<TACBrECF> m_componente;
    QString m_pastaImpressora;
    // Autorizadas pela fila que o banco da loja ainda não recebeu (linha travada, banco fora):
    // vão de novo no fim da volta seguinte.
    std::vector<AutorizadaNaFila> m_semOperacao;
    // Por último: morre antes do módulo de dados e da conexão que o fim de cada volta usa.
    std::unique_ptr<TransmissorDaFila> m_fila;

    void levaAutorizacoesAoBanco(const VoltaDaFila& volta);
    void alinhaOperacoes();
};
