#include "PedidosNFe.h"

#include "ChaveDeAcesso.h"
#include "EnvelopeSoap.h"
#include "EscritorNFCe.h"

#include <QRegularExpression>
#include <stdexcept>

namespace
{

const QByteArray Ns = QByteArrayLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

[[noreturn]] void recusa(const QString& motivo)
{
    throw std::invalid_argument(motivo.toStdString());
}

QByteArray marca(const char* nome, const QString& valor)
{
    return '<' + QByteArray(nome) + '>' + valor.toHtmlEscaped().toUtf8() + "</" + nome + '>';
}

QByteArray marca(const char* nome, qint64 valor)
{
    return marca(nome, QString::number(valor));
}

QString zeros(qint64 valor, int largura)
{
    return QStringLiteral("%1").arg(valor, largura, 10, QLatin1Char('0'));
}

void confereAmbiente(int ambiente)
{
    if (ambiente != 1 && ambiente != 2)
        recusa(QStringLiteral("NFC-e: ambiente %1 não existe (1 produção, 2 homologação)")
                   .arg(ambiente));
}

void confereChave(const QString& chave)
{
    if (!ChaveValida(chave))
        recusa(QStringLiteral("NFC-e: a chave de acesso \"%1\" não é válida").arg(chave));
}

void confereCnpj(const QString& cnpj)
{
    static const QRegularExpression formato(QStringLiteral("^[0-9A-Z]{12}[0-9]{2}$"));
    if (!formato.match(cnpj).hasMatch())
        recusa(QStringLiteral("NFC-e: o CNPJ \"%1\" não tem 14 posições").arg(cnpj));
}

void confereLote(qint64 idLote)
{
    if (idLote < 0 || idLote > 999'999'999'999'999LL)
        recusa(QStringLiteral("NFC-e: o número do lote %1 passa de 15 dígitos").arg(idLote));
}

} // namespace

QString JustificativaValida(const QString& texto)
{
    const QString limpa = texto.simplified();
    if (limpa.size() < 15 || limpa.size() > 255)
        recusa(QStringLiteral("A justificativa precisa ter de 15 a 255 caracteres (tem %1).")
                   .arg(limpa.size()));
    for (QChar c : limpa)
        if (c.unicode() > 0xFF)
            recusa(QStringLiteral("A justificativa não pode ter o caractere \"%1\".").arg(c));
    return limpa;
}

QByteArray PedidoDeStatus(int ambiente, int codigoUf)
{
    confereAmbiente(ambiente);
    return "<consStatServ " + Ns + " versao=\"4.00\">" + marca("tpAmb", ambiente) +
           marca("cUF", codigoUf) + marca("xServ", QStringLiteral("STATUS")) + "</consStatServ>";
}

QByteArray PedidoDeAutorizacao(const QByteArray& nfeAssinada, qint64 idLote)
{
    confereLote(idLote);
    const QByteArray nfe = SemDeclaracaoXml(nfeAssinada);
    if (!nfe.startsWith("<NFe"))
        recusa(QStringLiteral("NFC-e: o documento a autorizar não começa pelo elemento NFe"));
    return "<enviNFe " + Ns + " versao=\"4.00\">" + marca("idLote", idLote) + marca("indSinc", 1) +
           nfe + "</enviNFe>";
}

QByteArray PedidoDeRecibo(int ambiente, const QString& recibo)
{
    confereAmbiente(ambiente);
    static const QRegularExpression formato(QStringLiteral("^[0-9]{15}$"));
    if (!formato.match(recibo).hasMatch())
        recusa(QStringLiteral("NFC-e: o recibo \"%1\" não tem 15 dígitos").arg(recibo));
    return "<consReciNFe " + Ns + " versao=\"4.00\">" + marca("tpAmb", ambiente) +
           marca("nRec", recibo) + "</consReciNFe>";
}

QByteArray PedidoDeConsulta(int ambiente, const QString& chave)
{
    confereAmbiente(ambiente);
    confereChave(chave);
    return "<consSitNFe " + Ns + " versao=\"4.00\">" + marca("tpAmb", ambiente) +
           marca("xServ", QStringLiteral("CONSULTAR")) + marca("chNFe", chave) + "</consSitNFe>";
}

QByteArray PedidoDeCancelamentoSemAssinatura(const PedidoDeCancelamento& p, qint64 idLote)
{
    confereAmbiente(p.ambiente);
    confereChave(p.chave);
    confereCnpj(p.cnpj);
    confereLote(idLote);
    if (p.sequencia < 1 || p.sequencia > 20)
        recusa(QStringLiteral("NFC-e: a sequência do evento vai de 1 a 20"));
    static const QRegularExpression protocolo(QStringLiteral("^[0-9]{15}$"));
    if (!protocolo.match(p.protocolo).hasMatch())
        recusa(QStringLiteral("NFC-e: o protocolo \"%1\" não tem 15 dígitos").arg(p.protocolo));
    if (!p.momento.isValid())
        recusa(QStringLiteral("NFC-e: o evento está sem data e hora"));
    const QString id = QStringLiteral("ID110111") + p.chave + zeros(p.sequencia, 2);
    return "<envEvento " + Ns + " versao=\"1.00\">" + marca("idLote", idLote) + "<evento " + Ns +
           " versao=\"1.00\"><infEvento Id=\"" + id.toLatin1() + "\">" +
           marca("cOrgao", p.chave.left(2)) + marca("tpAmb", p.ambiente) + marca("CNPJ", p.cnpj) +
           marca("chNFe", p.chave) + marca("dhEvento", DataHoraUtc(p.momento)) +
           marca("tpEvento", QStringLiteral("110111")) + marca("nSeqEvento", p.sequencia) +
           marca("verEvento", QStringLiteral("1.00")) + "<detEvento versao=\"1.00\">" +
           marca("descEvento", QStringLiteral("Cancelamento")) + marca("nProt", p.protocolo) +
           marca("xJust", JustificativaValida(p.justificativa)) +
           "</detEvento></infEvento></evento></envEvento>";
}

QString IdDaInutilizacao(const PedidoDeInutilizacao& p)
{
    return QStringLiteral("ID") + zeros(p.codigoUf, 2) + zeros(p.ano % 100, 2) + p.cnpj +
           zeros(p.modelo, 2) + zeros(p.serie, 3) + zeros(p.numeroInicial, 9) +
           zeros(p.numeroFinal, 9);
}

QByteArray PedidoDeInutilizacaoSemAssinatura(const PedidoDeInutilizacao& p)
{
    confereAmbiente(p.ambiente);
    confereCnpj(p.cnpj);
    if (p.codigoUf < 11 || p.codigoUf > 53)
        recusa(QStringLiteral("NFC-e: código de UF %1 inválido").arg(p.codigoUf));
    if (p.serie < 0 || p.serie > 999)
        recusa(QStringLiteral("NFC-e: a série %1 não existe").arg(p.serie));
    if (p.numeroInicial < 1 || p.numeroFinal < p.numeroInicial || p.numeroFinal > 999'999'999)
        recusa(QStringLiteral("NFC-e: a faixa %1 a %2 não é válida")
                   .arg(p.numeroInicial)
                   .arg(p.numeroFinal));
    return "<inutNFe " + Ns + " versao=\"4.00\"><infInut Id=\"" + IdDaInutilizacao(p).toLatin1() +
           "\">" + marca("tpAmb", p.ambiente) + marca("xServ", QStringLiteral("INUTILIZAR")) +
           marca("cUF", p.codigoUf) + marca("ano", zeros(p.ano % 100, 2)) + marca("CNPJ", p.cnpj) +
           marca("mod", p.modelo) + marca("serie", p.serie) + marca("nNFIni", p.numeroInicial) +
           marca("nNFFin", p.numeroFinal) + marca("xJust", JustificativaValida(p.justificativa)) +
           "</infInut></inutNFe>";
}
