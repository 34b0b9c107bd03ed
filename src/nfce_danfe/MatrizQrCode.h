#pragma once

#include <QString>
#include <vector>

// Os módulos de um QR Code (modelo 2, correção de erro M, o nível que a impressora também usa),
// calculados pela libqrencode para o desenho no PDF e para a escolha do tamanho do módulo na
// impressora.
class MatrizQrCode
{
public:
    // Lança std::runtime_error quando o texto não cabe num QR Code.
    explicit MatrizQrCode(const QString& conteudo);

    int lado() const { return m_lado; }
    bool escuro(int linha, int coluna) const { return m_modulos[linha * m_lado + coluna]; }

private:
    int m_lado = 0;
    std::vector<bool> m_modulos;
};
