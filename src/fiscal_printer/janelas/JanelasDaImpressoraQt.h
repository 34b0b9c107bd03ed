#pragma once

#include "ProtocoloImpressora.h"

#include "UnAguardeFechamento.h"
#include "UnErroSistema.h"

#include <QPointer>

// As janelas do protocolo como telas Qt: TfrmErroSistema nos dois modos e TfrmAguardeFechamento.
// Cada uma abre sobre a janela ativa naquele momento (a tela de venda, o fechamento...), que é o
// pai dela.
//
// Vida útil: a do protocolo que a usa; a janela de espera aberta morre com ela.
class JanelasDaImpressoraQt : public JanelasDaImpressora
{
public:
    JanelasDaImpressoraQt();
    ~JanelasDaImpressoraQt() override;

    Resposta erroDaImpressora(const QString& mensagem) override;
    Resposta erroDoBanco(const QString& textoCancelar) override;
    Resposta falhaDoBanco(const QString& mensagem) override;
    Resposta cupomInterrompido(const QString& mensagem) override;
    void mostraAguarde(const QString& texto) override;
    void fechaAguarde() override;

private:
    // A tela de erro por cima de tudo: a espera some enquanto ela está aberta.
    Resposta mostraErro(TfrmErroSistema& tela);
    // Filha da janela que estava ativa: se ela morrer antes, leva a espera junto e isto fica nulo.
    QPointer<TfrmAguardeFechamento> m_aguarde;
};
