#pragma once

#include "ArquivoDeLog.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "RecuperacaoDeFalhas.h"

#include <exception>
#include <source_location>
#include <utility>

// Cada tratador de tecla e de clique roda aqui dentro: a parada silenciosa termina o tratador sem
// mensagem; uma falha que o caixa sabe tratar (a conexão com o banco perdida, um registro preso)
// vai à tela dela; qualquer outro erro termina o tratador e aparece na caixa de erro geral. A tela
// fica aberta, e nenhuma exceção atravessa o laço de eventos do Qt. As duas coisas ficam no log com
// o lugar do tratador, para quem mantém o caixa saber onde a tecla parou.
template <typename F>
void Guarda(Mensagens& mensagens, F&& tratador,
            std::source_location onde = std::source_location::current())
{
    try {
        std::forward<F>(tratador)();
    } catch (const ParadaSilenciosa&) {
        qCInfo(lcCaixa).noquote() << QStringLiteral("parada silenciosa em %1").arg(Lugar(onde));
    } catch (...) {
        const QString texto = TextoDoErroEmCurso();
        try {
            if (TrataFalhaEmCurso()) {
                qCWarning(lcCaixa).noquote()
                    << QStringLiteral("falha do banco tratada em %1: %2").arg(Lugar(onde), texto);
                return;
            }
        } catch (const ParadaSilenciosa&) {
            qCInfo(lcCaixa).noquote() << QStringLiteral("parada silenciosa em %1").arg(Lugar(onde));
            return;
        } catch (...) {
            RegistraFalhaEngolida("a tela da falha do banco falhou; vai a caixa de erro");
        }
        qCWarning(lcCaixa).noquote()
            << QStringLiteral("erro mostrado ao operador em %1: %2").arg(Lugar(onde), texto);
        mensagens.erro(texto);
    }
}
