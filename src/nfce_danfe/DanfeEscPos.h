#pragma once

#include "LinhasDoDanfe.h"

#include <QByteArray>
#include <QString>
#include <vector>

// O DANFE em ESC/POS para as térmicas de 80 mm (Epson TM-T20/T88, Elgin i7/i9, Bematech MP-4200
// no modo ESC/POS e compatíveis): inicializa, escolhe a página de código 850, imprime as linhas
// com negrito, fonte condensada (fonte B) e alinhamento da própria impressora, o QR Code pelo
// comando GS ( k (a impressora desenha, nítido em qualquer resolução) e corta o papel.
// Uma via por elemento, cada uma com o seu corte.
QByteArray DanfeEmEscPos(const std::vector<std::vector<LinhaDoDanfe>>& vias);

// O texto na página de código 850 (Multilíngue Latin 1), a tabela 2 do ESC t: está em todas as
// impressoras acima, ao contrário da WPC1252 (tabela 16), que falta em firmwares mais antigos e
// em compatíveis. Tem todas as letras acentuadas do português; o que ela não tem sai como "?",
// e os travessões e aspas tipográficas saem como "-" e '"'.
QByteArray TextoEmCp850(const QString& texto);

// Os comandos GS ( k do QR Code: modelo 2, tamanho do módulo em pontos, correção M, guarda o
// conteúdo (pL e pH = tamanho + 3) e imprime.
QByteArray ComandoQrCode(const QString& conteudo, int moduloEmPontos);
