/*
 * Cancels the printer's last fiscal receipt and then the closed operation that matches it in the
 * database. Cancela reads the series and COO from the printer, finds the operation and writes a
 * journal entry marked Cancelando. It then asks the printer to cancel, and only after that cancels
 * the operation and deletes the entry. A printer refusal deletes the entry and rethrows, so the
 * sale stays closed. An interruption between the printer and the database leaves the entry in the
 * journal, to be finished later.
 */
#include "CancelamentoDoCupom.h"

#include "ACBrECF.h"
#include "ArquivoDeLog.h"
#include "BibliotecaBematech.h"
#include "DiarioDoFechamento.h"
#include "EstadoVenda.h"
#include "FalhasDoBanco.h"
#include "FimDaAplicacao.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "OperacaoDaVenda.h"
#include "ParadaSilenciosa.h"
#include "ProtocoloImpressora.h"
#include "Query.h"
#include "Relogio.h"
#include "Tdm.h"

const QString CancelamentoDoCupom::MensagemVendaEmCurso = QStringLiteral(
    "Existe uma operação aberta!\rPara cancelar o cupom fiscal é necessário cancelar a "
    "operação atual.");

CancelamentoDoCupom::CancelamentoDoCupom(const ServicosCaixa& caixa) : m_caixa(caixa) {}

CancelamentoDoCupom::UltimoCupom CancelamentoDoCupom::ultimoCupomDaImpressora()
{
    UltimoCupom c;
    // Model 88 reads the same data from the component, which is selected and activated first.
    if (m_caixa.configuracoes.iModeloImpressora == 88) {
        SelecionaModeloImpressoraACBr(m_caixa.componente, 88);
        c.serie = m_caixa.componente.NumSerie();
        c.coo = m_caixa.componente.NumCupom().trimmed().toInt();
        return c;
    }
    ProtocoloImpressora& protocolo = m_caixa.protocolo;
    // The buffers are filled by the library, so they are pre-sized with spaces: 19 for the series
    // and 6 for the number. Trimming drops the padding, and a blank or unreadable number converts
    // to 0.
    QString serie(19, u' '), numero(6, u' ');
    protocolo.chama([&] { return protocolo.biblioteca().NumeroSerie(serie); });
    protocolo.chama([&] { return protocolo.biblioteca().NumeroCupom(numero); });
    c.serie = serie.trimmed();
    c.coo = numero.trimmed().toInt();
    return c;
}

int CancelamentoDoCupom::operacaoDoCupom(const UltimoCupom& cupom)
{
    Tdm& dm = m_caixa.dm;
    fb::Query q(dm.banco(), dm.transacao());
    dm.AbreSQL(q,
               QStringLiteral("select id_nf_comercio from mov_nf_comercio where id_st_nf = 3 "
                              "and no_pdv_serie = :serie and nr_nota_fiscal = :coo and "
                              "id_empresa = :empresa order by id_nf_comercio desc"),
               {{"serie", fb::Value(cupom.serie)},
                {"coo", fb::Value(cupom.coo)},
                {"empresa", fb::Value(m_caixa.configuracoes.iNossaEmpresa)}});
    // A match on the printer's series and COO wins. With several rows, the highest id comes first
    // because of the descending order.
    if (!q.isEmpty())
        return q.fieldByName("id_nf_comercio").asInteger();
    // a última venda desta execução, ainda fechada (o número dela no banco pode ser outro)
    const int ultima = m_caixa.venda.idNFComercioUltimoCupomFiscal;
    // Zero or negative means no sale was closed in this run, so there is nothing to fall back on.
    if (ultima <= 0)
        return 0;
    dm.AbreSQL(q, QStringLiteral("select id_st_nf from mov_nf_comercio where id_nf_comercio = :id"),
               {{"id", fb::Value(ultima)}});
    // The fallback id is kept only if its row still exists with status 3, the same status the
    // first lookup requires; otherwise the result is 0.
    return !q.isEmpty() && q.fieldByName("id_st_nf").asInteger() == 3 ? ultima : 0;
}

void CancelamentoDoCupom::cancelaNaImpressora()
{
    if (m_caixa.configuracoes.iModeloImpressora == 88) {
        SelecionaModeloImpressoraACBr(m_caixa.componente, 88);
        m_caixa.componente.CancelaCupom();
        return;
    }
    ProtocoloImpressora& protocolo = m_caixa.protocolo;
    protocolo.chama([&] { return protocolo.biblioteca().CancelaCupom(); },
                    ProtocoloImpressora::Espera::SemJanela);
}

void CancelamentoDoCupom::Cancela()
{
    EstadoVenda& venda = m_caixa.venda;
    // Checked before the printer is touched, so nothing is cancelled while a sale is on screen.
    if (venda.CupomInternoAberto || venda.idNFComercio > 0) {
        m_caixa.mensagens.aviso(MensagemVendaEmCurso);
        throw ParadaSilenciosa();
    }
    const UltimoCupom cupom = ultimoCupomDaImpressora();
    const int id = m_caixa.falhas.repete([&] { return operacaoDoCupom(cupom); });
    DiarioDoFechamento diario(DiarioDoFechamento::pastaAoLadoDe(m_caixa.caminhoExecutavel));
    // The journal entry is written before the printer cancels. If the process stops between the
    // printer and the database, the entry still names the operation left to cancel.
    if (id > 0) {
        EntradaDoDiario e;
        e.operacao = id;
        e.serieImpressora = cupom.serie;
        e.coo = cupom.coo;
        e.diaDosTributos = m_caixa.relogio.hoje();
        e.estado = EstadoDoFechamento::Cancelando;
        e.cancelaCupomFechado = true;
        diario.grava(e);
    }
    try {
        cancelaNaImpressora();
    } catch (...) {
        // a impressora recusou: a venda continua fechada, como o cupom
        qCWarning(lcCaixa) << "a impressora não cancelou o cupom" << cupom.coo << "(operação" << id
                           << "): a venda continua fechada";
        // The entry is removed only when there was an operation and no shutdown was requested;
        // otherwise it stays in the journal.
        if (id > 0 && !m_caixa.fim.pedido())
            diario.apaga(id);
        throw;
    }
    // With no operation found, the printer's cancellation is the whole job and the journal was
    // never written.
    if (id <= 0) {
        qCInfo(lcCaixa) << "cupom" << cupom.coo << "cancelado na impressora sem operação no banco";
        return;
    }
    // The database cancel runs before the journal entry is deleted, so if it throws, the entry
    // remains.
    m_caixa.falhas.repete([&] { CancelaOperacao(m_caixa, id); });
    diario.apaga(id);
    // The remembered last receipt is cleared only when it is the one just cancelled, so a later
    // cancel cannot fall back to it again.
    if (venda.idNFComercioUltimoCupomFiscal == id)
        venda.idNFComercioUltimoCupomFiscal = 0;
    qCInfo(lcCaixa) << "cupom" << cupom.coo << "cancelado: operação" << id << "cancelada no banco";
}
