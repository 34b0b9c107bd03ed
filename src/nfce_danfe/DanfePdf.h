#pragma once

#include "LinhasDoDanfe.h"

#include <QByteArray>
#include <vector>

// O DANFE em PDF de 80 mm de largura, uma página por via, da altura que as linhas pedem (uma
// bobina, não uma folha A4): as mesmas linhas do ESC/POS numa fonte monoespaçada e o QR Code
// desenhado em vetores pelos módulos da libqrencode. Precisa de um QGuiApplication (as fontes).
// Lança std::runtime_error quando o PDF não pôde ser escrito.
QByteArray DanfeEmPdf(const std::vector<std::vector<LinhaDoDanfe>>& vias);
