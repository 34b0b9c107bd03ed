// Custo de ida e volta da camada Firebird: um SELECT preparado por chave primária em
// CAD_PRODUTO, pelo motor embutido e pelo servidor, num banco de demonstração com 100 000
// produtos. As medidas dos caminhos de registro e fechamento são razões deste número.
//
// pdv-bench-firebird [--pasta DIR] [--produtos N] [--chamadas N] [--servidor HOST]
//                    [--usuario U] [--senha S]

#include "DadosDemo.h"
#include "Database.h"
#include "EsquemaBanco.h"
#include "Error.h"
#include "Query.h"
#include "Transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <random>

namespace {

// Microssegundos por chamada: abrir a consulta com a chave, ler dois campos, fechar.
double mede(const QString& nomeBanco, const QString& usuario, const QString& senha, int produtos,
            int chamadas)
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

bool servidorNoAr(const QString& host, const QString& usuario, const QString& senha,
                  const QString& arquivo)
{
    try {
        fb::Database b;
        b.connect(host + u':' + arquivo, usuario, senha);
        return true;
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "servidor %s indisponível: %s\n", qPrintable(host),
                     qPrintable(e.message()));
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser linha;
    linha.addHelpOption();
    const QCommandLineOption pasta("pasta", "Pasta do banco de medida.", "dir",
                                   QDir::temp().filePath("pdv-bench"));
    const QCommandLineOption produtos("produtos", "Produtos no banco.", "N", "100000");
    const QCommandLineOption chamadas("chamadas", "Chamadas medidas.", "N", "20000");
    const QCommandLineOption servidor("servidor", "Servidor Firebird.", "host", "127.0.0.1");
    const QCommandLineOption usuario("usuario", "Usuário do servidor.", "U", "PDV");
    const QCommandLineOption senha("senha", "Senha do servidor.", "S", "pdv");
    linha.addOptions({pasta, produtos, chamadas, servidor, usuario, senha});
    linha.process(app);

    const int nProdutos = linha.value(produtos).toInt();
    const int nChamadas = linha.value(chamadas).toInt();
    QDir().mkpath(linha.value(pasta));
    QFile::setPermissions(linha.value(pasta), QFileDevice::Permissions(0x7777));
    const QString arquivo = QDir(linha.value(pasta))
                                .absoluteFilePath(QStringLiteral("bench-%1.fdb").arg(nProdutos));
    try {
        if (!QFile::exists(arquivo)) {
            QElapsedTimer t;
            t.start();
            // O motor embutido aceita o nome do usuário como vem: o banco fica sendo do
            // usuário do servidor, que então o lê sem precisar de permissões.
            CriaBancoComEsquema(arquivo, linha.value(usuario), linha.value(senha));
            fb::Database b;
            b.connect(arquivo, linha.value(usuario), linha.value(senha));
            OpcoesDemo o;
            o.produtos = nProdutos;
            o.operacoes = 1000;
            GeraDadosDemo(b, o);
            // o servidor pode rodar com outro usuário do sistema
            QFile::setPermissions(arquivo, QFileDevice::Permissions(0x6666));
            std::printf("banco de medida criado em %.1f s: %s\n", t.elapsed() / 1000.0,
                        qPrintable(arquivo));
        }
        const double embutido =
            mede(arquivo, linha.value(usuario), linha.value(senha), nProdutos, nChamadas);
        std::printf("embutido: %.2f us por chamada (%d chamadas, %d produtos)\n", embutido,
                    nChamadas, nProdutos);
        const QString host = linha.value(servidor);
        if (servidorNoAr(host, linha.value(usuario), linha.value(senha), arquivo)) {
            const double remoto = mede(host + u':' + arquivo, linha.value(usuario),
                                       linha.value(senha), nProdutos, nChamadas);
            std::printf("servidor %s: %.2f us por chamada (%d chamadas, %d produtos)\n",
                        qPrintable(host), remoto, nChamadas, nProdutos);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pdv-bench-firebird: %s\n", e.what());
        return 1;
    }
    return 0;
}
