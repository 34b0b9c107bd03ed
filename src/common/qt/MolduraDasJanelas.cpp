#include "MolduraDasJanelas.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#ifdef PDV_COM_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace
{

const char* const FaixaProtegida = "pdvFaixaProtegida";
const char* const AlturaTitulo = "pdvAlturaTitulo";
const char* const PosicaoCentrada = "pdvPosicaoCentrada";

QFont FonteDoTitulo()
{
    QFont f = QGuiApplication::font();
    f.setBold(true);
    return f;
}

// A borda e a barra do título que um gerenciador de janelas desenharia: um filho sem fundo por
// cima de toda a janela, que só pinta as margens que a janela reservou para ele e deixa o mouse
// passar para os controles.
class DesenhoDaMoldura : public QWidget
{
public:
    DesenhoDaMoldura(QWidget* janela, int altura) : QWidget(janela), m_altura(altura)
    {
        setObjectName(QStringLiteral("molduraDesenhada"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(janela->rect());
        janela->installEventFilter(this);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* e) override
    {
        if (objeto == parent()) {
            switch (e->type()) {
            case QEvent::Resize:
                setGeometry(parentWidget()->rect());
                raise(); // os controles criados depois ficam embaixo da moldura
                break;
            case QEvent::WindowTitleChange:
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
                update();
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(objeto, e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // a janela que tem o teclado em azul; as de trás em cinza, como faria um gerenciador
        const QColor cor =
            window()->isActiveWindow() ? QColor(0x1f, 0x4e, 0x79) : QColor(0x6b, 0x77, 0x85);
        const int b = MolduraDasJanelas::Borda;
        p.fillRect(QRect(0, 0, width(), m_altura + b), cor);
        p.fillRect(QRect(0, 0, b, height()), cor);
        p.fillRect(QRect(width() - b, 0, b, height()), cor);
        p.fillRect(QRect(0, height() - b, width(), b), cor);
        const QFont fonte = FonteDoTitulo();
        p.setFont(fonte);
        p.setPen(Qt::white);
        const QRect texto(b + 8, b, width() - 2 * b - 16, m_altura);
        p.drawText(texto, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(fonte).elidedText(window()->windowTitle().trimmed(), Qt::ElideRight,
                                                  texto.width()));
    }

private:
    int m_altura;
};

#ifdef PDV_COM_XCB
xcb_atom_t Atomo(xcb_connection_t* c, const char* nome)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, static_cast<uint16_t>(qstrlen(nome)), nome), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

// A janela que a propriedade aponta, ou nenhuma.
xcb_window_t JanelaDaPropriedade(xcb_connection_t* c, xcb_window_t janela, xcb_atom_t propriedade)
{
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, janela, propriedade, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t achada = XCB_WINDOW_NONE;
    if (r && r->type == XCB_ATOM_WINDOW && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        achada = *static_cast<xcb_window_t*>(xcb_get_property_value(r));
    free(r);
    return achada;
}
#endif

} // namespace

MolduraDasJanelas::MolduraDasJanelas(Gerenciador gerenciador, QObject* pai)
    : QObject(pai), m_gerenciador(gerenciador)
{
}

MolduraDasJanelas::Gerenciador MolduraDasJanelas::DetectaGerenciador()
{
#ifdef PDV_COM_XCB
    if (QGuiApplication::platformName() != u"xcb")
        return Gerenciador::Presente;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return Gerenciador::Presente;
    const xcb_atom_t verificacao = Atomo(c, "_NET_SUPPORTING_WM_CHECK");
    if (verificacao == XCB_ATOM_NONE)
        return Gerenciador::Ausente; // nenhum gerenciador jamais se declarou neste servidor
    const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t filha = JanelaDaPropriedade(c, raiz, verificacao);
    // um gerenciador que morreu deixa a propriedade na raiz, mas não a janela que a confirma
    if (filha == XCB_WINDOW_NONE || JanelaDaPropriedade(c, filha, verificacao) != filha)
        return Gerenciador::Ausente;
#endif
    return Gerenciador::Presente;
}

void MolduraDasJanelas::mostraPrincipal(QWidget* janela)
{
    m_principal = janela;
    if (m_gerenciador == Gerenciador::Presente) {
        janela->showMaximized();
        return;
    }
    const QScreen* tela = janela->screen() ? janela->screen() : QGuiApplication::primaryScreen();
    if (tela)
        janela->setGeometry(tela->geometry());
    janela->show();
}

void MolduraDasJanelas::ProtegeFaixa(QWidget* faixa)
{
    faixa->setProperty(FaixaProtegida, true);
}

int MolduraDasJanelas::AlturaDoTitulo(const QWidget* janela)
{
    return janela->property(AlturaTitulo).toInt();
}

QRect MolduraDasJanelas::areaDosDialogos() const
{
    if (!m_principal || !m_principal->isVisible()) {
        const QScreen* tela = QGuiApplication::primaryScreen();
        return tela ? tela->availableGeometry() : QRect();
    }
    QRect area = m_principal->geometry();
    for (const QWidget* faixa : m_principal->findChildren<QWidget*>()) {
        if (!faixa->property(FaixaProtegida).toBool() || faixa->isHidden())
            continue;
        const int topo = faixa->mapToGlobal(QPoint(0, 0)).y();
        if (topo > area.top())
            area.setBottom(std::min(area.bottom(), topo - 1));
    }
    return area;
}

bool MolduraDasJanelas::cuidaDe(const QWidget* janela) const
{
    if (!janela->isWindow() || janela == m_principal ||
        janela->windowFlags().testFlag(Qt::FramelessWindowHint))
        return false;
    const Qt::WindowType tipo = janela->windowType();
    return tipo == Qt::Dialog || tipo == Qt::Window;
}

void MolduraDasJanelas::emoldura(QWidget* janela)
{
    if (janela->property(AlturaTitulo).isValid())
        return;
    const int altura = QFontMetrics(FonteDoTitulo()).height() + 10;
    janela->setProperty(AlturaTitulo, altura);
    const QMargins m = janela->contentsMargins();
    janela->setContentsMargins(m.left() + Borda, m.top() + altura + Borda, m.right() + Borda,
                               m.bottom() + Borda);
    // A janela de tamanho livre cresce o que a moldura ocupa; a de tamanho fixo (o da tela do
    // Windows já contava a barra do título) fica como está.
    if (janela->minimumSize() != janela->maximumSize())
        janela->resize(janela->size() + QSize(2 * Borda, altura + 2 * Borda));
    new DesenhoDaMoldura(janela, altura);
}

void MolduraDasJanelas::centra(QWidget* janela)
{
    const QRect area = areaDosDialogos();
    if (area.isEmpty())
        return;
    const QSize tamanho = janela->frameGeometry().size();
    QPoint canto(area.x() + (area.width() - tamanho.width()) / 2,
                 area.y() + (area.height() - tamanho.height()) / 2);
    canto.setX(std::max(canto.x(), area.left()));
    canto.setY(std::max(canto.y(), area.top()));
    janela->move(canto);
    janela->setProperty(PosicaoCentrada, canto);
}

bool MolduraDasJanelas::eventFilter(QObject* objeto, QEvent* e)
{
    if (e->type() != QEvent::Show && e->type() != QEvent::Resize)
        return false;
    if (!objeto->isWidgetType())
        return false;
    auto* janela = static_cast<QWidget*>(objeto);
    if (!cuidaDe(janela))
        return false;
    if (e->type() == QEvent::Show) {
        if (m_gerenciador == Gerenciador::Ausente)
            emoldura(janela);
        centra(janela);
    } else if (janela->isVisible() &&
               janela->property(PosicaoCentrada).toPoint() == janela->pos()) {
        // a janela mudou de tamanho no lugar em que foi centrada (a caixa de mensagem se mede
        // ao aparecer): centrada de novo; uma que a própria tela pôs noutro lugar fica lá
        centra(janela);
    }
    return false;
}
