#include "JanelasDaImpressoraQt.h"

#include <QApplication>

namespace
{

// A tela de erro não pode ficar escondida atrás da espera, nem ser filha dela.
QWidget* janelaAtiva(const QWidget* aguarde)
{
    QWidget* ativa = QApplication::activeWindow();
    if (ativa && ativa == aguarde)
        ativa = ativa->parentWidget();
    return ativa;
}

} // namespace

JanelasDaImpressoraQt::JanelasDaImpressoraQt() = default;

JanelasDaImpressoraQt::~JanelasDaImpressoraQt()
{
    fechaAguarde();
}

JanelasDaImpressora::Resposta JanelasDaImpressoraQt::mostraErro(TfrmErroSistema& tela)
{
    const bool esperaAberta = m_aguarde && m_aguarde->isVisible();
    if (esperaAberta)
        m_aguarde->hide();
    tela.exec();
    if (esperaAberta && m_aguarde)
        m_aguarde->show();
    return tela.resposta();
}

JanelasDaImpressora::Resposta JanelasDaImpressoraQt::erroDaImpressora(const QString& mensagem)
{
    TfrmErroSistema tela(janelaAtiva(m_aguarde.data()));
    tela.defineMensagem(mensagem);
    return mostraErro(tela);
}

JanelasDaImpressora::Resposta JanelasDaImpressoraQt::erroDoBanco(const QString& textoCancelar)
{
    TfrmErroSistema tela(janelaAtiva(m_aguarde.data()));
    tela.modoBancoDeDados(textoCancelar);
    return mostraErro(tela);
}

JanelasDaImpressora::Resposta JanelasDaImpressoraQt::falhaDoBanco(const QString& mensagem)
{
    TfrmErroSistema tela(janelaAtiva(m_aguarde.data()));
    tela.modoFalhaDoBanco(mensagem);
    return mostraErro(tela);
}

JanelasDaImpressora::Resposta JanelasDaImpressoraQt::cupomInterrompido(const QString& mensagem)
{
    TfrmErroSistema tela(janelaAtiva(m_aguarde.data()));
    tela.modoCupomInterrompido(mensagem);
    return mostraErro(tela);
}

void JanelasDaImpressoraQt::mostraAguarde(const QString& texto)
{
    if (!m_aguarde)
        m_aguarde = new TfrmAguardeFechamento(janelaAtiva(nullptr));
    m_aguarde->mostra(texto);
}

void JanelasDaImpressoraQt::fechaAguarde()
{
    delete m_aguarde.data();
}
