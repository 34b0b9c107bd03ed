// tarmelipdv: o caixa da loja.
#include "Aplicacao.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // o programa fala português do Brasil, qualquer que seja a estação
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    app.setQuitOnLastWindowClosed(false);
    Aplicacao aplicacao(QCoreApplication::applicationFilePath());
    return aplicacao.executa();
}
