#include "FalhasDoBanco.h"

#include "ArquivoDeLog.h"
#include "Database.h"
#include "Error.h"
#include "FimDaAplicacao.h"
#include "ParadaSilenciosa.h"
#include "ProtocoloImpressora.h"

const QString FalhasDoBanco::MensagemConexaoPerdida = QStringLiteral(
    "A conexão com o banco de dados foi perdida.\rVerifique a rede e o servidor e tecle Repetir.");
const QString FalhasDoBanco::MensagemServidorNaoResponde = QStringLiteral(
    "O servidor do banco de dados ainda não responde.\rVerifique a rede e o servidor e tecle "
    "Repetir.");
const QString FalhasDoBanco::MensagemRegistroPreso = QStringLiteral(
    "Um registro está em uso por outro caixa.\rAguarde um instante e tecle Repetir.");

FalhasDoBanco::FalhasDoBanco(fb::Database& banco, JanelasDaImpressora& janelas, FimDaAplicacao& fim)
    : m_banco(banco), m_janelas(janelas), m_fim(fim),
      m_instalacao([this] { return trataFalhaEmCurso(); })
{
}

void FalhasDoBanco::desfazPendentes() noexcept
{
    m_banco.discardTransactions();
}

void FalhasDoBanco::trata(const fb::Error& e, const std::source_location& onde)
{
    qCWarning(lcCaixa).noquote()
        << QStringLiteral("falha do banco com volta em %1: %2").arg(Lugar(onde), e.message());
    desfazPendentes();
    QString mensagem = e.connectionLost() ? MensagemConexaoPerdida : MensagemRegistroPreso;
    for (;;) {
        // Com o fim já pedido (um sinal do sistema), ninguém responde a tela: o passo para e a
        // venda fica como está para a próxima abertura.
        if (m_fim.pedido())
            throw ParadaSilenciosa();
        if (m_janelas.falhaDoBanco(mensagem) == JanelasDaImpressora::Resposta::SairDoSistema) {
            qCWarning(lcCaixa) << "o operador saiu do sistema na tela de falha do banco";
            m_fim.pede();
            throw ParadaSilenciosa();
        }
        if (m_fim.pedido())
            throw ParadaSilenciosa();
        if (!e.connectionLost() || reconectaSePerdida())
            return;
        mensagem = MensagemServidorNaoResponde;
    }
}

bool FalhasDoBanco::reconectaSePerdida()
{
    if (m_banco.alive())
        return true;
    try {
        m_banco.reconnect();
        qCInfo(lcCaixa) << "conexão com o banco refeita";
        return true;
    } catch (const fb::Error& e) {
        qCWarning(lcCaixa).noquote() << QStringLiteral("reconexão recusada: %1").arg(e.message());
        return false;
    }
}

bool FalhasDoBanco::trataFalhaEmCurso()
{
    try {
        throw;
    } catch (const fb::Error& e) {
        if (!e.transient())
            return false;
        trata(e, std::source_location::current()); // o Guarda que chamou registra o lugar dele
        return true;
    } catch (...) {
        return false;
    }
}
