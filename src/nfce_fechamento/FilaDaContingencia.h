#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

class LojaNFCe;

// Uma linha da fila da contingência como o operador a vê em Outras Funções (F9): as notas
// emitidas em contingência que esperam a transmissão, as que a SEFAZ rejeitou depois e os números
// que esperam a inutilização.
struct LinhaDaFila {
    int numero = 0;
    int serie = 0;
    QString chave; // vazia para um número a inutilizar
    QDateTime hora;
    QString situacao;
};

// As notas da fila por ordem de entrada, as rejeitadas, depois os números a inutilizar.
std::vector<LinhaDaFila> LinhasDaFila(LojaNFCe& loja);
