// Custo de ida e volta da camada Firebird: um SELECT preparado por chave primária em
// CAD_PRODUTO, pelo motor embutido e pelo servidor, num banco de demonstração com 100 000
// produtos. As medidas dos caminhos de registro e fechamento são razões deste número.
//
// pdv-bench-firebird [--pasta DIR] [--produtos N] [--chamadas N] [--servidor HOST]
//                    [--usuario U] [--senha S]

#include "BancoDeMedida.h"
#include "Database.h"
#include "Error.h"
#include "EsquemaBanco.h"
#include "Query.h"
#include "Transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <random>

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
    try {
        const QString arquivo = medida::bancoDeMedida(linha.value(pasta), nProdutos,
                                                      linha.value(usuario), linha.value(senha));
        const double embutido = medida::idaEVolta(arquivo, linha.value(usuario), linha.value(senha),
                                                  nProdutos, nChamadas);
        std::printf("embutido: %.2f us por chamada (%d chamadas, %d produtos)\n", embutido,
                    nChamadas, nProdutos);
        const QString host = linha.value(servidor);
        if (medida::servidorNoAr(host, linha.value(usuario), linha.value(senha), arquivo)) {
            const double remoto = medida::idaEVolta(host + u':' + arquivo, linha.value(usuario),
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
