// F9 no modelo 65: o cancelamento da última NFC-e pelo evento 110111 e a inutilização dos
// números que nenhum documento usou.
#include "ArquivoDeLog.h"
#include "AutorizacaoDaNFCe.h"
#include "CaminhoNFCe.h"
#include "ColunasDoCancelamento.h"
#include "FalhasDoBanco.h"
#include "InutilizacaoDeNumeros.h"
#include "Mensagens.h"
#include "OperacaoDaVenda.h"
#include "ProcNFe.h"
#include "PublicacaoDaNFCe.h"
#include "Relogio.h"
#include "Tdm.h"
#include "XmlLido.h"

#include <stdexcept>

namespace
{

struct EventoRegistrado {
    QString protocolo;
    QDateTime momento;
    QByteArray proc;
};

// O cancelamento que a SEFAZ já tinha (573: o pedido chegou antes e a resposta se perdeu),
// tirado da consulta da chave.
std::optional<EventoRegistrado> CancelamentoConsultado(ClienteNFCe& cliente, const QString& chave)
{
    const RetornoConsulta c = cliente.ConsultaProtocolo(chave);
    if (!c.respondido() || c.codigo != 101)
        return std::nullopt;
    for (const QByteArray& procEvento : c.eventos) {
        const XmlLido xml(procEvento);
        auto* ret = xml.elemento("retEvento");
        if (xml.texto("tpEvento", xml.elemento("infEvento")) != QLatin1String("110111") || !ret)
            continue;
        return EventoRegistrado{xml.texto("nProt", ret),
                                MomentoDaSefaz(xml.texto("dhRegEvento", ret)), procEvento};
    }
    return EventoRegistrado{};
}

} // namespace

std::optional<DocumentoGuardado> CaminhoNFCe::ultimaCancelavel()
{
    const std::optional<DocumentoGuardado> ultima = loja().ultimaEmitida();
    if (!ultima) {
        m_caixa.mensagens.informacao(QString::fromUtf8("Nenhuma NFC-e foi emitida neste caixa."));
        return std::nullopt;
    }
    const QString numero = QStringLiteral("%1 (série %2)")
                               .arg(ultima->numero, 9, 10, QLatin1Char('0'))
                               .arg(ultima->serie);
    if (ultima->situacao == SituacaoNaSefaz::Cancelado) {
        m_caixa.mensagens.informacao(
            QString::fromUtf8("A NFC-e nº %1 já está cancelada (protocolo %2).")
                .arg(numero, ultima->protocoloCancelamento));
        return std::nullopt;
    }
    if (ultima->situacao != SituacaoNaSefaz::Autorizado) {
        m_caixa.mensagens.aviso(
            QString::fromUtf8("A NFC-e nº %1 ainda não foi autorizada pela SEFAZ (está na fila "
                              "da contingência): o cancelamento só pode ser pedido depois da "
                              "autorização.")
                .arg(numero));
        return std::nullopt;
    }
    const QDateTime agora = m_caixa.relogio.agora();
    // O prazo conta da autorização; sem o dhRecbto, da emissão.
    QDateTime autorizada = MomentoDaSefaz(ultima->recebimento);
    if (!autorizada.isValid())
        autorizada = ultima->criado;
    const int prazo = m_configuracao.prazoCancelamentoMinutos;
    if (autorizada.secsTo(agora) > prazo * 60) {
        m_caixa.mensagens.aviso(
            QString::fromUtf8("A NFC-e nº %1 foi autorizada em %2 e o prazo para cancelá-la é de "
                              "%3 minutos: ela não pode mais ser cancelada pelo caixa.")
                .arg(numero, autorizada.toString(QStringLiteral("dd/MM/yyyy hh:mm")))
                .arg(prazo));
        return std::nullopt;
    }
    return ultima;
}

bool CaminhoNFCe::cancelaUltima(const QString& justificativa, int motivo)
{
    // conferida de novo: o prazo pode ter passado enquanto o operador escrevia
    const std::optional<DocumentoGuardado> ultima = ultimaCancelavel();
    if (!ultima)
        return false;
    const QString numero = QStringLiteral("%1 (série %2)")
                               .arg(ultima->numero, 9, 10, QLatin1Char('0'))
                               .arg(ultima->serie);
    const QDateTime agora = m_caixa.relogio.agora();
    PedidoDeCancelamento pedido;
    try {
        pedido.justificativa = JustificativaValida(justificativa);
    } catch (const std::invalid_argument& e) {
        m_caixa.mensagens.aviso(
            QString::fromUtf8("A justificativa do cancelamento não serve: %1\rEla precisa de 15 "
                              "a 255 caracteres.")
                .arg(QString::fromUtf8(e.what())));
        return false;
    }
    QString semServico;
    const auto servico = clienteDoCertificado(semServico);
    if (!servico) {
        qCWarning(lcCaixa).noquote()
            << "cancelamento da NFC-e" << ultima->chave << ":" << semServico;
        m_caixa.mensagens.erro(
            QString::fromUtf8("A NFC-e nº %1 não pode ser cancelada: %2").arg(numero, semServico));
        return false;
    }
    pedido.chave = ultima->chave;
    pedido.cnpj = ultima->chave.mid(6, 14);
    pedido.protocolo = ultima->protocolo;
    const RetornoEvento r = servico->Cancela(pedido, NumeroDoLote(ultima->numero, agora));
    std::optional<EventoRegistrado> evento;
    if (r.registrado()) {
        evento = EventoRegistrado{r.protocoloDoEvento, MomentoDaSefaz(r.registro), {}};
        try {
            evento->proc = MontaProcEventoNFe(r.evento, r.retEvento);
        } catch (const std::exception& e) {
            qCWarning(lcCaixa).noquote() << "procEventoNFe de" << ultima->chave << ":" << e.what();
        }
    } else if (r.respondido() && r.codigoDoEvento == 573) {
        evento = CancelamentoConsultado(*servico, ultima->chave);
    }
    if (!evento) {
        qCWarning(lcCaixa).noquote()
            << "cancelamento da NFC-e" << ultima->chave << "não feito:" << r.mensagem;
        m_caixa.mensagens.erro(QString::fromUtf8("A SEFAZ não cancelou a NFC-e nº %1:\r%2\rA "
                                                 "venda continua como estava.")
                                   .arg(numero, r.mensagem));
        return false;
    }
    if (!evento->momento.isValid())
        evento->momento = agora;
    loja().registraCancelamento(ultima->serie, ultima->numero, evento->protocolo, evento->momento,
                                evento->proc);
    qCInfo(lcCaixa).noquote() << "NFC-e" << ultima->chave << "cancelada, protocolo"
                              << evento->protocolo;
    const int operacao = ultima->operacao;
    m_caixa.falhas.repete([&] {
        GravaCancelamentoNaOperacao(m_caixa.dm, operacao, evento->protocolo, evento->momento,
                                    motivo);
    });
    ComoCancelar como;
    como.motivo = motivo;
    m_caixa.falhas.repete([&] { CancelaOperacao(m_caixa, operacao, como); });
    loja().marcaOperacaoEmDia(ultima->serie, ultima->numero);
    m_caixa.mensagens.informacao(
        QString::fromUtf8("A NFC-e nº %1 foi cancelada na SEFAZ (protocolo %2) e a venda dela "
                          "(operação %3) foi cancelada.")
            .arg(numero, evento->protocolo)
            .arg(operacao));
    return true;
}

int CaminhoNFCe::inutilizaNumeros(const QString& justificativa)
{
    if (loja().paraInutilizar().empty()) {
        m_caixa.mensagens.informacao(
            QString::fromUtf8("Nenhum número de NFC-e está marcado para a inutilização."));
        return 0;
    }
    QString semServico;
    const auto servico = clienteDoCertificado(semServico);
    if (!servico) {
        m_caixa.mensagens.erro(
            QString::fromUtf8("Os números não podem ser inutilizados: %1").arg(semServico));
        return 0;
    }
    const InutilizacaoFeita feita =
        InutilizaMarcados(*servico, loja(), justificativa, m_caixa.relogio.agora());
    for (const QString& falha : feita.falhas)
        qCWarning(lcCaixa).noquote() << "inutilização de NFC-e:" << falha;
    if (!feita.falhas.isEmpty())
        m_caixa.mensagens.erro(QString::fromUtf8("A inutilização não terminou:\r%1")
                                   .arg(feita.falhas.join(QLatin1Char('\r'))));
    else
        m_caixa.mensagens.informacao(
            QString::fromUtf8("%1 faixa(s) de números inutilizada(s) na SEFAZ.").arg(feita.faixas));
    return feita.faixas;
}
