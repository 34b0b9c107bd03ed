#pragma once

#include "Currency.h"

#include <QDate>
#include <QString>
#include <array>

// A ficha de crédito de um cliente como dados, na ordem em que o operador a preenche: a pessoa
// (CAD_PESSOA), o contato do cliente (tipo 1), o endereço residencial e o fone de casa (tipo 2),
// o emprego (tipo 3) e o endereço comercial, o cônjuge (tipo 4) e o endereço comercial dele, e
// as três referências comerciais (tipo 6) e as três pessoais (tipo 5). Textos vazios vão ao
// banco como nulo; os números de anos são texto (vazio: nulo).

struct EnderecoDaFicha {
    QString cep;     // só os 8 dígitos
    int cidade = -1; // -1: nenhuma escolhida
    QString logradouro, numero, complemento, bairro;

    // Nada preenchido: o endereço não é gravado.
    bool vazio() const
    {
        return cep.trimmed().isEmpty() && cidade <= 0 && logradouro.trimmed().isEmpty() &&
               numero.trimmed().isEmpty() && complemento.trimmed().isEmpty() &&
               bairro.trimmed().isEmpty();
    }
    // O banco exige cidade, CEP e logradouro.
    bool completo() const
    {
        return cidade > 0 && !cep.trimmed().isEmpty() && !logradouro.trimmed().isEmpty();
    }
};

struct ReferenciaDaFicha {
    int idContato = 0; // o ID_CONTATO_PESSOA carregado; 0: uma linha nova
    QString nome, fone;
    QDate confirmacao;
};

struct FichaDoCliente {
    // ---- dados pessoais
    QString documento; // CPF ou CNPJ, como digitado
    QString nome;
    QString codigo; // CD_PESSOA (só leitura)
    QString rg;
    QChar sexo = u'M';
    QDate cadastro;
    QString naturalidade, pai, mae;
    int estadoCivil = -1;
    QDate nascimento;
    QString celular, email;
    // ---- endereço residencial
    EnderecoDaFicha residencial;
    QString pontoDeReferencia;
    QString anosNoEndereco;
    QChar tipoImovel = u'P'; // P próprio, A alugado, O outros
    QString foneResidencial;
    // ---- dados comerciais
    QString empresa, departamento, cargo;
    Currency salario;
    QString anosNaEmpresa;
    EnderecoDaFicha comercial;
    QString foneComercial;
    // ---- cônjuge
    QString conjuge;
    QChar sexoConjuge = u'F';
    QDate nascimentoConjuge;
    QString empresaConjuge, cargoConjuge;
    Currency salarioConjuge;
    QString anosNaEmpresaConjuge;
    EnderecoDaFicha comercialConjuge;
    QString foneConjuge;
    // ---- referências
    std::array<ReferenciaDaFicha, 3> comerciais;
    std::array<ReferenciaDaFicha, 3> pessoais;
};
