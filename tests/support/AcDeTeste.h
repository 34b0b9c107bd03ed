#pragma once

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

// Uma AC de teste e o certificado A1 de uma loja emitido por ela, feitos pelo `openssl` numa
// pasta temporária: ca.pem, loja.pfx (senha em senha.txt, modo 600) e estranho.pem, uma AC
// que não emitiu nada. emiteServidores() acrescenta os certificados de servidor do autorizador
// de teste para 127.0.0.1: servidor.pem/.key da AC de teste e impostor.pem/.key da estranha.
// A hora em que o `xmlsec1` confere a validade dos certificados: a deste processo. Com o relógio
// do sistema posto numa hora fixa (faketime "@..."), cada processo novo começa de novo nela, e o
// `xmlsec1` veria os certificados que o `openssl` acabou de fazer como ainda não válidos.
inline QString HoraDaConferencia()
{
    return QDateTime::currentDateTime().addSecs(60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

class AcDeTeste
{
public:
    AcDeTeste()
    {
        if (!m_pasta.isValid())
            throw std::runtime_error("sem pasta temporária");
        roda({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
              "ca.pem", "-days", "3650", "-subj", "/C=BR/O=AC Teste PDV/CN=AC Teste PDV", "-addext",
              "basicConstraints=critical,CA:TRUE", "-addext",
              "keyUsage=critical,keyCertSign,cRLSign"});
        roda({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "loja.key", "-out", "loja.csr",
              "-subj", "/C=BR/O=Loja Teste/CN=LOJA TESTE LTDA:12345678000195"});
        escreve("loja.ext", "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,"
                            "nonRepudiation,keyEncipherment\n");
        roda({"x509", "-req", "-in", "loja.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
              "-CAcreateserial", "-out", "loja.pem", "-days", "3650", "-extfile", "loja.ext"});
        roda({"pkcs12", "-export", "-inkey", "loja.key", "-in", "loja.pem", "-certfile", "ca.pem",
              "-out", "loja.pfx", "-passout", "pass:senha-do-A1"});
        escreve("senha.txt", "senha-do-A1\n");
        QFile::setPermissions(caminho("senha.txt"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        roda({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "estranho.key", "-out",
              "estranho.pem", "-days", "3650", "-subj", "/CN=AC Estranha"});
    }

    QString caminho(const QString& nome) const { return m_pasta.filePath(nome); }

    void emiteServidores()
    {
        escreve("servidor.ext", "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,"
                                "keyEncipherment\nextendedKeyUsage=serverAuth\n"
                                "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        for (const auto& [nome, ac] :
             {std::pair{QStringLiteral("servidor"), QStringLiteral("ca")},
              std::pair{QStringLiteral("impostor"), QStringLiteral("estranho")}}) {
            roda({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", nome + ".key", "-out",
                  nome + ".csr", "-subj", "/C=BR/O=Autorizador Teste/CN=127.0.0.1"});
            roda({"x509", "-req", "-in", nome + ".csr", "-CA", ac + ".pem", "-CAkey", ac + ".key",
                  "-CAcreateserial", "-out", nome + ".pem", "-days", "3650", "-extfile",
                  "servidor.ext"});
        }
    }

private:
    void roda(const QStringList& argumentos)
    {
        QProcess p;
        p.setWorkingDirectory(m_pasta.path());
        p.start(QStringLiteral("openssl"), argumentos);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            throw std::runtime_error("openssl " + argumentos.join(' ').toStdString() + ": " +
                                     p.readAllStandardError().toStdString());
    }
    void escreve(const QString& nome, const QByteArray& conteudo)
    {
        QFile f(caminho(nome));
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
            throw std::runtime_error("não escreveu " + nome.toStdString());
    }

    QTemporaryDir m_pasta;
};
