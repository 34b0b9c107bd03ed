#include "Aplicacao.h"

#include "BibliotecaBematech.h"
#include "Caminhos.h"
#include "IniLocal.h"
#include "LocalImpressora.h"
#include "Principal.h"
#include "UnSplash.h"

#include <QApplication>
#include <QFileInfo>

Aplicacao::Aplicacao(QString caminhoExecutavel)
    : m_caminhoExecutavel(std::move(caminhoExecutavel)),
      m_caixa(m_caminhoExecutavel, m_mensagens, m_fim, m_relogio)
{
}

Aplicacao::~Aplicacao() = default;

void Aplicacao::carregaImpressora()
{
    const LocalImpressora local = LocalImpressora::doIni(
        IniLocal(NomeIniLocal(m_caminhoExecutavel)), QFileInfo(m_caminhoExecutavel).absolutePath());
    m_pastaImpressora = local.pasta;
    try {
        m_biblioteca = std::make_unique<BibliotecaBematech>(local.biblioteca);
    } catch (const BibliotecaBematech::ErroCarga& e) {
        // um caixa sem impressora fiscal trabalha sem a biblioteca; os outros veem o motivo
        // na primeira chamada à impressora
        m_motivoSemBiblioteca = QString::fromUtf8(e.what());
    }
}

int Aplicacao::executa()
{
    m_splash = std::make_unique<TfrmSplash>(m_caminhoExecutavel, m_caixa.conexao, m_caixa.sessao,
                                            m_mensagens, m_fim, m_relogio);
    m_splash->exec();
    if (m_fim.pedido())
        return 0;
    m_splash->hide();

    carregaImpressora();
    m_principal = std::make_unique<TfrmPrincipal>(
        m_caixa.conexao, m_caixa.sessao, m_caixa.venda, m_caixa.dm, m_caminhoExecutavel, m_mensagens, m_fim,
        m_relogio, m_biblioteca.get(), m_motivoSemBiblioteca, m_pastaImpressora);
    m_splash->hide();
    m_principal->show();
    if (m_fim.pedido())
        return 0;
    return QApplication::exec();
}
