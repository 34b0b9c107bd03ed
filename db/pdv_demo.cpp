// pdv-demo PASTA [--produtos N] [--operacoes N] [--ini-local ARQUIVO]
//          [--usuario U] [--senha S] [--servidor HOST] [--hoje dd/mm/aaaa]
//          [--modelo 38|39|88|65] [--so-ini-local]
// Cria o banco de demonstração "tarmeli.fdb" na pasta, o INI do servidor ao lado dele e o INI
// local do caixa com todas as configurações preenchidas, e o que a NFC-e de homologação pede
// (AC de teste, A1, senha, CSC) em PASTA/nfce. --so-ini-local não mexe no banco: só troca o
// modelo e refaz a seção [NFCe] do INI local de um demo que já existe.

#include "ArquivoIni.h"
#include "DadosDemo.h"
#include "Database.h"
#include "Documentos.h"
#include "EsquemaBanco.h"
#include "IniLocal.h"
#include "NFCeDemo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser linha;
    linha.setApplicationDescription(
        QStringLiteral("Cria o banco de demonstração do PDV com dados de uma loja brasileira."));
    linha.addHelpOption();
    linha.addPositionalArgument(QStringLiteral("pasta"), QStringLiteral("Pasta do banco"));
    const QCommandLineOption produtos(QStringLiteral("produtos"),
                                      QStringLiteral("Quantidade de produtos."), "N", "60");
    const QCommandLineOption operacoes(QStringLiteral("operacoes"),
                                       QStringLiteral("Operações no histórico."), "N", "30");
    const QCommandLineOption iniLocal(QStringLiteral("ini-local"),
                                      QStringLiteral("INI local do caixa a escrever."), "arquivo");
    const QCommandLineOption usuario(QStringLiteral("usuario"),
                                     QStringLiteral("Usuário do Firebird."), "U", "SYSDBA");
    const QCommandLineOption senha(QStringLiteral("senha"), QStringLiteral("Senha do Firebird."),
                                   "S", "masterkey");
    const QCommandLineOption servidor(QStringLiteral("servidor"),
                                      QStringLiteral("Servidor Firebird (vazio: motor embutido)."),
                                      "host", "");
    const QCommandLineOption hoje(
        QStringLiteral("hoje"),
        QStringLiteral("O dia em volta do qual os dados são montados (promoções, validades, "
                       "histórico); padrão: hoje."),
        QStringLiteral("dd/mm/aaaa"), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    const QCommandLineOption modelo(
        QStringLiteral("modelo"),
        QStringLiteral("Modelo do documento do caixa (impressora= do INI local): 38, 39, 88 "
                       "ou 65 (NFC-e); padrão 38."),
        "N");
    const QCommandLineOption soIniLocal(
        QStringLiteral("so-ini-local"),
        QStringLiteral("Não cria o banco: só grava o modelo e a seção [NFCe] no INI local."));
    linha.addOptions(
        {produtos, operacoes, iniLocal, usuario, senha, servidor, hoje, modelo, soIniLocal});
    linha.process(app);
    if (linha.positionalArguments().size() != 1)
        linha.showHelp(2);

    const QDir pasta(linha.positionalArguments().first());
    if (!pasta.exists() && !QDir().mkpath(pasta.path())) {
        std::fprintf(stderr, "pdv-demo: não foi possível criar a pasta %s\n",
                     qPrintable(pasta.path()));
        return 1;
    }
    const int modeloDoCaixa = linha.isSet(modelo) ? linha.value(modelo).toInt() : 38;
    if (modeloDoCaixa != 38 && modeloDoCaixa != 39 && modeloDoCaixa != 88 && modeloDoCaixa != 65) {
        std::fprintf(stderr, "pdv-demo: modelo inválido em --modelo: %s (38, 39, 88 ou 65)\n",
                     qPrintable(linha.value(modelo)));
        return 2;
    }
    const QString caminhoIniLocal = linha.isSet(iniLocal)
                                        ? linha.value(iniLocal)
                                        : pasta.absoluteFilePath(QStringLiteral("tarmelipdv.INI"));
    // A NFC-e fica pronta em todo demo, qualquer que seja o modelo: trocar impressora= para 65
    // no INI basta para o caixa emitir.
    auto preparaNFCe = [&] {
        NFCeDemo nfce;
        nfce.pasta = pasta.absoluteFilePath(QStringLiteral("nfce"));
        nfce.razaoSocial = QStringLiteral("TARMELI COMERCIO DE UTILIDADES LTDA");
        nfce.cnpj = CompletaCNPJ(QStringLiteral("123456780001"));
        PreparaNFCeDemo(nfce, caminhoIniLocal);
        std::printf("NFC-e de homologação: A1, senha e AC de teste em %s\n",
                    qPrintable(nfce.pasta));
    };
    if (linha.isSet(soIniLocal)) {
        try {
            IniLocal local(caminhoIniLocal);
            if (local.nomeArquivoIniServidor().isEmpty())
                throw std::runtime_error("o INI local " + caminhoIniLocal.toStdString() +
                                         " não é de um demo (falta o INI do servidor)");
            if (linha.isSet(modelo))
                ArquivoIni(caminhoIniLocal)
                    .writeInteger(QStringLiteral("Configuracoes"), QStringLiteral("impressora"),
                                  modeloDoCaixa);
            preparaNFCe();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "pdv-demo: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    const QString caminhoBanco = pasta.absoluteFilePath(QStringLiteral("tarmeli.fdb"));
    if (QFileInfo::exists(caminhoBanco)) {
        std::fprintf(stderr, "pdv-demo: o banco %s já existe\n", qPrintable(caminhoBanco));
        return 1;
    }
    const QString host = linha.value(servidor);
    const QString nomeBanco = host.isEmpty() ? caminhoBanco : host + u':' + caminhoBanco;

    OpcoesDemo opcoes;
    opcoes.produtos = linha.value(produtos).toInt();
    opcoes.operacoes = linha.value(operacoes).toInt();
    opcoes.hoje = QDate::fromString(linha.value(hoje), QStringLiteral("dd/MM/yyyy"));
    if (!opcoes.hoje.isValid()) {
        std::fprintf(stderr, "pdv-demo: data inválida em --hoje: %s (use dd/mm/aaaa)\n",
                     qPrintable(linha.value(hoje)));
        return 2;
    }
    QElapsedTimer relogio;
    relogio.start();
    try {
        CriaBancoComEsquema(nomeBanco, linha.value(usuario), linha.value(senha));
        fb::Database banco;
        banco.connect(nomeBanco, linha.value(usuario), linha.value(senha));
        GeraDadosDemo(banco, opcoes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pdv-demo: %s\n", e.what());
        return 1;
    }

    // INI do servidor: o nome do banco com a extensão "ini", ao lado dele
    const QString iniServidor = pasta.absoluteFilePath(QStringLiteral("tarmeli.ini"));
    ArquivoIni servidorIni(iniServidor);
    servidorIni.writeString(QStringLiteral("Database"), QStringLiteral("servidor"), host);
    servidorIni.writeString(QStringLiteral("Database"), QStringLiteral("path"),
                            QDir::toNativeSeparators(pasta.absolutePath() + u'/'));
    servidorIni.writeString(QStringLiteral("Database"), QStringLiteral("name"),
                            QStringLiteral("tarmeli.fdb"));

    IniLocal local(caminhoIniLocal);
    local.gravaNomeArquivoIniServidor(iniServidor);
    ConfiguracoesCaixa configuracoes = ConfiguracoesDemo();
    configuracoes.iModeloImpressora = modeloDoCaixa;
    local.gravaConfiguracoes(configuracoes);
    // O demo não tem impressora de pedidos ligada: o pedido (ImprimePedido 1) vai para um arquivo.
    local.gravaDispositivoPorta(QStringLiteral("LPT1"),
                                pasta.absoluteFilePath(QStringLiteral("pedido-lpt1.txt")));

    try {
        preparaNFCe();
    } catch (const std::exception& e) {
        // o demo do ECF continua de pé; só a NFC-e fica sem certificado
        std::fprintf(stderr, "pdv-demo: a NFC-e não foi preparada: %s\n", e.what());
        if (modeloDoCaixa == 65)
            return 1;
    }
    std::printf("Banco de demonstração: %s (%d produtos, %d operações) em %.1f s\n"
                "INI do servidor: %s\nINI local do caixa: %s\n",
                qPrintable(caminhoBanco), opcoes.produtos, opcoes.operacoes,
                relogio.elapsed() / 1000.0, qPrintable(iniServidor), qPrintable(caminhoIniLocal));
    return 0;
}
