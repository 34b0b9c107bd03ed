#pragma once

#include <QDateTime>

// A hora do programa vem sempre daqui: a raiz de composição usa o relógio do sistema e os
// testes congelam um momento.
class Relogio
{
public:
    virtual ~Relogio() = default;
    virtual QDateTime agora() const = 0;
    QDate hoje() const { return agora().date(); }
};

class RelogioSistema : public Relogio
{
public:
    QDateTime agora() const override { return QDateTime::currentDateTime(); }
};

class RelogioFixo : public Relogio
{
public:
    explicit RelogioFixo(QDateTime momento) : m_momento(std::move(momento)) {}
    QDateTime agora() const override { return m_momento; }
    void ajusta(const QDateTime& momento) { m_momento = momento; }

private:
    QDateTime m_momento;
};
