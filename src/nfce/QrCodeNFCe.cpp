#include "QrCodeNFCe.h"

#include "EscritorNFCe.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>

namespace
{

struct LinhaDaTabela {
    const char* uf;
    const char* qrProducao;
    const char* consultaProducao;
    const char* qrHomologacao;
    const char* consultaHomologacao;
};

// Da lista de endereços de consulta da NFC-e publicada pelas SEFAZ; o INI local pode trocar.
const LinhaDaTabela Tabela[] = {
    {"SP", "https://www.nfce.fazenda.sp.gov.br/qrcode",
     "https://www.nfce.fazenda.sp.gov.br/consulta",
     "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode",
     "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta"},
    {"RS", "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx", "www.sefaz.rs.gov.br/nfce/consulta",
     "https://www.sefaz.rs.gov.br/NFCE/NFCE-COM.aspx", "www.sefaz.rs.gov.br/nfce/consulta"},
    {"PR", "http://www.fazenda.pr.gov.br/nfce/qrcode", "http://www.fazenda.pr.gov.br/nfce/consulta",
     "http://www.fazenda.pr.gov.br/nfce/qrcode", "http://www.fazenda.pr.gov.br/nfce/consulta"},
    {"MG", "https://portalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml",
     "https://portalsped.fazenda.mg.gov.br/portalnfce",
     "https://hportalsped.fazenda.mg.gov.br/portalnfce/sistema/qrcode.xhtml",
     "https://hportalsped.fazenda.mg.gov.br/portalnfce"},
    {"RJ", "https://consultadfe.fazenda.rj.gov.br/consultaNFCe/QRCode",
     "www.fazenda.rj.gov.br/nfce/consulta",
     "https://consultadfe.fazenda.rj.gov.br/hom/consultaNFCe/QRCode",
     "www.fazenda.rj.gov.br/nfce/consulta"},
};

QString sha1Hex(const QByteArray& dados)
{
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    if (EVP_Digest(dados.constData(), static_cast<size_t>(dados.size()), resumo, &tamanho,
                   EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("QR Code: SHA-1 indisponível");
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(resumo), static_cast<int>(tamanho))
            .toHex()
            .toUpper());
}

QString semZerosAEsquerda(const QString& id)
{
    int i = 0;
    while (i < id.size() - 1 && id.at(i) == QLatin1Char('0'))
        ++i;
    return id.mid(i);
}

struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

const xmlChar* x(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

// "123.45" exato, sem passar por double.
Currency valorDoTexto(const QString& texto)
{
    const QStringList partes = texto.trimmed().split(QLatin1Char('.'));
    const QString casas = (partes.value(1) + QStringLiteral("0000")).left(4);
    return Currency::fromEscalado(partes.value(0).toLongLong() * Currency::Escala +
                                  casas.toLongLong());
}

// Os campos que o QR Code tira do documento assinado.
DadosDoQrCode leDados(const QByteArray& xml)
{
    DadosDoQrCode d;
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd()) {
        leitor.readNext();
        if (!leitor.isStartElement())
            continue;
        const auto nome = leitor.name();
        if (nome == QLatin1String("infNFe"))
            d.chave = leitor.attributes().value(QLatin1String("Id")).toString().mid(3);
        if (nome == QLatin1String("tpAmb"))
            d.ambiente = leitor.readElementText().toInt();
        else if (nome == QLatin1String("tpEmis"))
            d.tipoEmissao = leitor.readElementText().toInt();
        else if (nome == QLatin1String("dhEmi"))
            d.emissao = QDateTime::fromString(leitor.readElementText(), Qt::ISODate);
        else if (nome == QLatin1String("vNF"))
            d.valorDaNota = valorDoTexto(leitor.readElementText());
        else if (nome == QLatin1String("DigestValue"))
            d.resumo = leitor.readElementText().trimmed();
    }
    if (leitor.hasError())
        throw std::invalid_argument("QR Code: o XML assinado não se lê");
    return d;
}

} // namespace

EnderecosDaUf EnderecosNFCe(const QString& uf, int ambiente)
{
    for (const LinhaDaTabela& linha : Tabela)
        if (uf.compare(QLatin1String(linha.uf), Qt::CaseInsensitive) == 0)
            return ambiente == 1 ? EnderecosDaUf{QString::fromLatin1(linha.qrProducao),
                                                 QString::fromLatin1(linha.consultaProducao)}
                                 : EnderecosDaUf{QString::fromLatin1(linha.qrHomologacao),
                                                 QString::fromLatin1(linha.consultaHomologacao)};
    throw std::invalid_argument(
        QStringLiteral("NFC-e: não há endereço de QR Code para a UF \"%1\"; informe-os no INI "
                       "local")
            .arg(uf)
            .toStdString());
}

QString MontaQrCode(const DadosDoQrCode& d, const CscDaLoja& csc, const QString& urlQrCode)
{
    if (csc.codigo.isEmpty() || csc.identificador.isEmpty())
        throw std::invalid_argument("QR Code: falta o CSC da loja ou o seu identificador no INI");
    QString p = d.chave + QStringLiteral("|2|") + QString::number(d.ambiente) + QLatin1Char('|');
    if (d.tipoEmissao == 9) {
        p += d.emissao.toString(QStringLiteral("dd")) + QLatin1Char('|') +
             Decimal(d.valorDaNota, 2) + QLatin1Char('|') +
             QString::fromLatin1(d.resumo.toLatin1().toHex()) + QLatin1Char('|');
    }
    p += semZerosAEsquerda(csc.identificador);
    const QString hash = sha1Hex((p + csc.codigo).toUtf8());
    return urlQrCode + QStringLiteral("?p=") + p + QLatin1Char('|') + hash;
}

QByteArray AcrescentaQrCode(const QByteArray& xmlAssinado, const CscDaLoja& csc,
                            const EnderecosDaUf& enderecos)
{
    const DadosDoQrCode dados = leDados(xmlAssinado);
    if (dados.resumo.isEmpty())
        throw std::invalid_argument("QR Code: o documento ainda não foi assinado");
    const QString qrCode = MontaQrCode(dados, csc, enderecos.qrCode);

    std::unique_ptr<xmlDoc, LiberaDoc> doc(xmlReadMemory(xmlAssinado.constData(),
                                                         static_cast<int>(xmlAssinado.size()),
                                                         "nfce.xml", nullptr, XML_PARSE_NONET));
    xmlNode* raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    xmlNode* assinatura = nullptr;
    for (xmlNode* no = raiz ? raiz->children : nullptr; no; no = no->next)
        if (no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, x("Signature")))
            assinatura = no;
    if (!assinatura)
        throw std::invalid_argument("QR Code: NFe sem Signature");
    xmlNode* supl = xmlNewNode(raiz->ns, x("infNFeSupl"));
    // Texto posto com AddContent, que escapa o que o XML pede.
    xmlNode* qr = xmlNewChild(supl, raiz->ns, x("qrCode"), nullptr);
    xmlNodeAddContent(qr, x(qrCode.toUtf8().constData()));
    xmlNode* url = xmlNewChild(supl, raiz->ns, x("urlChave"), nullptr);
    xmlNodeAddContent(url, x(enderecos.consulta.toUtf8().constData()));
    xmlAddPrevSibling(assinatura, supl);

    xmlChar* texto = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc.get(), &texto, &tamanho, "UTF-8");
    QByteArray saida(reinterpret_cast<const char*>(texto), tamanho);
    xmlFree(texto);
    return saida;
}
