#include "XmlLido.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

namespace
{

const xmlChar* x(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

QString texto(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

xmlNode* procura(xmlNode* no, const char* nome)
{
    for (; no; no = no->next) {
        if (no->type == XML_ELEMENT_NODE && xmlStrEqual(no->name, x(nome)))
            return no;
        if (xmlNode* achado = procura(no->children, nome))
            return achado;
    }
    return nullptr;
}

} // namespace

XmlLido::XmlLido(const QByteArray& xml)
{
    if (!xml.isEmpty())
        m_doc = xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "mensagem.xml",
                              nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

XmlLido::~XmlLido()
{
    if (m_doc)
        xmlFreeDoc(m_doc);
}

XmlLido::XmlLido(XmlLido&& outro) noexcept : m_doc(std::exchange(outro.m_doc, nullptr)) {}

XmlLido& XmlLido::operator=(XmlLido&& outro) noexcept
{
    if (this != &outro) {
        if (m_doc)
            xmlFreeDoc(m_doc);
        m_doc = std::exchange(outro.m_doc, nullptr);
    }
    return *this;
}

xmlNode* XmlLido::raiz() const
{
    return m_doc ? xmlDocGetRootElement(m_doc) : nullptr;
}

xmlNode* XmlLido::elemento(const char* nome, xmlNode* dentro) const
{
    if (dentro)
        return procura(dentro->children, nome);
    return procura(raiz(), nome);
}

QString XmlLido::texto(const char* nome, xmlNode* dentro) const
{
    xmlNode* no = elemento(nome, dentro);
    if (!no)
        return {};
    xmlChar* conteudo = xmlNodeGetContent(no);
    const QString valor = ::texto(conteudo);
    xmlFree(conteudo);
    return valor;
}

QString XmlLido::nomeLocal(xmlNode* no)
{
    return no ? ::texto(no->name) : QString();
}

QString XmlLido::namespaceDe(xmlNode* no)
{
    return no && no->ns ? ::texto(no->ns->href) : QString();
}

QString XmlLido::atributo(xmlNode* no, const char* nome)
{
    if (!no)
        return {};
    xmlChar* valor = xmlGetProp(no, x(nome));
    const QString v = ::texto(valor);
    xmlFree(valor);
    return v;
}

xmlNode* XmlLido::primeiroFilho(xmlNode* no)
{
    for (xmlNode* f = no ? no->children : nullptr; f; f = f->next)
        if (f->type == XML_ELEMENT_NODE)
            return f;
    return nullptr;
}

QByteArray XmlLido::fragmento(xmlNode* no)
{
    if (!no)
        return {};
    // A cópia num documento novo declara na raiz os namespaces que o elemento herdava.
    xmlDoc* doc = xmlNewDoc(x("1.0"));
    xmlNode* copia = xmlDocCopyNode(no, doc, 1);
    xmlDocSetRootElement(doc, copia);
    xmlBuffer* buffer = xmlBufferCreate();
    xmlNodeDump(buffer, doc, copia, 0, 0);
    const QByteArray saida(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                           xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    xmlFreeDoc(doc);
    return saida;
}
