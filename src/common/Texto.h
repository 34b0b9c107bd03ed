#pragma once

#include <QString>
#include <optional>

// Rotinas de texto sem estado usadas pelas telas, pela bobina e pelos documentos impressos.
// Posições e comprimentos contam unidades UTF-16 do QString, como o programa sempre contou.

QString ReplicaTexto(const QString& s, int n);
// Corta ou completa com espaços à direita até a largura w.
QString AlinhaEsquerda(const QString& s, int w);
// Completa com espaços à esquerda até w; um texto mais longo perde a direita, como AlinhaEsquerda.
QString AlinhaDireita(const QString& s, int w);
// Texto de exatamente w caracteres alinhado à esquerda; valor nulo dá w espaços.
QString CompletaTexto(const std::optional<QString>& v, int w);
// Dígitos alinhados à direita com zeros; um texto mais longo que w fica com os últimos w.
QString CompletaZeros(const QString& s, int w);
QString RetiraPontos(const QString& s);
QString TiraAspas(const QString& s);
// Sem ".", ",", "/" e "-".
QString TiraMascara(const QString& s);
// Só os algarismos do texto ("11.222.333/0001-81", "(11) 3333-4444" como o INI os traz).
QString SoDigitos(const QString& texto);
// "1.234,56" -> "1234.56": o número como o SQL o espera.
QString ConverteValorSQL(const QString& s);
// Troca "." por "," e "," por ".".
QString TrocaSeparadores(const QString& s);
QString TiraAcentos(const QString& s);
// Maiúsculas só de a a z; acentuadas e outros caracteres ficam como estão.
QString MaiusculasAscii(const QString& s);
QString EscolheTexto(bool condicao, const QString& a, const QString& b);
// A letra k (a partir de 1) da sequência das parcelas e dos NCM de uma venda: "A" a "V", depois
// "X", "Z", "W", "Y"; vazia fora das 26.
QString LetraDaSequencia(int k);
// Aspas simples dobradas: o jeito seguro de pôr um texto digitado dentro de um literal SQL.
QString AspasSQL(const QString& s);
