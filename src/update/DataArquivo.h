#pragma once

#include <QDateTime>
#include <QString>

// A data de um arquivo como o programa a mostra e compara: a hora de modificação em unidades de
// dois segundos (a hora "empacotada" do Windows, segundos ímpares caem no par de baixo), escrita
// com a data curta e a hora longa do sistema ("12/12/2026 10:41:06"). Vazia quando o arquivo
// não existe.
QString DataArquivo(const QString& arquivo);

// O momento de um texto de DataArquivo; inválido para um texto vazio ou estranho. Duas cópias
// do programa são a mesma versão quando estes momentos são iguais.
QDateTime MomentoDataArquivo(const QString& texto);
