#include "ProxyTcp.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <stdexcept>

namespace teste
{

class TrabalhoDoProxy : public QObject
{
public:
    TrabalhoDoProxy(QString host, quint16 porta, std::atomic<long long>& idasEVoltas,
                    std::atomic<int>& atrasoMs)
        : m_host(std::move(host)), m_porta(porta), m_idasEVoltas(idasEVoltas), m_atrasoMs(atrasoMs)
    {
    }

    quint16 escuta(quint16 porta)
    {
        if (!m_servidor) {
            m_servidor = new QTcpServer(this);
            connect(m_servidor, &QTcpServer::newConnection, this, [this] { aceita(); });
        }
        if (!m_servidor->listen(QHostAddress::LocalHost, porta))
            return 0;
        return m_servidor->serverPort();
    }
    void corta()
    {
        m_servidor->close();
        for (const QPointer<QTcpSocket>& s : std::as_const(m_sockets))
            if (s)
                s->abort();
        m_sockets.clear();
    }

private:
    void aceita()
    {
        while (QTcpSocket* cliente = m_servidor->nextPendingConnection()) {
            auto* destino = new QTcpSocket(this);
            cliente->setParent(this);
            m_sockets << cliente << destino;
            // sem o algoritmo de Nagle, como o cliente e o servidor do Firebird: senão cada
            // resposta em mais de um pacote esperaria o ACK atrasado do outro lado
            cliente->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            destino->connectToHost(m_host, m_porta);
            // quem falou por último nesta conexão: o cliente que volta a falar é uma ida nova
            auto clienteFalou = std::make_shared<bool>(false);
            auto passa = [this, cliente, clienteFalou](QTcpSocket* de, QTcpSocket* para) {
                QObject::connect(de, &QTcpSocket::readyRead, para, [=, this] {
                    const bool doCliente = de == cliente;
                    if (doCliente && !*clienteFalou)
                        ++m_idasEVoltas;
                    *clienteFalou = doCliente;
                    const int atraso = doCliente ? m_atrasoMs.load() : 0;
                    if (atraso <= 0) {
                        if (para->state() == QAbstractSocket::ConnectedState)
                            para->write(de->readAll());
                        return;
                    }
                    // a distância até o servidor: o que o cliente manda chega depois do atraso,
                    // na ordem em que saiu (temporizadores iguais disparam na ordem)
                    QTimer::singleShot(atraso, Qt::PreciseTimer, para,
                                       [para, dados = de->readAll()] {
                                           if (para->state() == QAbstractSocket::ConnectedState)
                                               para->write(dados);
                                       });
                });
                QObject::connect(de, &QTcpSocket::disconnected, para,
                                 [para] { para->disconnectFromHost(); });
            };
            passa(cliente, destino);
            passa(destino, cliente);
            // o que o cliente mandou antes de o destino conectar vai assim que ele conecta
            connect(destino, &QTcpSocket::connected, destino,
                    [destino] { destino->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
            connect(destino, &QTcpSocket::connected, this,
                    [cliente, destino] { destino->write(cliente->readAll()); });
        }
    }

    QString m_host;
    quint16 m_porta;
    QTcpServer* m_servidor = nullptr;
    QList<QPointer<QTcpSocket>> m_sockets;
    std::atomic<long long>& m_idasEVoltas;
    std::atomic<int>& m_atrasoMs;
};

namespace
{

// A linha do proxy tem laço de eventos, que pede uma aplicação; os testes sem telas não têm uma.
void GaranteAplicacao()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char nome[] = "teste";
    static char* argv[] = {nome, nullptr};
    static QCoreApplication aplicacao(argc, argv);
}

} // namespace

ProxyTcp::ProxyTcp(const QString& hostDestino, quint16 portaDestino)
    : m_trabalho((GaranteAplicacao(),
                  new TrabalhoDoProxy(hostDestino, portaDestino, m_idasEVoltas, m_atrasoMs)))
{
    m_trabalho->moveToThread(&m_linha);
    QObject::connect(&m_linha, &QThread::finished, m_trabalho, &QObject::deleteLater);
    m_linha.start();
    QMetaObject::invokeMethod(
        m_trabalho, [this] { m_porta = m_trabalho->escuta(0); }, Qt::BlockingQueuedConnection);
    if (m_porta == 0)
        throw std::runtime_error("o proxy não conseguiu escutar");
}

ProxyTcp::~ProxyTcp()
{
    m_linha.quit();
    m_linha.wait();
}

void ProxyTcp::corta()
{
    QMetaObject::invokeMethod(
        m_trabalho, [this] { m_trabalho->corta(); }, Qt::BlockingQueuedConnection);
}

void ProxyTcp::restaura()
{
    quint16 porta = 0;
    QMetaObject::invokeMethod(
        m_trabalho, [this, &porta] { porta = m_trabalho->escuta(m_porta); },
        Qt::BlockingQueuedConnection);
    if (porta != m_porta)
        throw std::runtime_error("o proxy não voltou a escutar na mesma porta");
}

} // namespace teste
