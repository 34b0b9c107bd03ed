// main dos testes com janelas: um QApplication (plataforma offscreen pelo CTest) e o GoogleTest.
#include <QApplication>
#include <QLocale>
#include <QWidget>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    ::testing::InitGoogleTest(&argc, argv);
    const int r = RUN_ALL_TESTS();
    // nenhuma janela de topo pode sobrar depois dos testes
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) {
            std::fprintf(stderr, "janela ainda aberta: %s\n", qPrintable(w->objectName()));
            return 1;
        }
    return r;
}
