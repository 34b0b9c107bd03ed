#pragma once

#include "Database.h"
#include "Transaction.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Bancos dos testes: um modelo (esquema + dados de demonstração) criado uma vez por rodada de
// testes e copiado para uma pasta temporária em cada teste, aberto pelo motor embutido.
namespace teste
{

inline const QString Usuario = QStringLiteral("SYSDBA");
inline const QString Senha = QStringLiteral("masterkey");

// O arquivo do banco modelo; criado aqui (sob trava) se ainda não existir.
QString arquivoModelo();
// Apaga e cria de novo o modelo: o primeiro passo de cada rodada do CTest.
void recriaModelo();

// Cópia do modelo numa pasta temporária, apagada no destrutor.
class BancoTemporario
{
public:
    BancoTemporario();
    const QString& caminho() const { return m_caminho; }
    QString pasta() const { return m_pasta.path(); }

private:
    QTemporaryDir m_pasta;
    QString m_caminho;
};

// Teste com um banco novo conectado e a transação de trabalho (com espera) pronta.
class ComBanco : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<BancoTemporario> copia;
    fb::Database banco;
    std::unique_ptr<fb::Transaction> tr;
};

// Servidor Firebird dos testes marcados "servidor" (o .ci/run o sobe em 127.0.0.1).
struct Servidor {
    QString host = QStringLiteral("127.0.0.1");
    QString usuario = QStringLiteral("PDV");
    QString senha = QStringLiteral("pdv");
};
Servidor servidor();

// Um banco de demonstração novo no servidor de teste, montado em volta do dia dado, num arquivo
// da pasta (que o servidor precisa poder escrever); devolve o nome "host:caminho".
QString CriaBancoDemoNoServidor(const QTemporaryDir& pasta, QDate hoje,
                                const QString& arquivo = "loja.fdb");

} // namespace teste
