#pragma once

#include <QString>
#include <stdexcept>

namespace fb
{
class Database;
class Transaction;
} // namespace fb

// O banco sem as colunas de versão que não puderam ser criadas (usuário do banco sem direito de
// alterar a tabela, por exemplo); o texto é para o operador.
class FalhaVersaoBanco : public std::runtime_error
{
public:
    explicit FalhaVersaoBanco(const QString& texto)
        : std::runtime_error(texto.toStdString()), m_texto(texto)
    {
    }
    const QString& texto() const { return m_texto; }

private:
    QString m_texto;
};

// Garante que TAB_PARAMETRO tem SCRIPT_RODADO (o último script de atualização que a retaguarda
// aplicou) e VERSAO_ERP (a versão do banco), criando a que falta e dando a ela o valor
// inicial: o maior NO_LOG_ATUALIZACAO e "Versao Inicial". Um banco que já as tem não é tocado.
// Roda na transação da sessão, antes de qualquer outra coisa escrever nela. Devolve verdadeiro
// quando criou alguma coluna; lança FalhaVersaoBanco quando não pôde (o banco fica como estava).
bool VerificaVersaoBanco(fb::Database& banco, fb::Transaction& transacao);
