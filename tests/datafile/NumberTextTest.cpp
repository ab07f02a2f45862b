/*
 * Fixed two-decimal number texts must keep a point and round to two places under German Qt and C
 * numeric locales.
 */
#include "datafile/NumberText.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

TEST(NumberText, EngineTextsUseAPointWhateverTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(NumberText::fixedTwoDecimals(43509.6458), "43509.65");
    EXPECT_EQ(NumberText::fixedTwoDecimals(43509.0), "43509.00");
    // Both locales go back for later tests in the same process.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(saved);
}
