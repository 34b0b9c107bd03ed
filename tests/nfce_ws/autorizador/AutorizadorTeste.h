#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSslServer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <map>
#include <memory>

class Relogio;
class QSslSocket;

namespace teste
{

// O certificado e a chave do servidor (emitidos pela AC de teste) e a AC em que ele confia,
// para o certificado do cliente e para as assinaturas dos documentos.
struct ArquivosTls {
    QString ac;
    QString certificado;
    QString chave;
};

// Uma ida e volta como o autorizador a viu: as mensagens de dentro dos envelopes.
struct Troca {
    QString servico;
    QByteArray pedido;
    QByteArray resposta; // vazio quando a conexão caiu sem resposta
};

// Um autorizador de NFC-e de teste em 127.0.0.1 (HTTPS com certificado do cliente exigido).
// Confere cada pedido como um autorizador confere: o envelope SOAP 1.2 do serviço, a mensagem
// pelo esquema oficial e a assinatura pela AC de teste; responde como o manual manda e guarda
// o que autorizou, cancelou e inutilizou na sua pasta (estado.json), de onde volta se for
// reiniciado. As trocas vão para pasta/trocas e os pedidos inválidos para pasta/invalidos.txt.
//
// O modo fica em pasta/modo, lido a cada pedido (e a cada 100 ms para subir ou derrubar a
// porta), por isso muda com o programa no ar:
//   autoriza          responde como o manual (autoriza o que passa pelas regras)
//   rejeita:NNN       rejeita cada NFC-e com o código NNN e o texto do manual
//   assincrono        recebe o lote (103) e dá o resultado na consulta do recibo
//   lento[:ms]        responde depois de ms (10000 sem número)
//   cai               lê o pedido e fecha a conexão sem resposta
//   fora              a porta deixa de atender (conexão recusada)
//   ja-autorizada     autoriza e guarda, mas a resposta se perde (a conexão cai); o reenvio
//                     recebe 204 e a consulta devolve o protocolo
//   paralisado        o status do serviço responde 108
class AutorizadorTeste : public QObject
{
public:
    AutorizadorTeste(QString pasta, QString esquemas, ArquivosTls tls, const Relogio& relogio);
    ~AutorizadorTeste() override;

    // Escuta em 127.0.0.1 (porta 0: uma livre); falso quando não conseguiu.
    bool inicia(quint16 porta = 0);
    quint16 porta() const { return m_porta; }
    QString base() const; // https://127.0.0.1:porta/ws/

    void defineModo(const QString& modo);
    QString modo() const;

    int pedidos() const { return m_pedidos; }
    const QStringList& invalidos() const { return m_invalidos; }
    const QList<Troca>& trocas() const { return m_trocas; }
    // As conexões que não passaram do TLS (certificado do cliente ausente ou de outra AC).
    int conexoesRecusadas() const { return m_recusadas; }

private:
    struct Conexao;
    struct Resposta {
        int status = 200;
        QByteArray corpo;
        bool derruba = false;
    };

    void atende();
    void recebe(QSslSocket* s);
    void confereModo();
    Resposta trata(const QByteArray& cabecalho, const QByteArray& corpo, QString& servico);
    QByteArray processa(int servico, const QByteArray& mensagem, bool& derruba);
    QByteArray status();
    QByteArray autoriza(const QByteArray& mensagem, bool& derruba);
    QByteArray recibo(const QByteArray& mensagem);
    QByteArray consulta(const QByteArray& mensagem);
    QByteArray evento(const QByteArray& mensagem);
    QByteArray inutiliza(const QByteArray& mensagem);
    QString validaPeloEsquema(int servico, const QByteArray& mensagem);
    void invalido(const QString& motivo);
    QString agora() const;
    QString novoProtocolo();
    void carrega();
    void grava() const;

    QString m_pasta;
    QString m_esquemas;
    ArquivosTls m_tls;
    const Relogio& m_relogio;
    QSslServer m_servidor;
    QTimer m_vigia;
    quint16 m_porta = 0;
    int m_pedidos = 0;
    int m_recusadas = 0;
    QStringList m_invalidos;
    QList<Troca> m_trocas;
    QJsonObject m_estado;
    QHash<QSslSocket*, QByteArray> m_entradas;
};

} // namespace teste
