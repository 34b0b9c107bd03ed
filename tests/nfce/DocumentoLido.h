#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <memory>

// O XML que o caixa fez, lido de volta pela libxml2 como um terceiro o leria: consultas XPath
// com o prefixo "n" para o namespace da NF-e e "ds" para o da assinatura.
class DocumentoLido
{
public:
    explicit DocumentoLido(const QByteArray& xml)
        : m_doc(xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "nfce.xml", nullptr,
                              XML_PARSE_NONET))
    {
    }
    bool valido() const { return m_doc != nullptr; }

    QStringList todos(const char* caminho) const
    {
        QStringList valores;
        std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> ctx(
            xmlXPathNewContext(m_doc.get()), xmlXPathFreeContext);
        xmlXPathRegisterNs(ctx.get(), BAD_CAST "n", BAD_CAST "http://www.portalfiscal.inf.br/nfe");
        xmlXPathRegisterNs(ctx.get(), BAD_CAST "ds", BAD_CAST "http://www.w3.org/2000/09/xmldsig#");
        std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> r(
            xmlXPathEvalExpression(BAD_CAST caminho, ctx.get()), xmlXPathFreeObject);
        if (r && r->nodesetval)
            for (int i = 0; i < r->nodesetval->nodeNr; ++i) {
                xmlChar* t = xmlNodeGetContent(r->nodesetval->nodeTab[i]);
                valores << QString::fromUtf8(reinterpret_cast<const char*>(t));
                xmlFree(t);
            }
        return valores;
    }
    QString um(const char* caminho) const { return todos(caminho).value(0); }

    // Os erros da validação pelo esquema; vazio quando o documento passa.
    QString erroDoEsquema(const QString& xsd) const
    {
        QString erros;
        std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> pc(
            xmlSchemaNewParserCtxt(xsd.toLocal8Bit().constData()), xmlSchemaFreeParserCtxt);
        std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> esquema(xmlSchemaParse(pc.get()),
                                                                     xmlSchemaFree);
        if (!esquema)
            return QStringLiteral("o esquema %1 não carregou").arg(xsd);
        std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> vc(
            xmlSchemaNewValidCtxt(esquema.get()), xmlSchemaFreeValidCtxt);
        xmlSchemaSetValidStructuredErrors(
            vc.get(),
            [](void* dados, xmlErrorPtr e) {
                *static_cast<QString*>(dados) +=
                    QString::fromUtf8(e->message ? e->message : "?") + QLatin1Char(' ');
            },
            &erros);
        if (xmlSchemaValidateDoc(vc.get(), m_doc.get()) != 0 && erros.isEmpty())
            erros = QStringLiteral("inválido");
        return erros;
    }

private:
    struct Libera {
        void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
    };
    std::unique_ptr<xmlDoc, Libera> m_doc;
};
