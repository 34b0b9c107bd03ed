#include "JanelasDaImpressoraQt.h"

#include "UnErroSistema.h"

#include <QApplication>

namespace {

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

JanelasDaImpressora::Resposta JanelasDaImpressoraQt::erroDaImpressora(const QString& mensagem)
{
    TfrmErroSistema tela(janelaAtiva(m_aguarde.data()));
    tela.defineMensagem(mensagem);
    tela.exec();
    return tela.resposta();
}

JanelasDaImpressora::Resposta JanelasDaImpressoraQt::erroDoBanco(const QString& textoCancelar)
{
    TfrmErroSistema tela(janelaAtiva(m_aguarde.data()));
    tela.modoBancoDeDados(textoCancelar);
    tela.exec();
    return tela.resposta();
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
