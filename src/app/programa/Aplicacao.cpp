#include "Aplicacao.h"

#include "FechamentoDaVenda.h"
#include "Guarda.h"
#include "Principal.h"
#include "UnSplash.h"

#include <QApplication>
#include <QTimer>

Aplicacao::Aplicacao(QString caminhoExecutavel)
    : m_caminhoExecutavel(std::move(caminhoExecutavel)),
      m_caixa(m_caminhoExecutavel, m_mensagens, m_janelas, m_fim, m_relogio)
{
    QApplication::instance()->installEventFilter(&m_foco);
    QApplication::instance()->installEventFilter(&m_moldura);
}

Aplicacao::~Aplicacao()
{
    // A volta em curso termina antes de a tela (e a marca nela) ir embora.
    m_caixa.desligaFila();
    m_marca.reset();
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
    QTimer::singleShot(0, m_principal.get(), [this] { ligaFilaDepoisDaAbertura(); });
    return QApplication::exec();
}

void Aplicacao::ligaFilaDepoisDaAbertura()
{
    // A ativação da tela de venda (já na fila de eventos antes deste passo) lê as configurações
    // e confere o fechamento da ECF, com avisos modais: a fila só começa depois dela.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(500, m_principal.get(), [this] { ligaFilaDepoisDaAbertura(); });
        return;
    }
    if (m_caixa.configuracoes.iModeloImpressora != FechamentoDaVenda::ModeloNFCe)
        return;
    // A ativação da tela de venda já conferiu as NFC-e que uma queda deixou no meio (a
    // "enviando" é consultada antes de tudo): a fila começa depois dela, para as duas não
    // disputarem os mesmos documentos.
    m_marca = std::make_unique<MarcaDaContingencia>(m_principal.get());
    m_caixa.ligaFila([this](const VoltaDaFila& volta) { m_marca->mostra(volta); });
}
