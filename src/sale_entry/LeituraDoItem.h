#pragma once

#include "ClassificacaoICMS.h"
#include "Currency.h"
#include "PrecoDeVenda.h"
#include "Value.h"

#include <QDate>
#include <QString>
#include <optional>

class Tdm;

// O que o registro de um item precisa do banco, numa leitura só (com o servidor longe, cada
// leitura a mais é uma ida e volta por item): o produto com o estoque, se é um kit a converter,
// as alíquotas do IBPT do NCM dele, a regra de ICMS (o seletor de ResolveRegraICMS, o mesmo do
// cupom e do cálculo) e o preço (o de PrecoDoProduto, o mesmo da consulta e da confirmação).
// Lido a cada item, nada guardado de um item para o outro.
struct DadosDoItem {
    int idProduto = 0;
    QString cdProduto;
    QString nmReduzido;
    fb::Value idOrigemMerc;
    QString ncm; // DS_CODIGO_IPI
    Currency estoque;
    Currency vlVenda; // o preço de tabela e o custo, gravados no item
    Currency vlCusto;
    bool converteKit = false; // TAB_PARAMETRO converte kits e o produto tem composição
    bool temRegraICMS = false;
    ClassificacaoICMS icms; // regra, CSOSN, tributação e código (regra 0 quando não há)
    Currency ibptNacional, ibptImportado, ibptEstadual;
    PrecoDeVenda preco; // pela natureza e a quantidade da chave, no dia dela
};

struct ChaveDoItem {
    int naturezaICMS = 0; // a natureza da operação, que escolhe a regra de ICMS
    QString estado;
    QDate hoje;            // o dia da regra de ICMS e da promoção
    double quantidade = 1; // a quantidade que escolhe a faixa de preço
};

// Pelo código digitado numa coluna ("cd_produto" ou "cd_produto_fab"): nada quando o produto não
// existe, está inativo ou não tem linha de estoque. Pelo id (o produto escolhido na confirmação
// do item): nada só quando ele não existe.
std::optional<DadosDoItem> LeItemPeloCodigo(Tdm& dm, const char* coluna, const QString& codigo,
                                            const ChaveDoItem& chave);
std::optional<DadosDoItem> LeItemPeloId(Tdm& dm, int idProduto, const ChaveDoItem& chave);
