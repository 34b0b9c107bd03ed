#pragma once

// O banco das medidas: uma demonstração com N produtos, criada uma vez numa pasta e reaproveitada;
// pertence ao usuário do servidor (o motor embutido aceita o nome como vem), para que o servidor
// o abra sem permissões a mais.
#include "DadosDemo.h"
#include "Database.h"
#include "EsquemaBanco.h"
#include "Query.h"
#include "Relogio.h"
#include "Transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <random>
#include <stdexcept>

namespace medida
{

// As opções de toda medida: a pasta dos bancos de medida e o servidor, com o usuário e a senha
// (postos também em ISC_USER e ISC_PASSWORD, que a abertura do caixa lê).
struct OpcoesDeMedida {
    QCommandLineOption pasta{"pasta", "Pasta dos bancos de medida.", "dir",
                             QDir::temp().filePath("pdv-bench")};
    QCommandLineOption servidor{"servidor", "Servidor Firebird.", "host", "127.0.0.1"};
    QCommandLineOption usuario{"usuario", "Usuário do servidor.", "U", "PDV"};
    QCommandLineOption senha{"senha", "Senha do servidor.", "S", "pdv"};

    // Lê a linha de comando com estas e as opções próprias do programa.
    void processa(QCommandLineParser& linha, const QCoreApplication& app,
                  const QList<QCommandLineOption>& proprias = {}) const
    {
        linha.addHelpOption();
        linha.addOptions({pasta, servidor, usuario, senha});
        linha.addOptions(proprias);
        linha.process(app);
        qputenv("ISC_USER", linha.value(usuario).toUtf8());
        qputenv("ISC_PASSWORD", linha.value(senha).toUtf8());
    }
};

inline QString bancoDeMedida(const QString& pasta, int produtos, const QString& usuario,
                             const QString& senha)
{
    QDir().mkpath(pasta);
    QFile::setPermissions(pasta, QFileDevice::Permissions(0x7777));
    const QString arquivo =
        QDir(pasta).absoluteFilePath(QStringLiteral("bench-%1-v5.fdb").arg(produtos));
    // a versão no nome: um banco de medida guardado de um esquema anterior (sem o índice da
    // pesquisa por nome, "v1"; sem as palavras dos produtos, "v2"; com os objetos de pesquisa no
    // esquema, "v3"; sem a regra geral de ICMS, "v4") não é reaproveitado
    if (QFile::exists(arquivo))
        return arquivo;
    QElapsedTimer t;
    t.start();
    // criado com outro nome e renomeado só inteiro: uma medida interrompida no meio da criação
    // não deixa um banco pela metade para a próxima
    const QString criando = arquivo + QStringLiteral(".criando");
    QFile::remove(criando);
    CriaBancoComEsquema(criando, usuario, senha);
    {
        fb::Database b;
        b.connect(criando, usuario, senha);
        OpcoesDemo o;
        o.produtos = produtos;
        o.operacoes = 1000;
        o.hoje = RelogioSistema().hoje(); // as medidas rodam no relógio do sistema
        GeraDadosDemo(b, o);
    }
    QFile::setPermissions(criando, QFileDevice::Permissions(0x6666));
    if (!QFile::rename(criando, arquivo))
        throw std::runtime_error("o banco de medida não foi renomeado para " +
                                 arquivo.toStdString());
    std::printf("banco de medida criado em %.1f s: %s\n", t.elapsed() / 1000.0,
                qPrintable(arquivo));
    return arquivo;
}

// O servidor abre o banco de medida? Quando não, diz por quê e as medidas dele ficam de fora.
inline bool servidorNoAr(const QString& host, const QString& usuario, const QString& senha,
                         const QString& arquivo)
{
    try {
        fb::Database b;
        b.connect(host + u':' + arquivo, usuario, senha);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "servidor %s indisponível: %s\n", qPrintable(host), e.what());
        return false;
    }
}

// Microssegundos por chamada: abrir a consulta com a chave, ler dois campos, fechar.
inline double idaEVolta(const QString& nomeBanco, const QString& usuario, const QString& senha,
                        int produtos, int chamadas)
{
    fb::Database banco;
    banco.connect(nomeBanco, usuario, senha);
    fb::Transaction tr(banco);
    fb::Query q(banco, tr);
    q.setSql("select cp.id_produto, cp.cd_produto, cp.nm_produto_reduzido, cp.vl_venda "
             "from cad_produto cp where cp.id_produto = :id");
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> id(1, produtos);
    auto chama = [&] {
        q.close();
        q.paramByName("id").setAsInteger(id(rng));
        q.open();
        if (q.fieldByName("CD_PRODUTO").asString().isEmpty())
            throw std::runtime_error("produto sem código");
    };
    for (int i = 0; i < 1000; ++i) // aquecimento: cache de páginas e comando preparado
        chama();
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < chamadas; ++i)
        chama();
    return relogio.nsecsElapsed() / 1000.0 / chamadas;
}

} // namespace medida
