// nfce-autorizador-teste: o autorizador de teste como programa, para as jornadas e para a demo.
//   nfce-autorizador-teste --porta N --pasta DIR --ac ca.pem --certificado srv.pem --chave srv.key
//                          [--modo autoriza|rejeita:NNN|assincrono|lento[:ms]|cai|fora|
//                                  ja-autorizada|paralisado] [--esquemas DIR]
// O modo muda com o programa no ar escrevendo em DIR/modo. Escreve "porta N" na saída quando
// começa a escutar (com --porta 0, a porta livre que escolheu).
#include "AutorizadorTeste.h"
#include "Relogio.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser opcoes;
    opcoes.addHelpOption();
    const QCommandLineOption porta(QStringLiteral("porta"), QStringLiteral("porta em 127.0.0.1"),
                                   QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption pasta(QStringLiteral("pasta"), QStringLiteral("estado e trocas"),
                                   QStringLiteral("DIR"));
    const QCommandLineOption modo(QStringLiteral("modo"), QStringLiteral("modo inicial"),
                                  QStringLiteral("MODO"));
    const QCommandLineOption ac(QStringLiteral("ac"), QStringLiteral("AC confiável (PEM)"),
                                QStringLiteral("PEM"));
    const QCommandLineOption certificado(QStringLiteral("certificado"),
                                         QStringLiteral("certificado do servidor (PEM)"),
                                         QStringLiteral("PEM"));
    const QCommandLineOption chave(
        QStringLiteral("chave"), QStringLiteral("chave do servidor (PEM)"), QStringLiteral("PEM"));
    const QCommandLineOption esquemas(QStringLiteral("esquemas"),
                                      QStringLiteral("pasta dos esquemas da NF-e"),
                                      QStringLiteral("DIR"), QStringLiteral(PDV_ESQUEMAS_NFE));
    opcoes.addOptions({porta, pasta, modo, ac, certificado, chave, esquemas});
    opcoes.process(app);
    if (!opcoes.isSet(pasta) || !opcoes.isSet(ac) || !opcoes.isSet(certificado) ||
        !opcoes.isSet(chave)) {
        std::fprintf(stderr, "faltam --pasta, --ac, --certificado ou --chave\n");
        return 2;
    }
    RelogioSistema relogio;
    teste::AutorizadorTeste autorizador(
        opcoes.value(pasta), opcoes.value(esquemas),
        {opcoes.value(ac), opcoes.value(certificado), opcoes.value(chave)}, relogio);
    if (opcoes.isSet(modo))
        autorizador.defineModo(opcoes.value(modo));
    if (!autorizador.inicia(static_cast<quint16>(opcoes.value(porta).toUInt()))) {
        std::fprintf(stderr, "não escutou na porta %s\n", qPrintable(opcoes.value(porta)));
        return 1;
    }
    std::printf("porta %u\n", autorizador.porta());
    std::fflush(stdout);
    return app.exec();
}
