#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

// A chave de acesso de 44 dígitos da NF-e e da NFC-e: cUF, AAMM, CNPJ, modelo, série (3),
// número (9), tipo de emissão, código numérico (8) e o dígito verificador.
struct PartesDaChave {
    int codigoUf = 0;
    QDate emissao;
    QString cnpj;
    int modelo = 65;
    int serie = 0;
    int numero = 0;
    int tipoEmissao = 1;
    int codigoNumerico = 0;
};

// O dígito do módulo 11 com pesos de 2 a 9 a partir da direita; resto 0 ou 1 dá 0.
int DigitoDaChave(const QString& quarentaETresDigitos);

// A chave inteira com o dígito; lança std::invalid_argument quando uma parte não cabe.
QString MontaChave(const PartesDaChave& partes);

// Verdadeiro quando a chave tem 44 dígitos e o último confere.
bool ChaveValida(const QString& chave);

// O código da UF no IBGE ("SP" = 35); 0 para uma sigla desconhecida.
int CodigoDaUf(const QString& uf);

// Verdadeiro para o cNF que o autorizador recusa (rejeição 897): igual ao número da nota, um
// algarismo repetido ou uma sequência crescente (01234567, 12345678 ... 90123456).
bool CodigoNumericoRecusado(int codigo, int numeroDaNota);

// O código numérico (cNF) de 8 dígitos, sorteado: nunca igual ao número da nota (o manual
// rejeita), nem uma repetição de um algarismo, nem 12345678/87654321, que um fisco recusa
// por previsíveis. `sorteio` devolve um inteiro uniforme qualquer (QRandomGenerator nos
// programas; uma sequência conhecida nos testes).
int SorteiaCodigoNumerico(int numeroDaNota, const std::function<uint32_t()>& sorteio);
