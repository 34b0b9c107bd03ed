#pragma once

#include "Currency.h"

#include <QDate>
#include <QString>
#include <functional>

class Mensagens;
class Tdm;

// O que a tela de fechamento mostra e usa de um cliente, lido de uma vez quando ele é escolhido.
struct ClienteDoFechamento {
    int id = 0;
    QString codigo;
    QString nome;
    QString documento;
    Currency saldo;
    int vendedor = 0;
};

// A procura do cliente do fechamento pelo texto digitado: código, CPF/CNPJ (final), parte do
// nome ou do nome de pesquisa, sem distinção de maiúsculas. Uma linha: ela; várias: quem escolhe
// decide (0 quando desiste); nenhuma: 0, ou, com `cria`, um cliente novo para um CPF ou CNPJ
// válido ("CLIENTE CPF/CNPJ " + documento). Documento inválido: a mensagem e ParadaSilenciosa.
// O texto digitado só entra no comando como parâmetro.
struct ProcuraCliente {
    Tdm& dm;
    Mensagens& mensagens;
    // Escolhe entre as linhas do comando dado (com o parâmetro :texto); devolve o id escolhido.
    std::function<int(const QString& comando, const QString& texto)> escolhe;
    // A próxima chave de cad_pessoa (AdicionaID da tela principal).
    std::function<int()> proximoId;
    // A data do cadastro de um cliente novo (o relógio do programa).
    QDate hoje;

    int LocalizaCliente(const QString& texto, bool cria);
    QString NomeCliente(int id);
    QString CodigoCliente(int id);
    QString DocumentoCliente(int id);
    int ContaDocumentoCliente(const QString& documento);
    // Código, nome, documento, saldo e vendedor numa leitura; vazios para 0 ou sem cadastro.
    ClienteDoFechamento LeCliente(int id);

    static QString comandoDeProcura();
};
