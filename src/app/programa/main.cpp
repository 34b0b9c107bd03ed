// tarmelipdv: o caixa da loja.
#include "Aplicacao.h"
#include "ArquivoDeLog.h"
#include "SinaisDeFim.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    SinaisDeFim::Bloqueia(); // antes de qualquer linha de execução nascer
    QApplication app(argc, argv);
    // o programa fala português do Brasil, qualquer que seja a estação
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    app.setQuitOnLastWindowClosed(false);
    const ArquivoDeLog log(ArquivoDeLog::doExecutavel(QCoreApplication::applicationFilePath()));
    qCInfo(lcCaixa) << "início do caixa";
    Aplicacao aplicacao(QCoreApplication::applicationFilePath());
    const int codigo = aplicacao.executa();
    qCInfo(lcCaixa) << "fim do caixa, código" << codigo;
    return codigo;
}
