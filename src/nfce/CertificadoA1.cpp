#include "CertificadoA1.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <memory>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace
{

template <typename T, void (*Libera)(T*)> struct Liberador {
    void operator()(T* p) const { Libera(p); }
};
using Bio = std::unique_ptr<BIO, Liberador<BIO, BIO_free_all>>;
using Pkcs12 = std::unique_ptr<PKCS12, Liberador<PKCS12, PKCS12_free>>;
using Chave = std::unique_ptr<EVP_PKEY, Liberador<EVP_PKEY, EVP_PKEY_free>>;
using Certificado = std::unique_ptr<X509, Liberador<X509, X509_free>>;

void liberaCadeia(STACK_OF(X509) * cadeia)
{
    sk_X509_pop_free(cadeia, X509_free);
}
using Cadeia = std::unique_ptr<STACK_OF(X509), Liberador<STACK_OF(X509), liberaCadeia>>;

QString ultimoErroOpenSsl()
{
    char texto[256] = {};
    ERR_error_string_n(ERR_get_error(), texto, sizeof texto);
    ERR_clear_error();
    return QString::fromLatin1(texto);
}

QDateTime momento(const ASN1_TIME* t)
{
    struct tm partes = {};
    if (!t || ASN1_TIME_to_tm(t, &partes) != 1)
        return {};
    return QDateTime(QDate(partes.tm_year + 1900, partes.tm_mon + 1, partes.tm_mday),
                     QTime(partes.tm_hour, partes.tm_min, partes.tm_sec), Qt::UTC);
}

template <typename Escreve> QByteArray emDer(Escreve escreve)
{
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || escreve(bio.get()) != 1)
        throw ErroDeAssinatura("certificado A1: falha ao copiar a chave (" +
                               ultimoErroOpenSsl().toStdString() + ")");
    char* dados = nullptr;
    const long tamanho = BIO_get_mem_data(bio.get(), &dados);
    return QByteArray(dados, static_cast<int>(tamanho));
}

} // namespace

CertificadoA1 CertificadoA1::doArquivo(const QString& caminho, const QByteArray& senha)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroDeAssinatura(QStringLiteral("certificado A1: não abre %1 (%2)")
                                   .arg(caminho, arquivo.errorString())
                                   .toStdString());
    const QByteArray conteudo = arquivo.readAll();
    Bio entrada(BIO_new_mem_buf(conteudo.constData(), static_cast<int>(conteudo.size())));
    Pkcs12 p12(d2i_PKCS12_bio(entrada.get(), nullptr));
    if (!p12)
        throw ErroDeAssinatura(QStringLiteral("certificado A1: %1 não é um arquivo PKCS#12")
                                   .arg(caminho)
                                   .toStdString());
    EVP_PKEY* chave = nullptr;
    X509* certificado = nullptr;
    STACK_OF(X509)* cadeia = nullptr;
    if (PKCS12_parse(p12.get(), senha.constData(), &chave, &certificado, &cadeia) != 1) {
        ERR_clear_error();
        throw ErroDeAssinatura(
            QStringLiteral("certificado A1: a senha não abre %1").arg(caminho).toStdString());
    }
    Chave donoChave(chave);
    Certificado donoCertificado(certificado);
    Cadeia donoCadeia(cadeia);
    if (!chave || !certificado)
        throw ErroDeAssinatura(QStringLiteral("certificado A1: %1 não traz chave e certificado")
                                   .arg(caminho)
                                   .toStdString());
    CertificadoA1 a1;
    a1.chavePrivadaDer = emDer([&](BIO* b) { return i2d_PrivateKey_bio(b, chave); });
    a1.certificadoDer = emDer([&](BIO* b) { return i2d_X509_bio(b, certificado); });
    char nome[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(certificado), NID_commonName, nome,
                              sizeof nome);
    a1.titular = QString::fromUtf8(nome);
    a1.validoDe = momento(X509_get0_notBefore(certificado));
    a1.validoAte = momento(X509_get0_notAfter(certificado));
    return a1;
}

QByteArray LeSenhaDoCertificado(const QString& caminho)
{
    const QFileInfo info(caminho);
    if (!info.exists())
        throw ErroDeAssinatura(
            QStringLiteral("senha do certificado: %1 não existe").arg(caminho).toStdString());
    const auto abertas = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                         QFileDevice::WriteOther;
    if (info.permissions() & abertas)
        throw ErroDeAssinatura(QStringLiteral("senha do certificado: %1 pode ser lido por outros "
                                              "usuários; deixe-o só para o dono (chmod 600)")
                                   .arg(caminho)
                                   .toStdString());
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::geteuid())
        throw ErroDeAssinatura(QStringLiteral("senha do certificado: %1 é de outro usuário")
                                   .arg(caminho)
                                   .toStdString());
#endif
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroDeAssinatura(QStringLiteral("senha do certificado: não abre %1 (%2)")
                                   .arg(caminho, arquivo.errorString())
                                   .toStdString());
    QByteArray senha = arquivo.readAll();
    while (senha.endsWith('\n') || senha.endsWith('\r'))
        senha.chop(1);
    return senha;
}

QString CertificadoA1::cnpjDoTitular() const
{
    const QString depois = titular.section(u':', -1).trimmed();
    const bool soDigitos =
        std::all_of(depois.begin(), depois.end(), [](QChar c) { return c.isDigit(); });
    return titular.contains(u':') && depois.size() == 14 && soDigitos ? depois : QString();
}
