#pragma once

// O momento em que todo teste acontece. O relógio do programa, o dia em volta do qual o banco
// modelo é montado (promoções, regras vencidas, a operação aberta do dia) e o relógio da
// impressora emulada saem todos daqui, de modo que a suíte passa em qualquer dia do calendário
// (o .ci/run a roda também com o relógio do sistema mais de um ano à frente).
#include <QDateTime>

namespace teste
{

inline QDateTime Agora()
{
    return QDateTime(QDate(2026, 12, 12), QTime(10, 0));
}

inline QDate Hoje()
{
    return Agora().date();
}

} // namespace teste
