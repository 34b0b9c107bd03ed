/*
 * Polls every 10 ms for the active modal window and applies each queued action, in order, to one
 * new modal window. The deadline counts from the last scheduled action, and the destructor fails
 * the test if any actions remain.
 */
#include "DriverModal.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

DriverModal::DriverModal(int prazoMs) : m_prazoMs(prazoMs)
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { verifica(); });
    m_relogio.start();
    m_timer.start();
}

DriverModal::~DriverModal()
{
    m_timer.stop();
    EXPECT_EQ(m_acoes.size(), 0u) << "janelas modais esperadas que não apareceram";
}

void DriverModal::depois(Acao acao)
{
    m_acoes.push_back(std::move(acao));
    // The deadline restarts here, so each scheduled action gets the full prazoMs.
    m_relogio.restart();
}

void DriverModal::verifica()
{
    QWidget* janela = QApplication::activeModalWidget();
    if (m_relogio.elapsed() > m_prazoMs) {
        if (janela) {
            ADD_FAILURE() << "prazo esgotado com a janela modal "
                          << janela->objectName().toStdString() << " aberta";
            if (auto* d = qobject_cast<QDialog*>(janela))
                d->done(QDialog::Rejected);
            else
                janela->close();
        }
        return;
    }
    // Cada janela recebe uma ação só; uma janela nova (mesmo no mesmo endereço) é outra vez.
    if (!janela || m_acoes.empty() || janela->property("driverAtendida").toBool())
        return;
    // The mark stops later ticks from giving this same window another action.
    janela->setProperty("driverAtendida", true);
    Acao acao = std::move(m_acoes.front());
    m_acoes.pop_front();
    ++m_atendidas;
    acao(janela);
}
