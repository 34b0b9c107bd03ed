#pragma once

#include <QDateTime>
#include <QString>

// Padrões de data e hora do programa original ("dd/mm/yyyy", "dd.mm.yyyy", "ddmmyy", "hh:mm",
// "hh:nn:ss"...): d/dd dia, m/mm mês (minutos logo depois de h/hh), mmm/mmmm nome do mês,
// yy/yyyy ano, h/hh hora, n/nn minuto, s/ss segundo, zzz milissegundos, "/" e ":" como
// separadores brasileiros, texto entre aspas literal. Letras são aceitas em maiúsculas também.
QString FormatDateTime(const QString& padrao, const QDateTime& momento);
QString FormatDateTime(const QString& padrao, const QDate& data);
