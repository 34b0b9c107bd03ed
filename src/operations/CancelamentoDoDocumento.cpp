#include "CancelamentoDoDocumento.h"

#include "ArquivoDeLog.h"
#include "EstadoVenda.h"
#include "FalhasDoBanco.h"
#include "Mensagens.h"
#include "OperacaoDaVenda.h"
#include "ParadaSilenciosa.h"
#include "Query.h"
#include "Tdm.h"
#include "UnidadeDeTrabalho.h"

CancelamentoDoDocumento::CancelamentoDoDocumento(const ServicosCaixa& caixa, TelaDeVenda& tela)
    : m_caixa(caixa), m_tela(tela)
{
}

void CancelamentoDoDocumento::abreMotivos()
{
    fb::Query& motivos = m_caixa.dm.IBQ_MotivoCancelamento;
    m_caixa.falhas.repete([&] {
        motivos.close();
        motivos.open();
    });
}

void CancelamentoDoDocumento::cancela(int motivo)
{
    if (motivo == 0) {
        m_caixa.mensagens.aviso(QString::fromUtf8("Informe o motivo do cancelamento."));
        throw ParadaSilenciosa();
    }
    const int id = m_caixa.venda.idNFComercio;
    try {
        m_caixa.falhas.repete([&] { gravaCancelamento(id, motivo); });
    } catch (const ParadaSilenciosa&) {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcCaixa) << "o cancelamento da operação" << id << "não foi gravado:" << e.what();
        m_caixa.mensagens.erro(
            QString::fromUtf8("O cancelamento não foi gravado; a operação ficou como estava.\r"
                              "Motivo: %1")
                .arg(QString::fromUtf8(e.what())));
        throw ParadaSilenciosa();
    }
    m_caixa.falhas.repete([&] { GravaLog(m_caixa, 5, id); });
    LimpaVendaDaTela(m_caixa, m_tela);
}

void CancelamentoDoDocumento::gravaCancelamento(int id, int motivo)
{
    Tdm& dm = m_caixa.dm;
    UnidadeDeTrabalho unidade(dm.transacao()); // os itens, a operação e as parcelas, ou nada
    ExigeOperacaoAberta(m_caixa, m_tela);
    fb::Query q(dm.banco(), dm.transacao());
    const auto executa = [&](const QString& comando, int motivoDoComando) {
        q.close();
        q.setSql(comando);
        q.paramByName("id").setAsInteger(id);
        if (motivoDoComando != 0)
            q.paramByName("motivo").setAsInteger(motivoDoComando);
        q.execSQL();
    };
    executa(QStringLiteral(" delete from mov_nf_comercio_item where id_nf_comercio = :id"), 0);
    executa(QStringLiteral(
                " UPDATE mov_nf_comercio SET  vl_total_nf = 0, vl_liquido = 0, vl_retencao_csll = "
                "0, vl_retencao_cofins = 0,  vl_retencao_pis = 0, vl_retencao_ir = 0, vl_iss = 0, "
                "vl_servico = 0,  vl_comissao = 0, vl_icms_subst = 0, vl_base_icms_subst = 0,  "
                "vl_icms = 0, vl_base_icms = 0, vl_desconto = 0, vl_ipi = 0,  vl_out_despesas = "
                "0, vl_seguro = 0, vl_frete = 0, vl_produtos = 0, id_st_nf = 4, "
                "id_motivo_cancel_nfe = :motivo WHERE id_nf_comercio = :id"),
            motivo);
    // As contas a receber que um fechamento interrompido antes do cupom já tinha gravado: uma
    // operação cancelada não deixa cobrança. As já baixadas ficam para a retaguarda.
    executa(QStringLiteral(" delete from mov_financeiro where id_nf_comercio = :id and dt_baixa "
                           "is null"),
            0);
    unidade.confirma();
    // a memória da operação corrente não pode voltar por cima do cancelamento
    dm.operacao.cancela();
}
