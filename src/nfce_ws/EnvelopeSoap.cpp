#include "EnvelopeSoap.h"

#include "XmlLido.h"

QByteArray SemDeclaracaoXml(const QByteArray& xml)
{
    QByteArray texto = xml.trimmed();
    if (texto.startsWith("<?xml")) {
        const qsizetype fim = texto.indexOf("?>");
        texto = fim < 0 ? QByteArray() : texto.mid(fim + 2).trimmed();
    }
    return texto;
}

QByteArray MontaEnvelope(ServicoNFe servico, const QByteArray& mensagem)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap12:Envelope "
                             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                             "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                             "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                             "<soap12:Body><nfeDadosMsg xmlns=\"") +
           NamespaceDoServico(servico).toUtf8() + "\">" + SemDeclaracaoXml(mensagem) +
           "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
}

QByteArray TipoDoConteudo(ServicoNFe servico)
{
    return "application/soap+xml; charset=utf-8; action=\"" + AcaoDoServico(servico).toUtf8() + '"';
}

CorpoDaResposta LeEnvelope(const QByteArray& resposta)
{
    using Tipo = CorpoDaResposta::Tipo;
    const XmlLido xml(resposta);
    auto ilegivel = [](const QString& motivo) {
        return CorpoDaResposta{Tipo::Ilegivel, {}, motivo};
    };
    if (!xml.valido())
        return ilegivel(QStringLiteral("a resposta não é XML bem formado"));
    auto* envelope = xml.raiz();
    if (XmlLido::nomeLocal(envelope) != QLatin1String("Envelope") ||
        XmlLido::namespaceDe(envelope) != QLatin1String(NamespaceSoap12))
        return ilegivel(QStringLiteral("a resposta não é um envelope SOAP 1.2 (raiz %1)")
                            .arg(XmlLido::nomeLocal(envelope)));
    auto* corpo = xml.elemento("Body", envelope);
    if (!corpo)
        return ilegivel(QStringLiteral("o envelope da resposta não tem Body"));
    if (auto* falha = xml.elemento("Fault", corpo)) {
        QString texto = xml.texto("Text", falha);
        if (texto.isEmpty())
            texto = xml.texto("faultstring", falha);
        const QString codigo = xml.texto("Value", falha);
        return {
            Tipo::Falha,
            {},
            QStringLiteral("%1%2").arg(codigo.isEmpty() ? QString() : codigo + QStringLiteral(": "),
                                       texto.simplified())};
    }
    auto* resultado = xml.elemento("nfeResultMsg", corpo);
    auto* mensagem = XmlLido::primeiroFilho(resultado);
    if (!mensagem)
        return ilegivel(QStringLiteral("o corpo da resposta não traz nfeResultMsg com a mensagem"));
    return {Tipo::Mensagem, XmlLido::fragmento(mensagem), {}};
}
