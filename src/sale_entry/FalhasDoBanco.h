#pragma once

#include "Error.h"
#include "RecuperacaoDeFalhas.h"

#include <QString>
#include <source_location>

namespace fb
{
class Database;
}
class FimDaAplicacao;
class JanelasDaImpressora;

// O que o caixa faz quando o banco falha de um jeito que tem volta: a conexão perdida (servidor
// reiniciado, rede cortada) e o registro preso por outro caixa (espera esgotada, conflito,
// impasse). O operador vê a tela de falha do banco em português, com "Repetir" e "Sair do
// Sistema"; "Repetir" reconecta quando a conexão caiu (a mesma tela volta enquanto o servidor
// não responde) e roda de novo o passo interrompido. "Sair do Sistema" pede o fim do programa
// e para o passo em silêncio: a venda fica no banco como estava, para a conferência da abertura.
//
// Um passo repetido começa do zero no banco: o que ele deixou sem confirmar é desfeito antes da
// tela (a conexão perdida já o perdeu no servidor), por isso cada passo confirma no fim o que
// grava e não depende de escritas sem confirmação de antes dele.
//
// Vida útil: a do caixa; o banco, as janelas e o pedido de fim vivem mais que ela. Enquanto vive,
// é o tratador de falhas que o Guarda de cada tecla consulta.
class FalhasDoBanco
{
public:
    FalhasDoBanco(fb::Database& banco, JanelasDaImpressora& janelas, FimDaAplicacao& fim);
    FalhasDoBanco(const FalhasDoBanco&) = delete;
    FalhasDoBanco& operator=(const FalhasDoBanco&) = delete;

    static const QString MensagemConexaoPerdida;
    static const QString MensagemServidorNaoResponde;
    static const QString MensagemRegistroPreso;

    // Roda o passo até ele terminar sem falha recuperável, ou o operador sair do sistema
    // (ParadaSilenciosa). Outras falhas passam adiante como vieram.
    template <typename Passo>
    decltype(auto) repete(Passo&& passo,
                          std::source_location onde = std::source_location::current())
    {
        for (;;) {
            try {
                return passo();
            } catch (const fb::Error& e) {
                if (!e.transient())
                    throw;
                trata(e, onde);
            }
        }
    }

    // Dentro de um catch: se a falha em curso é recuperável, mostra a tela e, em "Repetir",
    // reconecta quando preciso; devolve false para as outras. Não repete nada: quem chamou
    // decide (o Guarda de uma tecla deixa o operador teclar de novo).
    bool trataFalhaEmCurso();

    // Depois de uma falha qualquer numa gravação com tela própria de repetição: a conexão
    // perdida volta antes de repetir. Falso se o servidor ainda não responde.
    bool reconectaSePerdida();

    // Desfaz, sem lançar, o que as transações deixaram sem confirmar (a conexão morta só é
    // largada).
    void desfazPendentes() noexcept;

private:
    // Lança ParadaSilenciosa quando o operador sai.
    void trata(const fb::Error& e, const std::source_location& onde);

    fb::Database& m_banco;
    JanelasDaImpressora& m_janelas;
    FimDaAplicacao& m_fim;
    InstalacaoDoTratador m_instalacao;
};
