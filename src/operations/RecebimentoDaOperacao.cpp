/*
 * Checks a typed control number and marks the operation it finds as received. confere has
 * AchaPeloControle read the number by value, then refuses any situation other than -1 and any
 * document model the cashier doesn't work. confirma changes -1 to -2 inside falhas.repete. Every
 * refusal goes through RecusaOperacao, which ends in ParadaSilenciosa, so a caller gets either the
 * operation or that exception.
 */
#include "RecebimentoDaOperacao.h"

#include "ArquivoDeLog.h"
#include "FalhasDoBanco.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "Query.h"
#include "Tdm.h"
#include "UnidadeDeTrabalho.h"

RecebimentoDaOperacao::RecebimentoDaOperacao(const ServicosCaixa& caixa) : m_caixa(caixa) {}

OperacaoGravada RecebimentoDaOperacao::confere(const QString& controle)
{
    const OperacaoGravada op = AchaPeloControle(m_caixa, controle, LeituraDoControle::PeloValor);
    // Any value other than -1, not only -2, is reported as already confirmed.
    if (op.situacaoOrcamento != -1)
        RecusaOperacao(m_caixa, aviso_operacao::RecebimentoConfirmado);
    if (!op.modeloDoCaixa())
        RecusaOperacao(m_caixa, aviso_operacao::Invalido);
    return op;
}

void RecebimentoDaOperacao::confirma(const OperacaoGravada& op)
{
    bool mudou = false;
    try {
        // Outro caixa confirmando o mesmo documento trava a linha: "Repetir" lê o que ele deixou.
        mudou = m_caixa.falhas.repete([&] {
            Tdm& dm = m_caixa.dm;
            UnidadeDeTrabalho unidade(dm.transacao());
            fb::Query q(dm.banco(), dm.transacao());
            q.setSql(QStringLiteral(" update mov_nf_comercio set  id_situacao_orcamento = -2 "
                                    "where id_nf_comercio = :id and id_situacao_orcamento = -1"));
            q.paramByName("id").setAsInteger(op.id);
            q.execSQL();
            const bool achou = q.rowsAffected() > 0;
            // The unit of work is committed even when no row matched, and repete returns whether
            // the row changed.
            unidade.confirma();
            return achou;
        });
    } catch (const ParadaSilenciosa&) {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcCaixa) << "o recebimento da operação" << op.id
                           << "não foi confirmado:" << e.what();
        m_caixa.mensagens.erro(QString::fromUtf8("Ocorreu um problema na atualização. Entre em "
                                                 "contato com o administrador do sistema."));
        throw ParadaSilenciosa();
    }
    // The row had left -1 between confere and confirma, for example because another cashier
    // confirmed it.
    if (!mudou)
        RecusaOperacao(m_caixa, aviso_operacao::RecebimentoConfirmado);
}
