#include "FocoDasJanelas.h"

#include "ArquivoDeLog.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTimer>
#include <QWidget>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define PDV_COM_XCB 1
#endif

FocoDasJanelas::FocoDasJanelas(QObject* pai) : QObject(pai)
{
    // Enquanto há teclas guardadas, a entrega tenta de novo até a tela de venda poder recebê-las.
    m_entrega.setInterval(20);
    connect(&m_entrega, &QTimer::timeout, this, [this] { entregaGuardadas(); });
    if (auto* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
}

FocoDasJanelas::~FocoDasJanelas()
{
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool FocoDasJanelas::tomaTeclado(const QWidget* janela)
{
    if (!janela->isWindow() || janela->testAttribute(Qt::WA_ShowWithoutActivating))
        return false;
    const Qt::WindowType tipo = janela->windowType();
    return tipo != Qt::Popup && tipo != Qt::ToolTip && tipo != Qt::SplashScreen;
}

bool FocoDasJanelas::nativeEventFilter(const QByteArray& tipo, void* mensagem, qintptr*)
{
#ifdef PDV_COM_XCB
    // A tecla que o X entregou a uma janela que já não existe (o fechamento terminou e a tela
    // dele foi destruída antes de o programa ler as teclas que ela recebeu) seria descartada: ela
    // segue como se tivesse ido à tela de venda.
    if (tipo != "xcb_generic_event_t" || !m_venda)
        return false;
    auto* evento = static_cast<xcb_generic_event_t*>(mensagem);
    const uint8_t tipoX = evento->response_type & 0x7f;
    if (tipoX != XCB_KEY_PRESS && tipoX != XCB_KEY_RELEASE)
        return false;
    auto* tecla = reinterpret_cast<xcb_key_press_event_t*>(evento);
    if (QWidget::find(tecla->event))
        return false;
    tecla->event = static_cast<xcb_window_t>(m_venda->winId());
    tecla->child = XCB_NONE;
#else
    Q_UNUSED(tipo);
    Q_UNUSED(mensagem);
#endif
    return false;
}

bool FocoDasJanelas::eventFilter(QObject* objeto, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (auto* alvo = qobject_cast<QWidget*>(objeto); alvo && e != m_entregando)
            return desviaTecla(alvo, static_cast<QKeyEvent*>(e));
        return false;
    case QEvent::Show:
    case QEvent::Hide:
        if (auto* janela = qobject_cast<QWidget*>(objeto); janela && tomaTeclado(janela))
            mostrouOuEscondeu(janela, e->type() == QEvent::Show);
        return false;
    default:
        return false;
    }
}

void FocoDasJanelas::mostrouOuEscondeu(QWidget* janela, bool mostrou)
{
    m_abertas.removeAll(janela);
    m_abertas.removeAll(nullptr);
    if (mostrou) {
        if (janela->objectName() == u"frmPrincipal")
            m_venda = janela;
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
}

bool FocoDasJanelas::desviaTecla(QWidget* alvo, QKeyEvent* k)
{
    QWidget* janela = alvo->window();
    if (k->type() == QEvent::KeyRelease) {
        if (k->isAutoRepeat())
            return false;
        const auto descida = m_descidas.find(k->key());
        if (descida == m_descidas.end())
            return false; // desceu antes de o filtro ver (ou já foi conferida nesta janela)
        const QPointer<QWidget> onde = descida.value();
        m_descidas.erase(descida);
        return onde != janela;
    }
    const bool janelaFechada = !janela->isVisible();
    const bool atrasDaFila = janela == m_venda && !m_guardadas.empty();
    if (!janelaFechada && !atrasDaFila) {
        if (!k->isAutoRepeat())
            m_descidas.insert(k->key(), janela);
        return false;
    }
    // digitada para uma janela que fechou, ou para a venda com outras ainda na frente: espera
    m_guardadas.push_back({k->key(), k->modifiers(), k->text()});
    m_descidas.insert(k->key(), nullptr);
    m_entrega.start();
    return true;
}

QWidget* FocoDasJanelas::campoPronto() const
{
    if (!m_venda || !m_venda->isVisible() || !m_venda->isEnabled() ||
        QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return nullptr;
    // a janela de espera na frente: o programa ainda está no meio do que a mostrou
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->testAttribute(Qt::WA_ShowWithoutActivating))
            return nullptr;
    auto* campo = m_venda->findChild<QWidget*>(QStringLiteral("meCodigo"));
    return campo && campo->isEnabled() ? campo : nullptr;
}

void FocoDasJanelas::entregaGuardadas()
{
    int entregues = 0;
    QStringList descartadas;
    while (!m_guardadas.empty()) {
        QWidget* campo = campoPronto();
        if (!campo)
            break; // o temporizador tenta de novo
        const TeclaGuardada t = m_guardadas.front();
        m_guardadas.pop_front();
        // o que o leitor digita (o código e o Enter); uma tecla de função ou Esc digitada para a
        // janela que fechou não vira uma ação na tela de venda
        const bool doCodigo = t.tecla == Qt::Key_Return || t.tecla == Qt::Key_Enter ||
                              t.tecla == Qt::Key_Backspace ||
                              (!t.texto.isEmpty() && t.texto.at(0).isPrint());
        if (!doCodigo) {
            descartadas << QKeySequence(t.tecla).toString();
            continue;
        }
        QKeyEvent desce(QEvent::KeyPress, t.tecla, t.modificadores, t.texto);
        QKeyEvent sobe(QEvent::KeyRelease, t.tecla, t.modificadores, t.texto);
        ++entregues;
        for (QKeyEvent* evento : {&desce, &sobe}) {
            m_entregando = evento;
            QCoreApplication::sendEvent(campo, evento);
            m_entregando = nullptr;
        }
    }
    if (m_guardadas.empty())
        m_entrega.stop();
    if (entregues > 0)
        qCInfo(lcCaixa).noquote()
            << QStringLiteral("%1 teclas digitadas durante a espera entregues à tela de venda")
                   .arg(entregues);
    if (!descartadas.isEmpty())
        qCInfo(lcCaixa).noquote()
            << QStringLiteral("teclas digitadas para uma janela que fechou, sem efeito na tela de "
                              "venda: %1")
                   .arg(descartadas.join(u' '));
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
