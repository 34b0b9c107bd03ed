#include "UnAguardeFechamento.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfrmAguardeFechamento::TfrmAguardeFechamento(QWidget* pai)
    : QWidget(pai, Qt::Window | Qt::FramelessWindowHint)
{
    // Não toma o teclado nem fica por cima de tudo: uma mensagem ou a tela de erro que venha
    // durante a espera aparece na frente dela.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("frmAguardeFechamento"));
    setWindowTitle(QStringLiteral("Aviso do Sistema"));
    Panel1 = new QLabel(QStringLiteral("Aguarde o Fechamento da Venda..."), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QFont f = Panel1->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    Panel1->setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    resize(420, 90);
}

void TfrmAguardeFechamento::mostra(const QString& texto)
{
    Panel1->setText(texto);
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    show();
    raise();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
