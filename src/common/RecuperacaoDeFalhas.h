#pragma once

#include <functional>

// Algumas falhas têm saída melhor que a caixa de erro geral: a conexão com o banco perdida volta
// com "Repetir", um registro preso por outro caixa se solta. Quem sabe tratá-las (o caixa) se
// instala aqui, e o Guarda de cada tecla lhe entrega a falha antes de mostrá-la como erro.
//
// O tratador roda dentro do catch, com a falha em curso; devolve true quando a tratou (o operador
// já viu a tela dela) e false quando ela não é das suas.
using TratadorDeFalhas = std::function<bool()>;

// Instala o tratador enquanto o objeto viver; o anterior volta quando ele morre.
class InstalacaoDoTratador
{
public:
    explicit InstalacaoDoTratador(TratadorDeFalhas tratador);
    ~InstalacaoDoTratador();
    InstalacaoDoTratador(const InstalacaoDoTratador&) = delete;
    InstalacaoDoTratador& operator=(const InstalacaoDoTratador&) = delete;

private:
    TratadorDeFalhas m_anterior;
};

// Dentro de um catch: o tratador instalado trata a falha em curso? (false sem tratador.)
bool TrataFalhaEmCurso();
