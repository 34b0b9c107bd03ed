#pragma once

#include "Currency.h"

#include <QDate>
#include <QString>
#include <vector>

// A leitura do arquivo de registros tipo 60 que a biblioteca da impressora escreve depois da
// redução Z: um registro por linha, o terceiro caractere diz o tipo ("M" mestre, "A" analítico),
// as outras linhas são ignoradas. Posições a partir de 1; valores com duas casas implícitas.
struct RegistroTipo60 {
    char tipo = 'M';
    QDate data;    // 4-11, ano mês dia
    QString serie; // 12-31
    // mestre
    int ordemEcf = 0;     // 32-34
    QString modelo;       // 35-36
    int cooInicial = 0;   // 37-42
    int cooFinal = 0;     // 43-48
    int crz = 0;          // 49-54
    int cro = 0;          // 55-57
    Currency vendaBruta;  // 58-73
    Currency grandeTotal; // 74-89
    // analítico
    QString situacao; // 32-35
    Currency valor;   // 36-47
};

// Lança ErroConversao quando uma data ou um número não converte.
std::vector<RegistroTipo60> LeRegistrosTipo60(const QString& texto);
