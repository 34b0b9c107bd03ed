#include "ConferenciaDasOperacoes.h"

#include "ArquivoDeLog.h"
#include "ColunasDaFila.h"
#include "ColunasDoCancelamento.h"
#include "LojaNFCe.h"
#include "OperacaoDaVenda.h"
#include "Query.h"
#include "Tdm.h"
#include "Transaction.h"

namespace
{

// O que a operação diz da NFC-e.
struct LinhaDaOperacao {
    bool existe = false;
    int situacao = 0; // ID_ST_NF
    QString stNfe, protocolo, chave, stCancelamento, protocoloCancelamento;
};

LinhaDaOperacao LeOperacao(fb::Database& banco, int operacao)
{
    fb::Transaction t(banco);
    fb::Query q(banco, t);
    q.setSql(QStringLiteral("select id_st_nf, st_nfe, no_protocolo_nfe, cd_chave_acesso_nfe, "
                            "st_cancel_nfe, no_prot_cancel_nfe from mov_nf_comercio "
                            "where id_nf_comercio = :operacao"));
    q.paramByName("operacao").setAsInteger(operacao);
    q.open();
    LinhaDaOperacao l;
    if (!q.isEmpty()) {
        l.existe = true;
        l.situacao = q.field(0).isNull() ? 0 : q.field(0).asInteger();
        l.stNfe = q.field(1).asString().trimmed();
        l.protocolo = q.field(2).asString().trimmed();
        l.chave = q.field(3).asString().trimmed();
        l.stCancelamento = q.field(4).asString().trimmed();
        l.protocoloCancelamento = q.field(5).asString().trimmed();
    }
    q.close();
    t.commit();
    return l;
}

// Falso quando a operação já dizia o mesmo que o documento.
bool Alinha(const ServicosCaixa& caixa, const DocumentoGuardado& d)
{
    const LinhaDaOperacao l = LeOperacao(caixa.dm.banco(), d.operacao);
    if (!l.existe) {
        qCWarning(lcCaixa).noquote() << "NFC-e" << d.chave << ": a operação" << d.operacao
                                     << "não está no banco da loja; nada a acertar";
        return false;
    }
    bool acertou = false;
    if (l.stNfe != u"A" || l.protocolo != d.protocolo || l.chave != d.chave) {
        qCWarning(lcCaixa).noquote()
            << "NFC-e" << d.chave << "autorizada no caixa (protocolo" << d.protocolo
            << ") e a operação" << d.operacao << "com ST_NFE" << l.stNfe << "e protocolo"
            << l.protocolo << ": acertada na abertura";
        GravaAutorizacaoNaOperacao(caixa.dm.banco(),
                                   {d.operacao, d.chave, d.protocolo, d.recebimento});
        acertou = true;
    }
    if (d.situacao != SituacaoNaSefaz::Cancelado)
        return acertou;
    if (l.stCancelamento != u"S" || l.protocoloCancelamento != d.protocoloCancelamento) {
        qCWarning(lcCaixa).noquote()
            << "NFC-e" << d.chave << "cancelada no caixa (protocolo" << d.protocoloCancelamento
            << ") e a operação" << d.operacao << "sem o cancelamento: acertada na abertura";
        GravaCancelamentoNaOperacao(caixa.dm, d.operacao, d.protocoloCancelamento,
                                    d.momentoCancelamento, 0);
        acertou = true;
    }
    if (l.situacao != 4) {
        qCWarning(lcCaixa).noquote() << "NFC-e" << d.chave << "cancelada e a venda da operação"
                                     << d.operacao << "não: cancelada na abertura";
        CancelaOperacao(caixa, d.operacao);
        acertou = true;
    }
    return acertou;
}

} // namespace

int AlinhaOperacoesComALoja(const ServicosCaixa& caixa, LojaNFCe& loja)
{
    int acertadas = 0;
    for (const DocumentoGuardado& d : loja.paraConferirNaOperacao()) {
        try {
            acertadas += Alinha(caixa, d) ? 1 : 0;
            loja.marcaOperacaoEmDia(d.serie, d.numero);
        } catch (const std::exception& e) {
            // A nota continua certa no caixa; só a operação espera a próxima abertura.
            qCWarning(lcCaixa).noquote() << "NFC-e" << d.chave << ": a operação" << d.operacao
                                         << "não foi conferida na abertura:" << e.what();
        }
    }
    return acertadas;
}
