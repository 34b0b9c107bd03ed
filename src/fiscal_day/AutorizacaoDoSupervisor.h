#pragma once

#include <QString>

class Tdm;

// Quem autoriza a redução Z e o cancelamento do cupom: um usuário do sistema com a sua senha,
// conferido como na abertura do caixa (o que foi digitado vai como parâmetro, nunca no texto do
// comando). A senha vazia vale só para o usuário que não tem senha.
enum class Autorizacao { Autorizado, UsuarioVazio, SenhaVazia, Recusado };

Autorizacao AutorizaSupervisor(Tdm& dm, const QString& usuario, const QString& senha);
