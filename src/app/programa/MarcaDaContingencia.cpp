#include "MarcaDaContingencia.h"

#include "TransmissorDaFila.h"

#include <QEvent>
#include <QLabel>
#include <QWidget>

MarcaDaContingencia::MarcaDaContingencia(QWidget* janela)
    : m_janela(janela), m_marca(new QLabel(QString::fromUtf8("CONTINGÊNCIA"), janela))
{
    m_marca->setObjectName("lbContingencia");
    m_marca->setStyleSheet("color: #8a5a00; background-color: #fff4d6; border: 1px solid #d9b45a;"
                           " padding: 1px 6px; font-weight: bold;");
    m_marca->adjustSize();
    m_marca->hide();
    m_janela->installEventFilter(this);
}

MarcaDaContingencia::~MarcaDaContingencia()
{
    m_janela->removeEventFilter(this);
}

void MarcaDaContingencia::mostra(const VoltaDaFila& volta)
{
    if (volta.naFila <= 0) {
        m_marca->hide();
        return;
    }
    m_marca->setToolTip(QString::fromUtf8("%1 NFC-e emitida(s) em contingência esperando a "
                                          "transmissão (%2)")
                            .arg(volta.naFila)
                            .arg(volta.servico));
    posiciona();
    m_marca->show();
    m_marca->raise();
}

bool MarcaDaContingencia::eventFilter(QObject* objeto, QEvent* evento)
{
    if (objeto == m_janela && evento->type() == QEvent::Resize)
        posiciona();
    return false;
}

void MarcaDaContingencia::posiciona()
{
    m_marca->adjustSize();
    m_marca->move(m_janela->width() - m_marca->width() - 4, 4);
}
