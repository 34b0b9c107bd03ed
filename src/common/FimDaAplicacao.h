#pragma once

#include <QCoreApplication>
#include <QTimer>

// "Encerrar a aplicação": marca o pedido, que todo passo seguinte consulta, e pede ao laço de
// eventos que termine; o efeito vem quando o controle volta ao laço.
class FimDaAplicacao
{
public:
    void pede()
    {
        m_pedido = true;
        if (QCoreApplication::instance())
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
    bool pedido() const { return m_pedido; }

private:
    bool m_pedido = false;
};
