#pragma once

namespace fb
{
class Query;
class Transaction;
} // namespace fb

// Uma gravação do caixa sobre uma transação: o que se grava dentro dela fica no banco quando
// quem grava confirma; se a unidade acaba sem confirmação (um erro no meio, uma parada), o que
// ela gravou é desfeito, para nada ficar pela metade (um item sem a sua linha, metade das
// parcelas).
//
// confirma() é o "commit retaining" de cada gravação do programa; confirmaDeVez() fecha a
// transação de verdade (a seguinte começa no primeiro comando), no fim de um fechamento ou de um
// cancelamento, porque uma transação retida o dia inteiro segura a coleta de lixo do banco (as
// linhas já lidas para a memória não são afetadas).
//
// Uma unidade aberta dentro de outra, na mesma transação, é parte dela: confirmar a de dentro
// não vai ao banco (a de fora confirma tudo de uma vez, com um commit só), e a de dentro que
// acaba por uma exceção deixa o desfazer para a de fora, por onde a exceção passa. Assim um
// caminho de vários passos (o fechamento) grava tudo ou nada, numa ida e volta de commit.
//
// Vida útil: dentro de um bloco; a transação deve viver mais que ela. Não se copia. O destrutor
// nunca lança (uma falha ao desfazer vai para o log).
class UnidadeDeTrabalho
{
public:
    explicit UnidadeDeTrabalho(fb::Transaction& transacao);
    ~UnidadeDeTrabalho();
    UnidadeDeTrabalho(const UnidadeDeTrabalho&) = delete;
    UnidadeDeTrabalho& operator=(const UnidadeDeTrabalho&) = delete;

    // O registro em edição ou inclusão da consulta e as suas linhas pendentes vão ao banco.
    void grava(fb::Query& consulta);
    // Torna permanente o que foi gravado; a transação segue aberta.
    void confirma();
    // Torna permanente e fecha a transação; o próximo comando começa outra.
    void confirmaDeVez();
    // Desfaz o que foi gravado desde a última confirmação.
    void desfaz();
    bool aninhada() const { return m_aninhada; }

private:
    fb::Transaction& m_transacao;
    bool m_encerrada = false;
    bool m_aninhada = false;
};

// O caso de todo dia: grava o registro da consulta e confirma na transação dela.
void GravaEConfirma(fb::Query& consulta);
