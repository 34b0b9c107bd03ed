#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct _xmlDoc;
struct _xmlNode;

// Um XML que veio de fora (a resposta de um autorizador, o pedido que ele recebe), lido pela
// libxml2 sem rede nem entidades externas. Os elementos são procurados pelo nome local, porque
// as mensagens da NF-e usam um namespace só e o SOAP outro, e o que interessa é a posição.
class XmlLido
{
public:
    explicit XmlLido(const QByteArray& xml);
    ~XmlLido();
    XmlLido(XmlLido&&) noexcept;
    XmlLido& operator=(XmlLido&&) noexcept;

    bool valido() const { return m_doc != nullptr; }
    _xmlNode* raiz() const;

    // O primeiro elemento com esse nome local dentro de `dentro` (o documento inteiro quando
    // nulo), em profundidade; nulo quando não há.
    _xmlNode* elemento(const char* nome, _xmlNode* dentro = nullptr) const;
    // O texto do primeiro elemento com esse nome; vazio quando não há.
    QString texto(const char* nome, _xmlNode* dentro = nullptr) const;

    static QString nomeLocal(_xmlNode* no);
    static QString namespaceDe(_xmlNode* no);
    static QString atributo(_xmlNode* no, const char* nome);
    // O primeiro filho que é elemento; nulo quando não há.
    static _xmlNode* primeiroFilho(_xmlNode* no);
    // O elemento como documento próprio, com as declarações de namespace que herdava, sem a
    // declaração XML: o protNFe ou o retEvento para guardar, o conteúdo do nfeDadosMsg.
    static QByteArray fragmento(_xmlNode* no);

private:
    _xmlDoc* m_doc = nullptr;
};
