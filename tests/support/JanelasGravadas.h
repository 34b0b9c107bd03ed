#pragma once

// As janelas do protocolo da impressora nos testes sem tela: cada tela de erro é gravada e
// respondida por um roteiro; uma tela sem resposta no roteiro é falha do teste (lança
// std::logic_error em vez de inventar uma resposta, que poderia repetir para sempre).
#include "ProtocoloImpressora.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <stdexcept>

namespace teste
{

class JanelasGravadas : public JanelasDaImpressora
{
public:
    Resposta erroDaImpressora(const QString& mensagem) override
    {
        errosDaImpressora << mensagem;
        return proxima(QStringLiteral("impressora: ") + mensagem);
    }
    Resposta erroDoBanco(const QString& textoCancelar) override
    {
        errosDoBanco << textoCancelar;
        return proxima(QStringLiteral("banco: ") + textoCancelar);
    }
    Resposta falhaDoBanco(const QString& mensagem) override
    {
        falhasDoBanco << mensagem;
        return proxima(QStringLiteral("falha do banco: ") + mensagem);
    }
    Resposta cupomInterrompido(const QString& mensagem) override
    {
        cuponsInterrompidos << mensagem;
        return proxima(QStringLiteral("cupom interrompido: ") + mensagem);
    }
    void mostraAguarde(const QString& texto) override
    {
        esperas << texto;
        aberta = true;
    }
    void fechaAguarde() override { aberta = false; }

    void responde(Resposta r) { m_roteiro.push_back(r); }
    // O que o operador faz antes de responder a tela de erro (trocar o papel, ligar a impressora).
    std::function<void()> antesDeResponder;

    QStringList errosDaImpressora;
    QStringList errosDoBanco;  // o texto do botão de cancelar de cada tela de falha do banco
    QStringList falhasDoBanco; // a mensagem de cada tela de conexão perdida ou registro preso
    QStringList cuponsInterrompidos; // a mensagem de cada cupom que parou no meio
    QStringList esperas;
    bool aberta = false;

private:
    Resposta proxima(const QString& tela)
    {
        if (m_roteiro.empty())
            throw std::logic_error("tela de erro sem resposta no roteiro: " + tela.toStdString());
        if (antesDeResponder)
            antesDeResponder();
        const Resposta r = m_roteiro.front();
        m_roteiro.pop_front();
        return r;
    }
    std::deque<Resposta> m_roteiro;
};

} // namespace teste
