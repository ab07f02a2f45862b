/*
 * Tests the two ReadingDecoder functions: decodeHex, which reads hex text of up to 32 bits as a
 * signed qint32 or gives nothing, and valueText, which writes a value with at most four
 * significant digits and a given decimal separator.
 */
#include "acquisition/ReadingDecoder.h"

#include <gtest/gtest.h>

using ReadingDecoder::decodeHex;
using ReadingDecoder::valueText;

TEST(DecodeHex, ReadsUpToThirtyTwoBitsAsASignedValue) {
    // Leading zeros past eight digits are accepted, but a ninth significant digit, an empty text,
    // a sign or a space gives nothing. "80000000" and above wrap to negative values.
    const std::pair<const char*, std::optional<qint32>> cases[] = {
        {"0834", 2100},           {"0000", 0},
        {"ABCD", 43981},          {"0abc", 2748},
        {"aBcD", 43981},          {"00000000001", 1},
        {"7FFFFFFF", 2147483647}, {"80000000", INT32_MIN},
        {"FFFFFFFF", -1},         {"100000000", std::nullopt},
        {"", std::nullopt},       {"12G4", std::nullopt},
        {"-1", std::nullopt},     {" 12", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(decodeHex(text), expected) << text;
}

TEST(ValueText, KeepsAtMostFourSignificantDigits) {
    // Five or more digits switch to E notation, rounded to four significant digits with trailing
    // zeros dropped: 43985 becomes 4.3985E4, which rounds to "4.399E4"; 99995 rounds up to "1E5".
    const std::pair<qint32, const char*> cases[] = {
        {0, "0"},           {2100, "2100"},     {9999, "9999"},       {10000, "1E4"},
        {43981, "4.398E4"}, {43985, "4.399E4"}, {65535, "6.554E4"},   {99995, "1E5"},
        {12000, "1.2E4"},   {-1, "-1"},         {-43981, "-4.398E4"}, {INT32_MIN, "-2.147E9"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(valueText(value, '.'), QString(text)) << value;
}

TEST(ValueText, UsesTheGivenDecimalSeparator) {
    EXPECT_EQ(valueText(43981, ','), "4,398E4");
    EXPECT_EQ(valueText(2100, ','), "2100");
}
