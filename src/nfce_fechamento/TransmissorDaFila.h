#pragma once

#include "ClienteNFCe.h"
#include "ConfiguracaoNFCe.h"
#include "LojaNFCe.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;
class QThread;
class QTimer;
class Relogio;

// Um documento da fila autorizado numa volta: o que falta levar à operação no banco da loja.
struct AutorizadaNaFila {
    int operacao = 0;
    QString chave; // a autorizada (a da emissão normal, quando foi ela que chegou)
    QString protocolo, recebimento;
};

// Uma volta da fila: o status do serviço e, com ele no ar, cada documento da contingência, do
// mais antigo ao mais novo, até a primeira falta de resposta.
struct VoltaDaFila {
    bool servicoNoAr = false;
    QString servico; // o cStat e o xMotivo do status, ou por que não houve resposta
    int autorizadas = 0;
    int rejeitadas = 0; // nesta volta
    int naFila = 0;     // no fim da volta
    int inutilizadas = 0;
    std::vector<AutorizadaNaFila> autorizacoes;
};

// A volta, síncrona: o que a linha de execução do transmissor roda. A emissão normal sem
// resposta que ficou com o documento é consultada antes (nunca mandada de novo): autorizada,
// ela fica no lugar da contingência; a contingência autorizada substitui a cópia exportada com
// o nfeProc; a rejeitada sai da fila e fica na lista da gerência. Na virada do dia, os números
// marcados nos dias anteriores são inutilizados.
VoltaDaFila TransmiteFila(ClienteNFCe& cliente, LojaNFCe& loja, const ConfiguracaoNFCe& c,
                          const QString& caminhoIniLocal, const Relogio& relogio);

// A fila da contingência transmitida em segundo plano: um QTimer no laço de eventos do caixa
// começa cada volta numa linha de execução própria (com a sua conexão ao banco próprio e o seu
// cliente), de modo que o operador nunca espera a rede. Uma volta de cada vez.
//
// Vida útil: do caixa aberto; o destrutor espera a volta em curso terminar (no máximo as
// esperas do cliente) e deve rodar no laço de eventos onde foi criado. O relógio dura mais.
class TransmissorDaFila
{
public:
    TransmissorDaFila(QString caminhoExecutavel, QString caminhoIniLocal, QString uf,
                      const Relogio& relogio);
    ~TransmissorDaFila();

    // Começa o temporizador (IntervaloFila do INI) e uma volta já.
    void inicia();
    // Uma volta agora, se nenhuma estiver em curso; falso quando já havia uma.
    bool transmiteAgora();
    bool ocupado() const;
    // A última volta terminada.
    VoltaDaFila ultimaVolta() const;
    // Chamado no laço de eventos depois de cada volta (a marca "CONTINGÊNCIA" da tela).
    std::function<void(const VoltaDaFila&)> aoTerminar;

private:
    VoltaDaFila volta();

    const QString m_executavel, m_iniLocal, m_uf;
    const Relogio& m_relogio;
    std::unique_ptr<QObject> m_contexto; // onde o fim de cada volta é tratado
    std::unique_ptr<QTimer> m_temporizador;
    QThread* m_linha = nullptr;
    mutable std::mutex m_trava;
    VoltaDaFila m_ultima;
};
