#include "NFCeDemo.h"

#include "ArquivoIni.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <stdexcept>

namespace
{

const QString Secao = QStringLiteral("NFCe");

void Openssl(const QString& pasta, const QStringList& argumentos)
{
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.start(QStringLiteral("openssl"), argumentos);
    if (!p.waitForStarted(30000))
        throw std::runtime_error("o openssl não foi encontrado (pacote openssl)");
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("openssl " + argumentos.first().toStdString() + ": " +
                                 p.readAllStandardError().trimmed().toStdString());
}

QString Sorteia(int tamanho)
{
    static const char letras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString texto;
    for (int i = 0; i < tamanho; ++i)
        texto += QLatin1Char(letras[QRandomGenerator::system()->bounded(36)]);
    return texto;
}

void Grava(const QString& caminho, const QByteArray& conteudo, QFileDevice::Permissions modo)
{
    QFile f(caminho);
    // a permissão vem antes do conteúdo: a senha nunca fica legível por outro usuário
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !f.setPermissions(modo) ||
        f.write(conteudo) != conteudo.size())
        throw std::runtime_error(caminho.toStdString() + ": " + f.errorString().toStdString());
}

// A AC e o A1 da loja, com uma senha sorteada; as chaves privadas de trabalho não ficam.
void EmiteCertificados(const NFCeDemo& d, const QDir& pasta)
{
    const QString p = pasta.path();
    Openssl(p, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ac-demo.key", "-out",
                "ac-demo.pem", "-days", "3650", "-subj",
                "/C=BR/O=AC de Demonstracao tarmelipdv/CN=AC de Demonstracao tarmelipdv", "-addext",
                "basicConstraints=critical,CA:TRUE", "-addext",
                "keyUsage=critical,keyCertSign,cRLSign"});
    // o CN dos A1 de e-CNPJ: "RAZÃO SOCIAL:CNPJ"
    Openssl(p, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "loja-demo.key", "-out",
                "loja-demo.csr", "-utf8", "-subj",
                QStringLiteral("/C=BR/O=%1/CN=%1:%2").arg(d.razaoSocial, d.cnpj)});
    Grava(pasta.filePath("loja-demo.ext"),
          "basicConstraints=CA:FALSE\n"
          "keyUsage=critical,digitalSignature,nonRepudiation,keyEncipherment\n",
          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Openssl(p, {"x509", "-req", "-in", "loja-demo.csr", "-CA", "ac-demo.pem", "-CAkey",
                "ac-demo.key", "-CAcreateserial", "-out", "loja-demo.pem", "-days", "3650",
                "-extfile", "loja-demo.ext"});
    const QString senha = Sorteia(20);
    Grava(pasta.filePath("senha-do-a1.txt"), senha.toLatin1() + '\n',
          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Openssl(p, {"pkcs12", "-export", "-inkey", "loja-demo.key", "-in", "loja-demo.pem", "-certfile",
                "ac-demo.pem", "-out", "loja-demo.pfx", "-passout", "file:senha-do-a1.txt"});
    QFile::setPermissions(pasta.filePath("loja-demo.pfx"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (const char* resto : {"ac-demo.key", "ac-demo.srl", "loja-demo.key", "loja-demo.csr",
                              "loja-demo.ext", "loja-demo.pem"})
        QFile::remove(pasta.filePath(resto));
}

} // namespace

void PreparaNFCeDemo(const NFCeDemo& d, const QString& caminhoIniLocal)
{
    QDir pasta(d.pasta);
    if (!pasta.exists() && !QDir().mkpath(pasta.path()))
        throw std::runtime_error("a pasta " + d.pasta.toStdString() + " não pôde ser criada");
    pasta.setPath(pasta.absolutePath());
    if (!QFileInfo::exists(pasta.filePath("loja-demo.pfx")))
        EmiteCertificados(d, pasta);
    ArquivoIni ini(caminhoIniLocal);
    ini.writeString(Secao, QStringLiteral("Serie"), QStringLiteral("1"));
    ini.writeString(Secao, QStringLiteral("Ambiente"), QStringLiteral("2"));
    ini.writeString(Secao, QStringLiteral("Certificado"), pasta.filePath("loja-demo.pfx"));
    ini.writeString(Secao, QStringLiteral("SenhaCertificado"), pasta.filePath("senha-do-a1.txt"));
    if (ini.readString(Secao, QStringLiteral("CSC")).isEmpty()) {
        ini.writeString(Secao, QStringLiteral("IdCSC"), QStringLiteral("000001"));
        ini.writeString(Secao, QStringLiteral("CSC"), Sorteia(36));
    }
    ini.writeString(Secao, QStringLiteral("CodigoMunicipio"), QString::number(d.codigoMunicipio));
    ini.writeString(Secao, QStringLiteral("Danfe"), QStringLiteral("pdf"));
    ini.writeString(Secao, QStringLiteral("PastaPdf"), pasta.filePath("DANFE"));
}
