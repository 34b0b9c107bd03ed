#pragma once

#include "Value.h"

#include <QString>

namespace fb
{
class Database;
class Transaction;
} // namespace fb

// Os comandos de uma fase guardados e mandados ao banco juntos: um EXECUTE BLOCK leva dezenas
// deles numa ida e volta só, em vez de uma por linha (o que pesa pelo servidor da loja). Os
// valores entram no texto como literais feitos aqui (Literal), com as aspas dobradas.
//
// Vida útil: o banco e a transação devem viver mais que ele.
class ComandosEmBloco
{
public:
    ComandosEmBloco(fb::Database& banco, fb::Transaction& transacao)
        : m_banco(banco), m_transacao(transacao)
    {
    }
    // Uma variável local do bloco ("id integer"), declarada em cada bloco mandado.
    void declara(const QString& variavel);
    // Um comando completo, sem o ";" do fim.
    void acrescenta(const QString& comando);
    // Manda ao banco o que ainda não foi (nada, se nada sobrou); não confirma a transação.
    void executa();
    int pendentes() const { return m_pendentes; }

    static QString Literal(const fb::Value& valor);

private:
    // O texto de um comando do Firebird vai até 64 KiB, e um comando só pode citar tabelas 255
    // vezes: cada bloco fica bem abaixo dos dois.
    static constexpr int TamanhoDoBloco = 24000;
    static constexpr int ComandosPorBloco = 200;

    fb::Database& m_banco;
    fb::Transaction& m_transacao;
    QString m_declaracoes;
    QString m_corpo;
    int m_pendentes = 0;
};
