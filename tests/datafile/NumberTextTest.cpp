#include "datafile/NumberText.h"

#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

TEST(NumberText, ValueTextHasAtMostFourSignificantDigits) {
    const struct {
        qint32 value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {2100, "2100"},
        {9999, "9999"},
        {10000, "1E4"},
        {43981, "4.398E4"},
        {65535, "6.554E4"},
        {10005, "1.001E4"},
        {99995, "1E5"},
        {99994, "9.999E4"},
        {123456, "1.235E5"},
        {2147483647, "2.147E9"},
        {-5, "-5"},
        {-43981, "-4.398E4"},
        {-2147483647 - 1, "-2.147E9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberText::valueText(c.value), c.text) << c.value;
    EXPECT_EQ(NumberText::valueText(43981, QLatin1Char(',')), "4,398E4");
}

TEST(NumberText, EngineTextsUseAPointWhateverTheLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(NumberText::fixedTwoDecimals(43509.6458), "43509.65");
    EXPECT_EQ(NumberText::fixedTwoDecimals(43509.0), "43509.00");
    EXPECT_EQ(NumberText::valueText(43981), "4.398E4");
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(saved);
}
