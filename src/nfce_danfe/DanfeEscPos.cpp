#include "DanfeEscPos.h"

#include "MatrizQrCode.h"

#include <algorithm>
#include <stdexcept>

namespace
{

// Da 0x80 à 0xFF da página 850.
constexpr char16_t Cp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

char byteCp850(char16_t u)
{
    if (u >= 0x20 && u < 0x7F)
        return static_cast<char>(u);
    switch (u) {
    case 0x2013: // – e —
    case 0x2014:
        return '-';
    case 0x201C: // “ ”
    case 0x201D:
        return '"';
    case 0x2018: // ‘ ’
    case 0x2019:
        return '\'';
    default:
        break;
    }
    const auto achado = std::find(std::begin(Cp850), std::end(Cp850), u);
    return achado == std::end(Cp850) ? '?' : static_cast<char>(0x80 + (achado - std::begin(Cp850)));
}

const QByteArray Esc("\x1B");
const QByteArray Gs("\x1D");

QByteArray comando(const QByteArray& prefixo, std::initializer_list<int> bytes)
{
    QByteArray c = prefixo;
    for (int b : bytes)
        c.append(static_cast<char>(b));
    return c;
}

QByteArray gsk(std::initializer_list<int> corpo)
{
    // GS ( k pL pH cn fn ...: pL e pH contam os bytes depois deles.
    QByteArray c = comando(Gs, {'(', 'k', static_cast<int>(corpo.size()), 0});
    for (int b : corpo)
        c.append(static_cast<char>(b));
    return c;
}

int alinhamento(AlinhamentoDoDanfe a)
{
    switch (a) {
    case AlinhamentoDoDanfe::Centro:
        return 1;
    case AlinhamentoDoDanfe::Direita:
        return 2;
    default:
        return 0;
    }
}

// O módulo que deixa o QR Code com uns 40 mm na térmica de 203 dpi (8 pontos por mm): acima
// dos 25 mm que o leiaute exige, e sem passar de 8 pontos, que já o faz grande demais.
int moduloPara(const QString& conteudo)
{
    const int lado = MatrizQrCode(conteudo).lado();
    return std::clamp(320 / lado, 3, 8);
}

QByteArray via(const std::vector<LinhaDoDanfe>& linhas)
{
    QByteArray s;
    s += comando(Esc, {'@'});    // inicializa
    s += comando(Esc, {'t', 2}); // página de código 850
    for (const LinhaDoDanfe& l : linhas) {
        s += comando(Esc, {'a', alinhamento(l.alinhamento)});
        if (l.ehQrCode()) {
            s += ComandoQrCode(l.qrCode, moduloPara(l.qrCode));
            continue;
        }
        s += comando(Esc, {'E', l.negrito ? 1 : 0});
        s += comando(Esc, {'M', l.condensado ? 1 : 0});
        s += TextoEmCp850(l.texto);
        s += '\n';
    }
    s += comando(Esc, {'E', 0});
    s += comando(Esc, {'M', 0});
    s += comando(Esc, {'a', 0});
    s += comando(Gs, {'V', 66, 3}); // avança até a faca e corta (corte parcial)
    return s;
}

} // namespace

QByteArray TextoEmCp850(const QString& texto)
{
    QByteArray saida;
    saida.reserve(texto.size());
    for (const QChar c : texto)
        saida.append(byteCp850(c.unicode()));
    return saida;
}

QByteArray ComandoQrCode(const QString& conteudo, int moduloEmPontos)
{
    const QByteArray dados = conteudo.toUtf8();
    const qsizetype tamanho = dados.size() + 3;
    if (tamanho > 7092)
        throw std::invalid_argument("QR Code maior que a memória de símbolo da impressora");
    QByteArray c;
    c += gsk({49, 65, 50, 0});          // modelo 2
    c += gsk({49, 67, moduloEmPontos}); // tamanho do módulo
    c += gsk({49, 69, 49});             // correção de erro M
    c += comando(Gs, {'(', 'k', static_cast<int>(tamanho % 256), static_cast<int>(tamanho / 256),
                      49, 80, 48});
    c += dados;             // guarda o conteúdo
    c += gsk({49, 81, 48}); // imprime o que guardou
    c += '\n';
    return c;
}

QByteArray DanfeEmEscPos(const std::vector<std::vector<LinhaDoDanfe>>& vias)
{
    QByteArray s;
    for (const auto& linhas : vias)
        s += via(linhas);
    return s;
}
