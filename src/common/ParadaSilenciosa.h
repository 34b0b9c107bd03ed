#pragma once

#include <exception>

// A parada silenciosa: encerra a tecla ou o evento em curso sem mensagem nenhuma (o que já foi
// gravado fica). Lançada depois de uma recusa já avisada ao operador e pelo protocolo da
// impressora; o guarda de cada tratador de tecla a engole.
class ParadaSilenciosa : public std::exception
{
public:
    const char* what() const noexcept override { return "parada silenciosa"; }
};
