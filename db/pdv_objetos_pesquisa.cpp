// pdv-objetos-de-pesquisa BANCO [--usuario U] [--senha S] [--remove]
// O passo do administrador da loja: cria no banco da retaguarda os objetos que aceleram a
// pesquisa de produtos do caixa (o índice do nome e as palavras dos nomes, com o gatilho que as
// mantém), ou os tira com --remove. O caixa nunca os cria: pesquisa sem eles, só mais devagar.
// BANCO é o nome que o Firebird aceita ("servidor:/caminho/tarmeli.fdb" ou o caminho do
// arquivo); o usuário precisa poder criar objetos no banco (o dono do banco ou o SYSDBA).

#include "Database.h"
#include "PalavrasDosProdutos.h"
#include "Transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser linha;
    linha.setApplicationDescription(QStringLiteral(
        "Cria (ou tira, com --remove) os objetos da pesquisa de produtos do caixa no banco da "
        "retaguarda. Use o usuário dono do banco ou o SYSDBA."));
    linha.addHelpOption();
    linha.addPositionalArgument(QStringLiteral("banco"),
                                QStringLiteral("servidor:/caminho/tarmeli.fdb ou o arquivo"));
    const auto doAmbiente = [](const char* nome, const char* padrao) {
        const QString valor = qEnvironmentVariable(nome);
        return valor.isEmpty() ? QString::fromLatin1(padrao) : valor;
    };
    const QCommandLineOption usuario(QStringLiteral("usuario"),
                                     QStringLiteral("Usuário do Firebird (padrão: ISC_USER)."),
                                     QStringLiteral("U"), doAmbiente("ISC_USER", "SYSDBA"));
    const QCommandLineOption senha(QStringLiteral("senha"),
                                   QStringLiteral("Senha do Firebird (padrão: ISC_PASSWORD)."),
                                   QStringLiteral("S"), doAmbiente("ISC_PASSWORD", "masterkey"));
    const QCommandLineOption remove(QStringLiteral("remove"),
                                    QStringLiteral("Tira os objetos da pesquisa do banco."));
    linha.addOptions({usuario, senha, remove});
    linha.process(app);
    if (linha.positionalArguments().size() != 1)
        linha.showHelp(2);
    const QString nomeBanco = linha.positionalArguments().first();
    QElapsedTimer relogio;
    relogio.start();
    try {
        fb::Database banco;
        banco.connect(nomeBanco, linha.value(usuario), linha.value(senha));
        fb::Transaction tr(banco);
        if (linha.isSet(remove))
            RemoveObjetosDePesquisa(banco, tr);
        else
            CriaObjetosDePesquisa(banco, tr);
        tr.commit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pdv-objetos-de-pesquisa: %s: %s\n", qPrintable(nomeBanco), e.what());
        return 1;
    }
    std::printf("%s: objetos da pesquisa de produtos %s em %.1f s\n", qPrintable(nomeBanco),
                linha.isSet(remove) ? "removidos" : "criados", relogio.elapsed() / 1000.0);
    return 0;
}
