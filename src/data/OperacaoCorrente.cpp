#include "OperacaoCorrente.h"

#include "Error.h"
#include "UnidadeDeTrabalho.h"

namespace
{
const QString SelecionaPeloId =
    QStringLiteral("select * from mov_nf_comercio where id_nf_comercio = :id");
}

OperacaoCorrente::OperacaoCorrente(fb::Query& consulta) : m_consulta(consulta) {}

void OperacaoCorrente::nova(int id)
{
    cancela();
    m_consulta.setSql(SelecionaPeloId);
    m_consulta.paramByName(QStringLiteral("id")).setAsInteger(id);
    m_consulta.openEmpty(); // a chave acabou de sair do gerador: não há o que ler
    m_consulta.insert();
    m_consulta.fieldByName(QStringLiteral("ID_NF_COMERCIO")).setAsInteger(id);
    m_id = id;
}

bool OperacaoCorrente::carrega(int id)
{
    if (id == 0)
        return false;
    if (id == m_id)
        return true;
    cancela();
    m_consulta.setSql(SelecionaPeloId);
    m_consulta.paramByName(QStringLiteral("id")).setAsInteger(id);
    m_consulta.open();
    if (m_consulta.isEmpty()) {
        m_consulta.close();
        return false;
    }
    m_id = id;
    return true;
}

void OperacaoCorrente::cancela()
{
    m_id = 0;
    m_gravacaoPendente = false;
    m_consulta.cancelUpdates();
    m_consulta.close();
}

bool OperacaoCorrente::emEdicao() const
{
    const fb::Query::State s = m_consulta.state();
    return m_id != 0 && (s == fb::Query::State::Edit || s == fb::Query::State::Insert);
}

fb::Field OperacaoCorrente::campo(const QString& nome)
{
    if (m_id == 0)
        throw fb::Error(QStringLiteral("Nenhuma operação corrente para ler o campo ") + nome);
    return m_consulta.fieldByName(nome);
}

void OperacaoCorrente::edita()
{
    if (m_id == 0)
        throw fb::Error(QStringLiteral("Nenhuma operação corrente para editar"));
    m_consulta.edit();
}

void OperacaoCorrente::grava(UnidadeDeTrabalho& unidade)
{
    if (!emEdicao() && !m_gravacaoPendente)
        return;
    try {
        unidade.grava(m_consulta);
        m_gravacaoPendente = false;
    } catch (const fb::Error& e) {
        // A conexão perdida e o registro preso não dizem nada da operação: a memória continua
        // valendo e vai ao banco na próxima gravação, depois de "Repetir".
        if (e.transient())
            m_gravacaoPendente = true;
        else
            cancela(); // a unidade desfaz o que foi ao banco; a memória não pode dizer outra coisa
        throw;
    } catch (...) {
        cancela();
        throw;
    }
}

void OperacaoCorrente::gravaEConfirma()
{
    if (!emEdicao() && !m_gravacaoPendente)
        return;
    UnidadeDeTrabalho unidade(m_consulta.transaction());
    grava(unidade);
    try {
        unidade.confirma();
    } catch (const fb::Error& e) {
        if (e.transient()) {
            // a linha já saiu das pendentes, mas o banco não a guardou: pendente de novo
            m_consulta.edit();
            m_consulta.post();
            m_gravacaoPendente = true;
        }
        throw;
    }
}

std::vector<fb::Query::PendingColumn> OperacaoCorrente::inclusaoPendente()
{
    if (m_id == 0)
        return {};
    if (m_consulta.state() == fb::Query::State::Insert)
        m_consulta.post();
    return m_consulta.hasPendingInsert() ? m_consulta.pendingInsert()
                                         : std::vector<fb::Query::PendingColumn>{};
}

void OperacaoCorrente::marcaIncluida()
{
    m_consulta.markInserted(fb::Value(m_id));
}
