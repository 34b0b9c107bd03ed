#include "AssinaturaXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <mutex>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace
{

[[noreturn]] void falha(const QString& texto)
{
    throw ErroDeAssinatura(texto.toStdString());
}

// A xmlsec e o seu motor se iniciam uma vez por processo e ficam até o fim dele.
void iniciaXmlsec()
{
    static std::once_flag uma;
    static bool pronta = false;
    std::call_once(uma, [] {
        xmlInitParser();
        pronta = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 &&
                 xmlSecCryptoAppInit(nullptr) >= 0 && xmlSecCryptoInit() >= 0;
    });
    if (!pronta)
        falha(QStringLiteral("assinatura: a biblioteca xmlsec1 não iniciou"));
}

struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct LiberaContexto {
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};
struct LiberaGerente {
    void operator()(xmlSecKeysMngr* g) const { xmlSecKeysMngrDestroy(g); }
};
using Documento = std::unique_ptr<xmlDoc, LiberaDoc>;
using Contexto = std::unique_ptr<xmlSecDSigCtx, LiberaContexto>;
using Gerente = std::unique_ptr<xmlSecKeysMngr, LiberaGerente>;

const xmlChar* x(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

Documento le(const QByteArray& xml)
{
    // Sem rede nem entidades externas: o documento vem de nós ou de quem o mandou de volta.
    Documento doc(xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "nfce.xml", nullptr,
                                XML_PARSE_NONET));
    if (!doc)
        falha(QStringLiteral("assinatura: o documento não é XML bem formado"));
    return doc;
}

xmlNode* procura(xmlNode* no, const QByteArray& nome)
{
    for (; no; no = no->next) {
        if (no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, x(nome.constData())))
            return no;
        if (xmlNode* achado = procura(no->children, nome))
            return achado;
    }
    return nullptr;
}

// O Id do elemento passa a ser um ID do documento, que a referência "#Id" encontra.
QByteArray registraId(xmlDoc* doc, xmlNode* elemento)
{
    xmlAttr* atributo = xmlHasProp(elemento, x("Id"));
    if (!atributo)
        falha(QStringLiteral("assinatura: o elemento %1 não tem Id")
                  .arg(QString::fromUtf8(reinterpret_cast<const char*>(elemento->name))));
    xmlChar* valor = xmlNodeListGetString(doc, atributo->children, 1);
    const QByteArray id(reinterpret_cast<const char*>(valor));
    xmlFree(valor);
    if (!xmlGetID(doc, x(id.constData())))
        xmlAddID(nullptr, doc, x(id.constData()), atributo);
    return id;
}

QByteArray grava(xmlDoc* doc)
{
    xmlChar* texto = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc, &texto, &tamanho, "UTF-8");
    QByteArray saida(reinterpret_cast<const char*>(texto), tamanho);
    xmlFree(texto);
    return saida;
}

} // namespace

QByteArray AssinaXml(const QByteArray& xml, const QString& elemento, const CertificadoA1& a1)
{
    iniciaXmlsec();
    Documento doc = le(xml);
    xmlNode* alvo = procura(xmlDocGetRootElement(doc.get()), elemento.toUtf8());
    if (!alvo || !alvo->parent || alvo->parent->type != XML_ELEMENT_NODE)
        falha(QStringLiteral("assinatura: o documento não tem %1 dentro de outro elemento")
                  .arg(elemento));
    const QByteArray uri = '#' + registraId(doc.get(), alvo);

    xmlNode* assinatura = xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId,
                                                    xmlSecTransformRsaSha1Id, nullptr);
    if (!assinatura)
        falha(QStringLiteral("assinatura: não montou o modelo da Signature"));
    xmlAddChild(alvo->parent, assinatura);
    xmlNode* referencia = xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id,
                                                          nullptr, x(uri.constData()), nullptr);
    if (!referencia || !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId) ||
        !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId))
        falha(QStringLiteral("assinatura: não montou a referência"));
    xmlNode* dadosX509 =
        xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr));
    if (!dadosX509 || !xmlSecTmplX509DataAddCertificate(dadosX509))
        falha(QStringLiteral("assinatura: não montou o KeyInfo"));

    Contexto ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx)
        falha(QStringLiteral("assinatura: sem contexto da xmlsec"));
    ctx->signKey = xmlSecCryptoAppKeyLoadMemory(
        reinterpret_cast<const xmlSecByte*>(a1.chavePrivadaDer.constData()),
        static_cast<xmlSecSize>(a1.chavePrivadaDer.size()), xmlSecKeyDataFormatDer, nullptr,
        nullptr, nullptr);
    if (!ctx->signKey)
        falha(QStringLiteral("assinatura: a chave privada do certificado não carregou"));
    if (xmlSecCryptoAppKeyCertLoadMemory(
            ctx->signKey, reinterpret_cast<const xmlSecByte*>(a1.certificadoDer.constData()),
            static_cast<xmlSecSize>(a1.certificadoDer.size()), xmlSecKeyDataFormatCertDer) < 0)
        falha(QStringLiteral("assinatura: o certificado não combina com a chave"));
    if (xmlSecDSigCtxSign(ctx.get(), assinatura) < 0)
        falha(QStringLiteral("assinatura: a xmlsec1 não assinou %1").arg(elemento));
    return grava(doc.get());
}

ResultadoDaVerificacao VerificaAssinatura(const QByteArray& xml, const QString& elemento,
                                          const QString& acConfiavelPem)
{
    auto recusa = [](const QString& motivo) { return ResultadoDaVerificacao{false, motivo}; };
    iniciaXmlsec();
    Documento doc;
    try {
        doc = le(xml);
    } catch (const ErroDeAssinatura& e) {
        return recusa(QString::fromUtf8(e.what()));
    }
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    xmlNode* alvo = procura(raiz, elemento.toUtf8());
    xmlNode* assinatura = xmlSecFindNode(raiz, xmlSecNodeSignature, xmlSecDSigNs);
    if (!alvo || !assinatura)
        return recusa(QStringLiteral("sem %1 ou sem Signature").arg(elemento));
    if (assinatura->parent != alvo->parent)
        return recusa(QStringLiteral("a Signature não é irmã de %1").arg(elemento));
    const QByteArray id = registraId(doc.get(), alvo);
    xmlNode* referencia = xmlSecFindNode(assinatura, xmlSecNodeReference, xmlSecDSigNs);
    xmlChar* uri = referencia ? xmlGetProp(referencia, x("URI")) : nullptr;
    const QByteArray apontado(uri ? reinterpret_cast<const char*>(uri) : "");
    xmlFree(uri);
    if (apontado != '#' + id)
        return recusa(QStringLiteral("a referência aponta %1, não #%2")
                          .arg(QString::fromUtf8(apontado), QString::fromUtf8(id)));

    Gerente gerente(xmlSecKeysMngrCreate());
    if (!gerente || xmlSecCryptoAppDefaultKeysMngrInit(gerente.get()) < 0)
        return recusa(QStringLiteral("sem gerente de chaves da xmlsec"));
    if (xmlSecCryptoAppKeysMngrCertLoad(gerente.get(), acConfiavelPem.toLocal8Bit().constData(),
                                        xmlSecKeyDataFormatPem, xmlSecKeyDataTypeTrusted) < 0)
        return recusa(QStringLiteral("a AC confiável %1 não carregou").arg(acConfiavelPem));
    Contexto ctx(xmlSecDSigCtxCreate(gerente.get()));
    if (!ctx)
        return recusa(QStringLiteral("sem contexto da xmlsec"));
    // Só referências ao próprio documento: nada de buscar URI de fora.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
    if (xmlSecDSigCtxVerify(ctx.get(), assinatura) < 0)
        return recusa(QStringLiteral("a xmlsec1 não conseguiu conferir (certificado fora da "
                                     "cadeia confiável ou assinatura malformada)"));
    if (ctx->status != xmlSecDSigStatusSucceeded)
        return recusa(QStringLiteral("o resumo ou a assinatura não batem"));
    return {true, {}};
}

QString ResumoDaAssinatura(const QByteArray& xmlAssinado)
{
    iniciaXmlsec();
    Documento doc = le(xmlAssinado);
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    xmlNode* assinatura = xmlSecFindNode(raiz, xmlSecNodeSignature, xmlSecDSigNs);
    xmlNode* resumo =
        assinatura ? xmlSecFindNode(assinatura, xmlSecNodeDigestValue, xmlSecDSigNs) : nullptr;
    if (!resumo)
        return {};
    xmlChar* texto = xmlNodeGetContent(resumo);
    const QString valor = QString::fromUtf8(reinterpret_cast<const char*>(texto)).trimmed();
    xmlFree(texto);
    return valor;
}
