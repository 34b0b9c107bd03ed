#pragma once

// Um servidor HTTP mínimo para os testes, no laço de eventos do próprio teste (quem baixa espera
// rodando o laço): responde a todo GET com o status e o corpo combinados, ou só com o começo do
// corpo e o tamanho inteiro anunciado, para simular a conexão que cai no meio do download.
#include <QHostAddress>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace teste
{

class ServidorHttpTeste : public QObject
{
public:
    ServidorHttpTeste()
    {
        m_servidor.listen(QHostAddress::LocalHost, 0);
        m_porta = m_servidor.serverPort();
        QObject::connect(&m_servidor, &QTcpServer::newConnection, this, [this] { atende(); });
    }

    // http://127.0.0.1:porta + caminho
    QString endereco(const QString& caminho) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_porta).arg(caminho);
    }
    // A porta deixa de atender: a conexão é recusada.
    void fecha() { m_servidor.close(); }
    // enviar < 0: o corpo inteiro
    void responde(int status, QByteArray corpo, qsizetype enviar = -1)
    {
        m_status = status;
        m_corpo = std::move(corpo);
        m_enviar = enviar;
    }
    // Os caminhos pedidos, na ordem.
    const QStringList& caminhos() const { return m_caminhos; }

private:
    void atende()
    {
        while (QTcpSocket* s = m_servidor.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                m_pedido[s] += s->readAll();
                if (!m_pedido[s].contains("\r\n\r\n"))
                    return;
                const QList<QByteArray> linha = m_pedido.take(s).split('\n').first().split(' ');
                m_caminhos << QString::fromLatin1(linha.value(1));
                const qsizetype n = m_enviar < 0 ? m_corpo.size() : m_enviar;
                s->write(QStringLiteral("HTTP/1.1 %1 X\r\nContent-Length: %2\r\n"
                                        "Connection: close\r\n\r\n")
                             .arg(m_status)
                             .arg(m_corpo.size())
                             .toLatin1());
                s->write(m_corpo.left(n));
                s->disconnectFromHost();
            });
        }
    }

    QTcpServer m_servidor;
    quint16 m_porta = 0;
    int m_status = 200;
    QByteArray m_corpo;
    qsizetype m_enviar = -1;
    QStringList m_caminhos;
    QHash<QTcpSocket*, QByteArray> m_pedido;
};

} // namespace teste
