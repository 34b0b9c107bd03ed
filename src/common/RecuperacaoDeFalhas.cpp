#include "RecuperacaoDeFalhas.h"

#include <utility>

namespace
{

// Só a linha das janelas usa o tratador: sem trava.
TratadorDeFalhas& tratadorInstalado()
{
    static TratadorDeFalhas tratador;
    return tratador;
}

} // namespace

InstalacaoDoTratador::InstalacaoDoTratador(TratadorDeFalhas tratador)
    : m_anterior(std::exchange(tratadorInstalado(), std::move(tratador)))
{
}

InstalacaoDoTratador::~InstalacaoDoTratador()
{
    tratadorInstalado() = std::move(m_anterior);
}

bool TrataFalhaEmCurso()
{
    const TratadorDeFalhas tratador = tratadorInstalado(); // cópia: ele pode abrir telas
    return tratador && tratador();
}
