#include "AutorizacaoDaNFCe.h"

#include "ProcNFe.h"

#include <QDateTime>
#include <stdexcept>

namespace
{

// Um lote recebido para processar depois é consultado poucas vezes: quem espera é o operador.
constexpr int ConsultasDoRecibo = 3;

EnvioDaNFCe SemResposta(const RetornoDoServico& r)
{
    EnvioDaNFCe e;
    e.fim = EnvioDaNFCe::Fim::SemResposta;
    e.mensagem = r.mensagem;
    e.podeTerChegado = !r.respondido() ? PodeTerChegado(r.desfecho) : true;
    return e;
}

EnvioDaNFCe Autorizada(const ProtocoloNFe& p, const QByteArray& xmlAssinado)
{
    EnvioDaNFCe e;
    try {
        e.nfeProc = MontaNfeProc(xmlAssinado, p.xml);
    } catch (const std::exception& erro) {
        // Um protocolo que não é deste documento não autoriza nada aqui.
        e.fim = EnvioDaNFCe::Fim::SemResposta;
        e.podeTerChegado = true;
        e.mensagem = QStringLiteral("o protocolo recebido não serve para a NFC-e %1: %2")
                         .arg(p.chave, QString::fromUtf8(erro.what()));
        return e;
    }
    e.fim = EnvioDaNFCe::Fim::Autorizada;
    e.chave = p.chave;
    e.protocolo = p.protocolo;
    e.recebimento = p.recebimento;
    e.codigo = p.codigo;
    e.motivo = p.motivo;
    e.mensagem = QStringLiteral("%1 - %2").arg(p.codigo).arg(p.motivo);
    return e;
}

EnvioDaNFCe Rejeitada(int codigo, const QString& motivo)
{
    EnvioDaNFCe e;
    e.fim = EnvioDaNFCe::Fim::Rejeitada;
    e.codigo = codigo;
    e.motivo = motivo;
    e.mensagem = QStringLiteral("%1 - %2").arg(codigo).arg(motivo);
    return e;
}

bool Duplicidade(int codigo)
{
    return codigo == 204 || codigo == 539;
}

} // namespace

qint64 NumeroDoLote(int numeroDaNota, const QDateTime& momento)
{
    return static_cast<qint64>(numeroDaNota % 100000) * 10000000000LL +
           momento.toSecsSinceEpoch() % 10000000000LL;
}

EnvioDaNFCe ConsultaNFCe(ClienteNFCe& cliente, const QString& chave, const QByteArray& xmlAssinado)
{
    const RetornoConsulta c = cliente.ConsultaProtocolo(chave);
    if (!c.respondido())
        return SemResposta(c);
    if (c.protocolo && c.protocolo->autorizado() && c.protocolo->chave == chave)
        return Autorizada(*c.protocolo, xmlAssinado);
    return Rejeitada(c.codigo, c.motivo);
}

EnvioDaNFCe EnviaNFCe(ClienteNFCe& cliente, const QString& chave, const QByteArray& xmlAssinado,
                      qint64 idLote)
{
    RetornoAutorizacao r = cliente.Autoriza(xmlAssinado, idLote);
    for (int i = 0; i < ConsultasDoRecibo && r.emProcessamento() && !r.recibo.isEmpty(); ++i) {
        RetornoAutorizacao recibo = cliente.ConsultaRecibo(r.recibo);
        if (!recibo.respondido())
            return SemResposta(recibo);
        if (!recibo.emProcessamento())
            r = recibo;
    }
    if (!r.respondido() || r.emProcessamento())
        return SemResposta(r);
    if (r.autorizada())
        return Autorizada(*r.protocolo, xmlAssinado);
    if (Duplicidade(r.codigoDoDocumento())) {
        // O pedido chegou antes (o Qt reenvia um POST cuja conexão caiu sem resposta, ou a
        // resposta se perdeu): o protocolo está no autorizador, e a consulta o traz.
        const EnvioDaNFCe consulta = ConsultaNFCe(cliente, chave, xmlAssinado);
        if (consulta.fim != EnvioDaNFCe::Fim::Rejeitada)
            return consulta;
    }
    return Rejeitada(r.codigoDoDocumento(), r.motivoDoDocumento());
}
