/*
 * Tests FormatDateTime on a fixed moment. mm means month unless it follows hh, nn is minutes, mmmm
 * gives the Portuguese month name, quoted text is literal, and pattern letters are matched without
 * regard to case.
 */
#include "FormatDateTime.h"

#include <gtest/gtest.h>

TEST(FormatDateTime, PadroesDoPrograma)
{
    const QDateTime m(QDate(2026, 3, 7), QTime(9, 5, 4));
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", m), "07/03/2026");
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy", m), "07.03.2026");
    EXPECT_EQ(FormatDateTime("ddmmyy", m), "070326");
    EXPECT_EQ(FormatDateTime("hh:mm", m), "09:05"); // mm depois de hh é minuto
    EXPECT_EQ(FormatDateTime("hh:nn:ss", m), "09:05:04");
    EXPECT_EQ(FormatDateTime("d/m/yy", m), "7/3/26");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:mm", m), "07/03/2026 09:05");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", m), "2026-03-07");
    EXPECT_EQ(FormatDateTime("dd 'de' mmmm", m), "07 de março");
    EXPECT_EQ(FormatDateTime("DD/MM/YYYY", m), "07/03/2026");
}

TEST(FormatDateTime, SoData)
{
    // A QDate on its own is also accepted.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", QDate(1999, 12, 31)), "31/12/1999");
}
