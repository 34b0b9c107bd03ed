#pragma once

#include "ComandosAtualizacao.h"
#include "OperacaoCorrente.h"
#include "Query.h"

#include <QString>
#include <optional>

namespace fb
{
class Database;
class Transaction;
} // namespace fb
class Relogio;

// O módulo de dados: as consultas que mais de uma tela usa, os comandos de atualização das
// consultas de gravação, os padrões dos registros novos e as três operações compartilhadas
// (AdicionaID, AbreSQL, ExecutaSQL). Nada é aberto na criação; as telas abrem o que mostram.
//
// Vida útil: criado depois da tela principal e vivo até o fim do programa. A conexão IBD_Teste e
// a transação IBTransaction1 (da tela de abertura) e IBT_Gen (da tela principal) devem viver
// mais que ele, e o relógio também (ele dá o dia da promoção da lista de produtos).
class UnidadeDeTrabalho;

class Tdm
{
public:
    Tdm(fb::Database& IBD_Teste, fb::Transaction& IBTransaction1, fb::Transaction& IBT_Gen,
        const Relogio& relogio);

    fb::Database& banco() { return m_banco; }
    fb::Transaction& transacao() { return m_transacao; }
    fb::Transaction& transacaoGeral() { return m_geral; }

    // Próxima chave de uma coluna: maior valor + 1, ou 1 quando vazio, nulo ou não positivo.
    int AdicionaID(const QString& tabela, const QString& campo);
    // Fecha, limpa, passa a consulta para IBT_Gen, põe o texto e abre (todas as linhas).
    void AbreSQL(fb::Query& consulta, const QString& texto);
    // O mesmo, com valores para os parâmetros do texto (o comando é preparado uma vez só).
    void AbreSQL(fb::Query& consulta, const QString& texto,
                 std::initializer_list<std::pair<const char*, fb::Value>> parametros);
    // Como AbreSQL, mas na transação da própria consulta: num caminho que já trabalha na
    // transação de trabalho, uma leitura em IBT_Gen começaria e confirmaria outra, duas idas e
    // voltas ao servidor a mais.
    static void AbreNaTransacaoDaConsulta(
        fb::Query& consulta, const QString& texto,
        std::initializer_list<std::pair<const char*, fb::Value>> parametros = {});
    // O mesmo, executando; com commit, confirma a transação da consulta.
    void ExecutaSQL(fb::Query& consulta, const QString& texto, bool commit);
    // O primeiro campo da primeira linha de um comando, ou nulo quando não há linha.
    fb::Value UmValor(const QString& texto);
    // Fim de um caminho (fechamento, cancelamento): as duas transações são confirmadas de vez e
    // começam de novo, para nenhuma ficar retida o dia inteiro segurando a coleta de lixo. Com a
    // unidade do caminho ainda aberta na transação principal, ela é confirmada nesse mesmo
    // commit.
    void EncerraCaminho(UnidadeDeTrabalho* doCaminho = nullptr);
    // Os itens gravados da operação (IBQ_ITENS_REGISTRA), lidos uma vez e relidos só depois de
    // EsqueceItensLidos ou para outra operação: um fechamento os esquece ao começar, e a
    // conferência, a venda atípica e o cupom usam a mesma leitura.
    fb::Query& ItensDaOperacao(int id);
    void EsqueceItensLidos();

    // ---- consultas de lista
    fb::Query IBQ_CAD_PRODUTOS;
    fb::Query IBQ_TAB_NAT_OPERACAO;
    fb::Query IBQ_NOSSA_EMPRESA;
    fb::Query IBQ_TAB_CIDADE;
    fb::Query IBQ_CLIENTE;
    fb::Query IBQ_TAB_CENTRO_CUSTO;
    fb::Query IBQ_TP_PAGTO;
    fb::Query IBQ_Vendedor;
    fb::Query IBQ_PLANO_PAGAMENTO;
    fb::Query IBQ_estado_civil;
    fb::Query IBQ_MODELO_IMPRESSORA;
    fb::Query IBQ_TabelaFrete;
    fb::Query IBQ_MotivoCancelamento;
    fb::Query IBQ_CanalDivulgacao;
    fb::Query IBQParametros;
    fb::Query IBQ_RETORNA_ID_CUPOM;
    fb::Query IBQ_SOMA_ITENS;
    fb::Query IBQ_ITENS_REGISTRA;
    // ---- consultas de rascunho
    fb::Query IBQ_ID;
    fb::Query IBQ_GEN;
    fb::Query IBQRegravar;
    fb::Query IBQ_CodigoProduto;
    fb::Query IBQRegra;
    fb::Query IBQItensNF;
    fb::Query IBQPesquisa;
    // ---- consultas de gravação (atualizações em cache)
    fb::Query IBQ_NF_COMERCIO;
    fb::Query IBQ_NF_COMERCIO_ITEM;
    fb::Query IBQ_FINANCEIRO;
    fb::Query IBQ_PDV_RESUMO;
    fb::Query IBQ_PDV_TRIBUTOS;
    fb::Query IBQ_Cliente_inserir;
    fb::Query IBQ_end_Cliente_inserir;
    fb::Query IBQ_contato_Cliente_inserir;
    fb::Query IBQ_Mov_Log_Controle;

    const fb::UpdateSql IBU_NF_COMERCIO = atualizacao::IBU_NF_COMERCIO();
    const fb::UpdateSql IBU_NF_COMERCIO_ITEM = atualizacao::IBU_NF_COMERCIO_ITEM();
    const fb::UpdateSql IBU_FINANCEIRO = atualizacao::IBU_FINANCEIRO();
    const fb::UpdateSql IBU_PDV_RESUMO = atualizacao::IBU_PDV_RESUMO();
    const fb::UpdateSql IBU_PDV_TRIBUTOS = atualizacao::IBU_PDV_TRIBUTOS();
    const fb::UpdateSql IBU_Cliente_inserir = atualizacao::IBU_Cliente_inserir();
    const fb::UpdateSql IBU_end_Cliente_inserir = atualizacao::IBU_end_Cliente_inserir();
    const fb::UpdateSql IBU_contato_Cliente_inserir = atualizacao::IBU_contato_Cliente_inserir();
    const fb::UpdateSql IBU_Mov_Log_Controle = atualizacao::IBU_Mov_Log_Controle();

    // A operação em curso, sobre IBQ_NF_COMERCIO: todo caminho da venda a lê e grava por aqui.
    OperacaoCorrente operacao{IBQ_NF_COMERCIO};
    // A operação travada aberta por este caixa (ExigeOperacaoAberta) e a geração da transação
    // em que foi travada: enquanto a transação não termina, a trava e a conferência valem.
    struct OperacaoTravada {
        int id = 0;
        unsigned long long geracao = 0;
        QString serieImpressora;
    } operacaoTravada;

    // Para quem ficaram abertas as listas da tela de fechamento (naturezas, planos, formas,
    // vendedores, entregas e canais): lidas uma vez na sessão e de novo quando mudam o operador
    // ou o modelo da impressora, ou quando pedidas. Vazio: a próxima abertura lê todas.
    struct ListasLidas {
        int usuario = 0;
        int modelo = 0;
        bool comercial = false; // o operador escolhe o vendedor
    };
    std::optional<ListasLidas> listasDoFechamento;

private:
    int m_itensLidosDe = 0;

public:
private:
    void antesDeAbrirProdutos();

    fb::Database& m_banco;
    fb::Transaction& m_transacao;
    fb::Transaction& m_geral;
    const Relogio& m_relogio;
};
