#pragma once

#include "Currency.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// A venda como a NFC-e (modelo 65, leiaute 4.00) a descreve: o que o fechamento preenche com o
// que já calculou (itens gravados, ICMS, tributos aproximados, formas de pagamento), sem que o
// documento refaça conta alguma além de somar os totais. Dinheiro em Currency; quantidades com
// três casas, também em Currency.

struct EnderecoEmitente {
    QString logradouro;
    QString numero;
    QString complemento; // opcional
    QString bairro;
    int codigoMunicipio = 0; // IBGE, 7 dígitos
    QString municipio;
    QString uf;
    QString cep;      // 8 dígitos
    QString telefone; // opcional, só dígitos
};

struct Emitente {
    QString cnpj; // 14 dígitos
    QString inscricaoEstadual;
    QString razaoSocial;
    QString nomeFantasia; // opcional
    EnderecoEmitente endereco;
    // 1 Simples Nacional, 2 Simples com excesso de sublimite, 3 regime normal, 4 MEI.
    int crt = 3;
};

// O consumidor só aparece quando a tela do fechamento tem um CPF ou CNPJ.
struct Consumidor {
    QString cpfOuCnpj; // 11 ou 14 dígitos
    QString nome;      // opcional
};

// O ICMS do item como o fechamento o achou: CST (regime normal) ou CSOSN (Simples), com base,
// alíquota e valor onde o grupo os pede.
struct IcmsDoItem {
    int origem = 0;    // 0 a 8
    QString cst;       // "00", "20", "40", "41", "60", "90" (CRT 3)
    QString csosn;     // "102", "103", "300", "400", "500", "900" (CRT 1 e 4)
    Currency base;     // vBC
    Currency aliquota; // pICMS, em porcentagem
    Currency reducao;  // pRedBC, em porcentagem (CST 20)
    Currency valor;    // vICMS
};

// PIS e COFINS: CST e, nas tributadas por alíquota (01, 02), base, porcentagem e valor.
struct ContribuicaoDoItem {
    QString cst = QStringLiteral("49");
    Currency base;
    Currency aliquota;
    Currency valor;
};

// IBS e CBS da reforma (grupo IBSCBS do item), com as alíquotas em porcentagem.
struct IbsCbsDoItem {
    QString cst = QStringLiteral("000");
    QString classificacao = QStringLiteral("000001"); // cClassTrib
    Currency base;
    Currency aliquotaIbsUf, valorIbsUf;
    Currency aliquotaIbsMun, valorIbsMun;
    Currency aliquotaCbs, valorCbs;
};

struct ItemDaNota {
    QString codigo;
    QString gtin; // vazio: "SEM GTIN"
    QString descricao;
    QString ncm;
    QString cest; // opcional
    QString cfop;
    QString unidade;
    Currency quantidade; // três casas
    Currency unitario;   // quatro casas
    Currency bruto;      // vProd: o total gravado do item
    Currency desconto;   // o do item mais a sua parte do desconto da venda
    IcmsDoItem icms;
    ContribuicaoDoItem pis;
    ContribuicaoDoItem cofins;
    std::optional<IbsCbsDoItem> ibsCbs;
    Currency tributosAproximados; // vTotTrib: federal + estadual
};

struct CartaoDoPagamento {
    int integracao = 2;  // tpIntegra: 1 integrado ao TEF, 2 não integrado
    QString cnpj;        // credenciadora, opcional
    QString bandeira;    // tBand, opcional
    QString autorizacao; // cAut, opcional
};

struct PagamentoDaNota {
    // tPag: 01 dinheiro, 02 cheque, 03 crédito, 04 débito, 05 crédito loja, 17 PIX, 99 outros...
    QString tipo;
    QString descricao; // xPag, obrigatório com 99
    Currency valor;
    bool aPrazo = false; // indPag 1
    std::optional<CartaoDoPagamento> cartao;
};

// O responsável técnico pelo programa emissor (grupo infRespTec, NT 2018.005), do INI local.
// Sem o CNPJ a nota não leva o grupo; o CSRT é o código que a SEFAZ dá ao desenvolvedor nas UFs
// que o exigem, e só vai para a nota como o hash dele com a chave (hashCSRT).
struct ResponsavelTecnico {
    QString cnpj;     // 14 dígitos; vazio: a nota sai sem infRespTec
    QString contato;  // xContato, 2 a 60 caracteres
    QString email;    // 6 a 60 caracteres
    QString telefone; // só dígitos, 6 a 14
    QString idCsrt;   // 2 dígitos, só com o CSRT
    QString csrt;     // segredo entre o desenvolvedor e a SEFAZ: nunca vai em claro na nota

    bool informado() const { return !cnpj.isEmpty(); }
};

struct NotaConsumidor {
    Emitente emitente;
    std::optional<Consumidor> consumidor;
    std::vector<ItemDaNota> itens;
    std::vector<PagamentoDaNota> pagamentos;
    Currency troco;

    QString naturezaDaOperacao = QStringLiteral("VENDA AO CONSUMIDOR");
    QDateTime emissao;        // com o deslocamento da UF (offsetFromUtc)
    int ambiente = 2;         // tpAmb: 1 produção, 2 homologação
    int serie = 1;            // 0 a 999
    int numero = 0;           // 1 a 999999999
    int tipoEmissao = 9;      // 1 normal, 9 contingência off-line
    QDateTime contingencia;   // dhCont, com tpEmis 9
    QString justificativa;    // xJust, 15 a 256 caracteres, com tpEmis 9
    int codigoNumerico = 0;   // cNF, 8 dígitos, diferente do número
    QString versaoAplicativo; // verProc
    ResponsavelTecnico responsavelTecnico;
};
