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
        m_caixa.falhas.repete([&] {
            CancelaOperacao(m_caixa, id,
                            {.motivo = motivo, .liberaNumeroReservado = true, .confere = [&] {
                                 ExigeOperacaoAberta(m_caixa, m_tela);
                             }});
        });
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
    LimpaVendaDaTela(m_caixa, m_tela);
}
