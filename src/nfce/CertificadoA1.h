#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <stdexcept>

// O certificado A1 da loja: a chave privada e o certificado tirados do arquivo PKCS#12, em DER,
// para quem assina. Guarda só bytes, pode ser copiado e dura o dia inteiro do caixa.

class ErroDeAssinatura : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct CertificadoA1 {
    QByteArray chavePrivadaDer;
    QByteArray certificadoDer; // o do titular, sem a cadeia
    QString titular;           // o assunto (CN) do certificado
    QDateTime validoDe, validoAte;

    // O CNPJ do titular, como os certificados e-CNPJ da ICP-Brasil o põem no CN ("RAZÃO
    // SOCIAL:CNPJ"); vazio quando o CN não o traz.
    QString cnpjDoTitular() const;

    // Lê o PKCS#12; lança ErroDeAssinatura quando o arquivo falta, a senha não abre ou não há
    // chave com certificado dentro.
    static CertificadoA1 doArquivo(const QString& caminho, const QByteArray& senha);
};

// A senha do certificado num arquivo que só o dono lê: recusa (ErroDeAssinatura) quando o
// grupo ou os outros podem ler ou escrever nele, ou quando ele é de outro usuário. A quebra de
// linha do fim não faz parte da senha.
QByteArray LeSenhaDoCertificado(const QString& caminho);
