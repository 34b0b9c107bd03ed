#pragma once

#include <QString>

// Nomes de arquivos ao lado do executável. No Windows o executável termina em ".exe" e o
// programa troca a extensão; aqui ele não tem extensão, e então o sufixo é acrescentado
// ("tarmelipdv" -> "tarmelipdv.INI", "Exec-tarmelipdv.ini").

// O INI local: o caminho do executável com os três últimos caracteres trocados por "INI".
QString NomeIniLocal(const QString& caminhoExecutavel);
// O INI de cópia de atualização: "Exec-" + nome do executável com ".exe" trocado por ".ini".
QString NomeIniExec(const QString& caminhoExecutavel);
// A pasta do arquivo, com o separador no fim.
QString PastaComBarra(const QString& caminhoArquivo);
