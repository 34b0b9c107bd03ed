#include "ProcNFe.h"

#include "EnvelopeSoap.h"
#include "XmlLido.h"

#include <QString>
#include <stdexcept>

namespace
{

[[noreturn]] void recusa(const QString& motivo)
{
    throw std::invalid_argument(motivo.toStdString());
}

// O elemento de nome `raiz` sem a declaração XML; recusa outro elemento.
QByteArray exige(const QByteArray& xml, const char* raiz, const char* papel)
{
    const QByteArray texto = SemDeclaracaoXml(xml);
    const XmlLido lido(texto);
    if (!lido.valido() || XmlLido::nomeLocal(lido.raiz()) != QLatin1String(raiz))
        recusa(QStringLiteral("NFC-e: %1 não é um %2")
                   .arg(QString::fromLatin1(papel), QString::fromLatin1(raiz)));
    return texto;
}

QByteArray junta(const char* raiz, const char* versao, const QByteArray& a, const QByteArray& b)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><") + raiz +
           " xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"" + versao + "\">" + a + b +
           "</" + raiz + '>';
}

} // namespace

QByteArray MontaNfeProc(const QByteArray& nfeAssinada, const QByteArray& protNFe)
{
    const QByteArray nfe = exige(nfeAssinada, "NFe", "o documento");
    const QByteArray prot = exige(protNFe, "protNFe", "a resposta");
    const XmlLido doc(nfe);
    const XmlLido resposta(prot);
    const QString chave = XmlLido::atributo(doc.elemento("infNFe"), "Id").mid(3);
    if (chave.isEmpty() || resposta.texto("chNFe") != chave)
        recusa(QStringLiteral("NFC-e: o protocolo é da chave %1, não da %2")
                   .arg(resposta.texto("chNFe"), chave));
    return junta("nfeProc", "4.00", nfe, prot);
}

QByteArray MontaProcEventoNFe(const QByteArray& eventoAssinado, const QByteArray& retEvento)
{
    const QByteArray evento = exige(eventoAssinado, "evento", "o evento");
    const QByteArray ret = exige(retEvento, "retEvento", "a resposta");
    const XmlLido e(evento);
    const XmlLido r(ret);
    if (e.texto("chNFe") != r.texto("chNFe"))
        recusa(QStringLiteral("NFC-e: a resposta do evento é da chave %1, não da %2")
                   .arg(r.texto("chNFe"), e.texto("chNFe")));
    return junta("procEventoNFe", "1.00", evento, ret);
}

QByteArray MontaProcInutNFe(const QByteArray& inutNFeAssinado, const QByteArray& retInutNFe)
{
    const QByteArray inut = exige(inutNFeAssinado, "inutNFe", "o pedido");
    const QByteArray ret = exige(retInutNFe, "retInutNFe", "a resposta");
    const XmlLido p(inut);
    const XmlLido r(ret);
    for (const char* campo : {"CNPJ", "serie", "nNFIni", "nNFFin"})
        if (p.texto(campo) != r.texto(campo))
            recusa(QStringLiteral("NFC-e: a resposta da inutilização não é da mesma faixa (%1)")
                       .arg(QString::fromLatin1(campo)));
    // O esquema oficial chama a raiz de ProcInutNFe, com maiúscula, ao contrário dos outros.
    return junta("ProcInutNFe", "4.00", inut, ret);
}
