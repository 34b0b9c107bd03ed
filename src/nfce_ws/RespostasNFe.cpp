#include "RespostasNFe.h"

#include "XmlLido.h"

#include <libxml/tree.h>

namespace
{

// A raiz tem de ser a esperada e trazer um cStat numérico.
_xmlNode* raizEsperada(const XmlLido& xml, const char* nome)
{
    if (!xml.valido() || XmlLido::nomeLocal(xml.raiz()) != QLatin1String(nome))
        return nullptr;
    return xml.raiz();
}

bool leComum(const XmlLido& xml, _xmlNode* dentro, RetornoDoServico& r)
{
    bool numero = false;
    r.codigo = xml.texto("cStat", dentro).toInt(&numero);
    r.motivo = xml.texto("xMotivo", dentro);
    r.recebimento = xml.texto("dhRecbto", dentro);
    return numero;
}

std::optional<ProtocoloNFe> protocolo(const XmlLido& xml, _xmlNode* dentro)
{
    _xmlNode* prot = xml.elemento("protNFe", dentro);
    _xmlNode* inf = prot ? xml.elemento("infProt", prot) : nullptr;
    if (!inf)
        return std::nullopt;
    ProtocoloNFe p;
    p.chave = xml.texto("chNFe", inf);
    p.protocolo = xml.texto("nProt", inf);
    p.recebimento = xml.texto("dhRecbto", inf);
    p.resumo = xml.texto("digVal", inf);
    p.codigo = xml.texto("cStat", inf).toInt();
    p.motivo = xml.texto("xMotivo", inf);
    p.xml = XmlLido::fragmento(prot);
    return p;
}

} // namespace

bool PodeTerChegado(Desfecho desfecho)
{
    return desfecho == Desfecho::SemResposta || desfecho == Desfecho::TempoEsgotado;
}

bool LeRetornoStatus(const QByteArray& mensagem, RetornoStatus& r)
{
    const XmlLido xml(mensagem);
    auto* raiz = raizEsperada(xml, "retConsStatServ");
    if (!raiz || !leComum(xml, raiz, r))
        return false;
    r.tempoMedio = xml.texto("tMed", raiz).toInt();
    return true;
}

bool LeRetornoAutorizacao(const QByteArray& mensagem, RetornoAutorizacao& r)
{
    const XmlLido xml(mensagem);
    auto* raiz = raizEsperada(xml, "retEnviNFe");
    // O cStat do lote vem antes do protNFe; o do documento fica no protocolo.
    if (!raiz || !leComum(xml, raiz, r))
        return false;
    if (auto* recibo = xml.elemento("infRec", raiz))
        r.recibo = xml.texto("nRec", recibo);
    r.protocolo = protocolo(xml, raiz);
    return true;
}

bool LeRetornoRecibo(const QByteArray& mensagem, RetornoAutorizacao& r)
{
    const XmlLido xml(mensagem);
    auto* raiz = raizEsperada(xml, "retConsReciNFe");
    if (!raiz || !leComum(xml, raiz, r))
        return false;
    r.recibo = xml.texto("nRec", raiz);
    r.protocolo = protocolo(xml, raiz);
    return true;
}

bool LeRetornoConsulta(const QByteArray& mensagem, RetornoConsulta& r)
{
    const XmlLido xml(mensagem);
    auto* raiz = raizEsperada(xml, "retConsSitNFe");
    if (!raiz || !leComum(xml, raiz, r))
        return false;
    r.protocolo = protocolo(xml, raiz);
    for (auto* no = XmlLido::primeiroFilho(raiz); no; no = no->next)
        if (XmlLido::nomeLocal(no) == QLatin1String("procEventoNFe"))
            r.eventos << XmlLido::fragmento(no);
    return true;
}

bool LeRetornoEvento(const QByteArray& mensagem, RetornoEvento& r)
{
    const XmlLido xml(mensagem);
    auto* raiz = raizEsperada(xml, "retEnvEvento");
    if (!raiz || !leComum(xml, raiz, r))
        return false;
    if (auto* ret = xml.elemento("retEvento", raiz)) {
        auto* inf = xml.elemento("infEvento", ret);
        r.codigoDoEvento = xml.texto("cStat", inf).toInt();
        r.motivoDoEvento = xml.texto("xMotivo", inf);
        r.protocoloDoEvento = xml.texto("nProt", inf);
        r.registro = xml.texto("dhRegEvento", inf);
        r.retEvento = XmlLido::fragmento(ret);
    }
    return true;
}

bool LeRetornoInutilizacao(const QByteArray& mensagem, RetornoInutilizacao& r)
{
    const XmlLido xml(mensagem);
    auto* raiz = raizEsperada(xml, "retInutNFe");
    auto* inf = raiz ? xml.elemento("infInut", raiz) : nullptr;
    if (!inf || !leComum(xml, inf, r))
        return false;
    r.protocolo = xml.texto("nProt", inf);
    return true;
}
