#include "Caixa.h"

Caixa::Caixa(QString caminhoExecutavel, Mensagens& mensagens, FimDaAplicacao& fim,
             Relogio& relogio)
    : caminhoExecutavel(std::move(caminhoExecutavel)), mensagens(mensagens), fim(fim),
      relogio(relogio)
{
}
