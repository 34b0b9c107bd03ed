#pragma once

#include "IniLocal.h"

#include <QDate>
#include <QString>

namespace fb
{
class Database;
}

// Dados de demonstração de uma loja brasileira, cobrindo os caminhos do caixa: usuários com e
// sem senha e com cada direito, a empresa, cidades e estados com alíquotas, naturezas para os
// modelos 38, 39, 40, 43 e 88 com numeração, formas e planos de pagamento, grupos e regras de
// ICMS (CST 00, 10, 20, 40, 60, 90), produtos com EAN-13, NCM e IBPT, promoção, preços por
// quantidade, um kit, estoque, clientes com CPF válido e um com CNPJ, vendedores com comissão,
// demanda, fretes, canais de divulgação, motivos de cancelamento e um histórico de operações.
struct OpcoesDemo {
    int produtos = 60; // pelo menos os produtos feitos à mão (mais são gerados)
    int operacoes = 30; // operações fechadas no histórico (mais um pedido do balcão aberto, do dia)
    QDate hoje; // o dia em volta do qual tudo é montado (promoções, validades, histórico)
};

// Identificadores fixos que as configurações do caixa e os testes usam.
namespace demo
{
constexpr int Empresa = 1;
constexpr int ConsumidorFinal = 2;
constexpr int CidadeCaixa = 1; // São Paulo
constexpr int NaturezaCupom38 = 1;
constexpr int NaturezaCupom39 = 2;
constexpr int NaturezaCupom88 = 3;
constexpr int NaturezaCarne40 = 4;
constexpr int NaturezaPedido43 = 5;
constexpr int NaturezaPedidoBalcao = 10; // sem financeiro: outro caixa abre no F5
constexpr int PlanoAVista = 1;
constexpr int VendedorPadrao = 20;
constexpr int MotivoDevolucao = 2;
constexpr int CentroCustoLoja = 1;
} // namespace demo

// Preenche um banco recém-criado com o esquema. Tudo numa transação, com os INSERTs preparados
// uma vez.
void GeraDadosDemo(fb::Database& banco, const OpcoesDemo& opcoes);

// O código EAN-13 do produto de demonstração de número id.
QString CodigoDeBarrasDemo(int id);

// As configurações do caixa que combinam com os dados de demonstração.
ConfiguracoesCaixa ConfiguracoesDemo();
