#include "FocoDasJanelas.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

FocoDasJanelas::FocoDasJanelas(QObject* pai) : QObject(pai) {}

bool FocoDasJanelas::tomaTeclado(const QWidget* janela)
{
    if (!janela->isWindow() || janela->testAttribute(Qt::WA_ShowWithoutActivating))
        return false;
    const Qt::WindowType tipo = janela->windowType();
    return tipo != Qt::Popup && tipo != Qt::ToolTip && tipo != Qt::SplashScreen;
}

bool FocoDasJanelas::eventFilter(QObject* objeto, QEvent* e)
{
    if (e->type() != QEvent::Show && e->type() != QEvent::Hide)
        return false;
    auto* janela = qobject_cast<QWidget*>(objeto);
    if (!janela || !tomaTeclado(janela))
        return false;
    m_abertas.removeAll(janela);
    m_abertas.removeAll(nullptr);
    if (e->type() == QEvent::Show) {
        m_abertas.append(janela);
        // depois de o Qt terminar de mostrá-la (mapeada no X, a ativação vale)
        QTimer::singleShot(0, janela, [janela] {
            if (janela->isVisible()) {
                janela->raise();
                janela->activateWindow();
            }
        });
    } else {
        QTimer::singleShot(0, this, [this] { ativaAUltima(); });
    }
    return false;
}

void FocoDasJanelas::ativaAUltima()
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    for (auto it = m_abertas.crbegin(); it != m_abertas.crend(); ++it) {
        if (QWidget* w = *it; w && w->isVisible()) {
            w->raise();
            w->activateWindow();
            return;
        }
    }
}
