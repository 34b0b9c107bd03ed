#pragma once

#include <QString>

class QLabel;
class QWidget;

// O rótulo em negrito das telas do caixa, com o nome de objeto dado (vazio: sem nome) e o
// tamanho em pontos (0: o da fonte da janela).
QLabel* RotuloNegrito(QWidget* pai, const char* nome, const QString& texto, int pontos = 0);
