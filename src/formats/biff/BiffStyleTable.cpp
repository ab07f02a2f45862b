#include "formats/biff/BiffStyleTable.h"

#include "formats/biff/BiffRecordTypes.h"

#include <array>

namespace biff {

namespace {

void writeFont(RecordBuffer& out, uint16_t weight) {
    out.begin(record::Font);
    out.u16(200);    // height in twips: 10 points
    out.u16(0);      // no italic, strike-out, outline or shadow
    out.u16(0x7FFF); // automatic colour
    out.u16(weight);
    out.u16(0); // no super- or subscript
    out.u8(0);  // no underline
    out.u8(2);  // family: swiss
    out.u8(0);  // character set: ANSI
    out.u8(0);
    out.unicodeString(QStringLiteral("Arial"), true);
    out.end();
}

void writeFormat(RecordBuffer& out, uint16_t index, const QString& code) {
    out.begin(record::Format);
    out.u16(index);
    out.unicodeString(code, false);
    out.end();
}

// flags: bit 0 locked, bit 2 style XF, bits 4-15 parent (0xFFF for a style XF).
// unused: the attribute groups a style XF leaves to the cell (bits 2-7 of byte 9).
void writeXf(RecordBuffer& out, uint16_t font, uint16_t format, uint16_t flags, uint8_t unused) {
    out.begin(record::Xf);
    out.u16(font);
    out.u16(format);
    out.u16(flags);
    out.u8(0x20); // aligned to the bottom, general horizontal alignment
    out.u8(0);    // no rotation
    out.u8(0);    // no indent, no shrink, reading order by context
    out.u8(unused);
    out.u32(0);      // no borders
    out.u32(0);      // no border colours or diagonals
    out.u16(0x20C0); // pattern colours: system foreground and background
    out.end();
}

void writeBuiltInStyle(RecordBuffer& out, uint16_t xf, uint8_t builtIn) {
    out.begin(record::Style);
    out.u16(0x8000 | xf);
    out.u8(builtIn);
    out.u8(0xFF); // no outline level
    out.end();
}

} // namespace

void writeDefaultStyleTable(RecordBuffer& out) {
    // Font index 4 does not exist in BIFF: four fonts fill indices 0 to 3.
    for (int i = 0; i < 4; ++i)
        writeFont(out, 400);

    writeFormat(out, 5, QStringLiteral("\"$\"#,##0_);\\(\"$\"#,##0\\)"));
    writeFormat(out, 6, QStringLiteral("\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)"));
    writeFormat(out, 7, QStringLiteral("\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)"));
    writeFormat(out, 8, QStringLiteral("\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)"));
    writeFormat(out, 42, QStringLiteral("_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)"));
    writeFormat(out, 41, QStringLiteral("_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"));
    writeFormat(out, 44,
                QStringLiteral("_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)"));
    writeFormat(out, 43, QStringLiteral("_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"));

    constexpr uint16_t styleFlags = 0xFFF5;
    writeXf(out, 0, 0, styleFlags, 0x00); // 0: Normal
    const std::array<uint16_t, 14> outlineFonts{1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (uint16_t font : outlineFonts) // 1-14: row and column outline levels
        writeXf(out, font, 0, styleFlags, 0xF4);
    writeXf(out, 0, 0, 0x0001, 0x00); // 15: default cell, locked, parent Normal
    const std::array<uint16_t, 5> styleFormats{43, 41, 44, 42, 9};
    for (uint16_t format : styleFormats) // 16-20: Comma, Comma [0], Currency, Currency [0], Percent
        writeXf(out, 1, format, styleFlags, 0xF8);

    writeBuiltInStyle(out, 0, 0);  // Normal
    writeBuiltInStyle(out, 16, 3); // Comma
    writeBuiltInStyle(out, 17, 6); // Comma [0]
    writeBuiltInStyle(out, 18, 4); // Currency
    writeBuiltInStyle(out, 19, 7); // Currency [0]
    writeBuiltInStyle(out, 20, 5); // Percent
}

} // namespace biff
