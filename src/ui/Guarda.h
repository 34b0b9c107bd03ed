#pragma once

#include "Mensagens.h"
#include "ParadaSilenciosa.h"

#include <exception>
#include <utility>

// Cada tratador de tecla e de clique roda aqui dentro: a parada silenciosa termina o tratador sem
// mensagem; qualquer outro erro termina o tratador e aparece na caixa de erro geral. A tela fica
// aberta, e nenhuma exceção atravessa o laço de eventos do Qt.
template <typename F>
void Guarda(Mensagens& mensagens, F&& tratador)
{
    try {
        std::forward<F>(tratador)();
    } catch (const ParadaSilenciosa&) {
    } catch (const std::exception& e) {
        mensagens.erro(QString::fromUtf8(e.what()));
    } catch (...) {
        mensagens.erro(QStringLiteral("Erro desconhecido"));
    }
}
