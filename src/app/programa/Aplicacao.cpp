#include "Aplicacao.h"

#include "Principal.h"
#include "UnSplash.h"

#include <QApplication>

Aplicacao::Aplicacao(QString caminhoExecutavel)
    : m_caminhoExecutavel(std::move(caminhoExecutavel)),
      m_caixa(m_caminhoExecutavel, m_mensagens, m_janelas, m_fim, m_relogio)
{
    QApplication::instance()->installEventFilter(&m_foco);
    QApplication::instance()->installEventFilter(&m_moldura);
}

Aplicacao::~Aplicacao()
{
    QApplication::instance()->removeEventFilter(&m_moldura);
    QApplication::instance()->removeEventFilter(&m_foco);
}

int Aplicacao::executa()
{
    m_splash = std::make_unique<TfrmSplash>(m_caminhoExecutavel, m_caixa.conexao, m_caixa.sessao,
                                            m_mensagens, m_fim, m_relogio);
    m_splash->exec();
    if (m_fim.pedido())
        return 0;
    m_splash->hide();

    m_caixa.carregaImpressora();
    m_principal = std::make_unique<TfrmPrincipal>(m_caixa.servicos());
    m_splash->hide();
    m_moldura.mostraPrincipal(m_principal.get());
    if (m_fim.pedido())
        return 0;
    return QApplication::exec();
}
