#include "UnidadeDeTrabalho.h"

#include "ArquivoDeLog.h"
#include "Query.h"
#include "Transaction.h"

UnidadeDeTrabalho::UnidadeDeTrabalho(fb::Transaction& transacao)
    : m_transacao(transacao), m_aninhada(transacao.unidadesAbertas()++ > 0)
{
}

UnidadeDeTrabalho::~UnidadeDeTrabalho()
{
    --m_transacao.unidadesAbertas();
    // a de dentro não desfaz sozinha: a de fora desfaz tudo se a falha chegar até ela
    if (m_encerrada || m_aninhada || !m_transacao.active())
        return;
    try {
        m_transacao.rollbackRetaining();
    } catch (...) {
        RegistraFalhaEngolida("a gravação interrompida não pôde ser desfeita");
    }
}

void UnidadeDeTrabalho::grava(fb::Query& consulta)
{
    m_encerrada = false;
    consulta.post();
    consulta.applyUpdates();
}

void UnidadeDeTrabalho::confirma()
{
    if (!m_aninhada)
        m_transacao.commitRetaining();
    m_encerrada = true;
}

void UnidadeDeTrabalho::confirmaDeVez()
{
    // a seguinte começa no primeiro uso: o fim do fechamento não paga o início dela
    if (!m_aninhada)
        m_transacao.commit();
    m_encerrada = true;
}

void UnidadeDeTrabalho::desfaz()
{
    m_encerrada = true;
    m_transacao.rollbackRetaining();
}

void GravaEConfirma(fb::Query& consulta)
{
    UnidadeDeTrabalho unidade(consulta.transaction());
    unidade.grava(consulta);
    unidade.confirma();
}
