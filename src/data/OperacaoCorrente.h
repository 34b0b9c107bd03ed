#pragma once

#include "Query.h"

#include <vector>

class UnidadeDeTrabalho;

// A operação em curso do caixa: uma linha de MOV_NF_COMERCIO, lida pelo id e editada num buffer
// explícito. Quem precisa dela diz qual quer (carrega), abre a edição (edita), grava ou cancela;
// ninguém depende de em que linha uma consulta compartilhada ficou parada.
//
// A linha lida fica em memória entre os passos da venda (a tela de fechamento escreve vendedor,
// entrega e canal no buffer, o fechamento completa e grava). Uma falha ao gravar desfaz a
// transação: cancela() então esquece a linha e a próxima carga lê o que o banco tem. A conexão
// perdida e o registro preso são a exceção: a linha da memória continua a valer e a próxima
// gravação (depois de "Repetir") a leva ao banco.
//
// Vida útil: a do módulo de dados, sobre a consulta IBQ_NF_COMERCIO (com os comandos de
// atualização dela), que deve viver mais que este objeto.
class OperacaoCorrente
{
public:
    explicit OperacaoCorrente(fb::Query& consulta);
    OperacaoCorrente(const OperacaoCorrente&) = delete;
    OperacaoCorrente& operator=(const OperacaoCorrente&) = delete;

    // Uma operação nova com o id dado, em inclusão até grava() (ou até ir no comando de outro:
    // inclusaoPendente e marcaIncluida).
    void nova(int id);
    // Torna corrente a operação id. A que já é a corrente fica como está, com a edição em curso;
    // outra é lida do banco, e a edição não gravada da anterior é descartada. Falso, e nenhuma
    // operação corrente, quando o banco não a tem. O id 0 (venda sem operação) não muda nada.
    bool carrega(int id);
    // Nenhuma operação corrente, e a edição não gravada é descartada.
    void cancela();

    // 0 sem operação corrente.
    int id() const { return m_id; }
    bool carregada() const { return m_id != 0; }
    bool emEdicao() const;

    // Um campo da operação corrente: o do buffer durante a edição, o lido fora dela. Escrever
    // fora da edição lança; sem operação corrente, lança.
    fb::Field campo(const QString& nome);
    fb::Field campo(const char* nome) { return campo(QString::fromLatin1(nome)); }
    // Abre o buffer de edição da linha lida; já em edição, nada muda.
    void edita();
    // O buffer vai ao banco dentro da unidade de quem chama, que confirma.
    void grava(UnidadeDeTrabalho& unidade);
    // O buffer vai ao banco e é confirmado (commit retaining); sem edição aberta, nada a fazer.
    void gravaEConfirma();
    // A operação nova (de nova()) que ainda não foi ao banco: as colunas da inclusão, para ela ir
    // dentro do comando de quem grava, que depois a dá por incluída. Vazio quando não há.
    std::vector<fb::Query::PendingColumn> inclusaoPendente();
    void marcaIncluida();

private:
    fb::Query& m_consulta;
    int m_id = 0;
    // A última gravação caiu com a conexão (ou esbarrou num registro preso): a edição continua
    // na memória e a próxima gravação a leva.
    bool m_gravacaoPendente = false;
};
