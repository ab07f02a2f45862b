#include "formats/biff/BiffRecordTypes.h"
#include "formats/biff/BiffSharedStrings.h"
#include "report/xls/BiffRecords.h"
#include "report/xls/XlsFormula.h"
#include "report/xls/XlsStrings.h"
#include "util/KandeloError.h"

#include <gtest/gtest.h>

// The pieces of the .xls engine that work on bytes: formula tokens and the shared string table.
namespace {

using Bytes = std::vector<uint8_t>;

// Cell references as BIFF8 tokens; rows and columns 0-based, relative unless `absolute`.
void push16(Bytes& out, unsigned value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
unsigned columnWord(unsigned column, bool absolute) {
    return column | (absolute ? 0 : 0xC000);
}
Bytes ref(unsigned row, unsigned column, bool absolute = false) {
    Bytes out{0x24};
    push16(out, row);
    push16(out, columnWord(column, absolute));
    return out;
}
Bytes area(unsigned firstRow, unsigned lastRow, unsigned column, bool absolute = false) {
    Bytes out{0x25};
    push16(out, firstRow);
    push16(out, lastRow);
    push16(out, columnWord(column, absolute));
    push16(out, columnWord(column, absolute));
    return out;
}
Bytes ref3d(unsigned xti, unsigned row, unsigned column) {
    Bytes plain = ref(row, column, true);
    Bytes out{0x3A};
    push16(out, xti);
    out.insert(out.end(), plain.begin() + 1, plain.end());
    return out;
}
Bytes area3d(unsigned xti, unsigned firstRow, unsigned lastRow, unsigned column) {
    Bytes plain = area(firstRow, lastRow, column, true);
    Bytes out{0x3B};
    push16(out, xti);
    out.insert(out.end(), plain.begin() + 1, plain.end());
    return out;
}
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}
const Bytes attrIf{0x19, 0x02, 0x05, 0x00};
const Bytes add{0x03};

// The sheet Data repeats its template row 3 (0-based 2) for five records.
ReferenceMover dataMover() {
    ReferenceMover mover;
    mover.setLayout("Data", RowLayout({RowBlock{3, 3, 5}}));
    return mover;
}

Bytes move(const Bytes& tokens, const ReferenceMover::Use& use, const std::string& own = "Data") {
    xls::SheetOfXti sheets = [](uint16_t xti) { return xti == 0 ? std::string("Data") : std::string(); };
    return xls::moveReferences(tokens, dataMover(), own, sheets, use, QStringLiteral("test"));
}

} // namespace

TEST(XlsFormula, MovesReferencesAsTheirUseSays) {
    const ReferenceMover::Use inCell{false, nullptr, 0}, asRange{true, nullptr, 0};
    const RowBlock block{3, 3, 5};
    struct Case {
        const char* what;
        Bytes tokens;
        ReferenceMover::Use use;
        std::string own;
        Bytes expected;
    };
    const Case cases[] = {
        {"a cell below the block moves down", ref(3, 1), inCell, "Data", ref(7, 1)},
        {"a cell above stays", ref(1, 1), inCell, "Data", ref(1, 1)},
        {"a range over the block grows", join({area(2, 2, 1), add, ref(0, 0)}), inCell, "Data",
         join({area(2, 6, 1), add, ref(0, 0)})},
        {"a single cell in a cell formula does not grow", ref(2, 1), inCell, "Data", ref(2, 1)},
        {"a single cell used as a range grows into an area", ref(2, 1, true), asRange, "Data",
         area(2, 6, 1, true)},
        {"a 3-D cell on the block's sheet grows from another sheet", ref3d(0, 2, 1), asRange, "Other",
         area3d(0, 2, 6, 1)},
        {"another workbook's cell stays", ref3d(1, 2, 1), asRange, "Data", ref3d(1, 2, 1)},
        {"a sheet without blocks keeps its own references", ref(3, 1), inCell, "Other", ref(3, 1)},
        {"a copy's relative row follows the copy", ref(2, 1), {false, &block, 3}, "Data", ref(5, 1)},
        {"a copy's absolute row stays", ref(2, 1, true), {false, &block, 3}, "Data", ref(2, 1, true)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(move(c.tokens, c.use, c.own), c.expected) << c.what;
}

TEST(XlsFormula, RefusesWhatItCannotRewrite) {
    // A single cell cannot grow inside a formula whose jumps count bytes.
    EXPECT_THROW(move(join({ref(2, 1), attrIf, ref(0, 0)}), {true, nullptr, 0}), KandeloError);
    EXPECT_NO_THROW(move(join({ref(2, 1), attrIf, ref(0, 0)}), {false, nullptr, 0}));
    try {
        move(Bytes{0x18, 0x01, 0x00}, {false, nullptr, 0});
        ADD_FAILURE() << "no error";
    } catch (const KandeloError& error) {
        EXPECT_STREQ(error.what(), "The template has a formula this version cannot read (test, token 0x18)");
    }
    EXPECT_THROW(move(Bytes{0x24, 0x02}, {false, nullptr, 0}), KandeloError) << "a token cut short";
}

// A shared formula's relative references, as the cell at row 9, column 2 (0-based) sees them:
// one row up and one column left, and an absolute row that stays.
TEST(XlsFormula, SpellsOutASharedFormulaForItsCell) {
    Bytes shared{0x4C};
    push16(shared, 0xFFFF);        // row offset -1
    push16(shared, 0xC000 | 0xFF); // column offset -1
    shared.push_back(0x2D);        // ptgAreaN, rows 0..4 absolute, columns relative +0
    push16(shared, 0);
    push16(shared, 4);
    push16(shared, 0x4000);
    push16(shared, 0x4000);
    Bytes expected{0x44};
    push16(expected, 8);
    push16(expected, 0xC000 | 1);
    expected.push_back(0x25);
    push16(expected, 0);
    push16(expected, 4);
    push16(expected, 0x4000 | 2);
    push16(expected, 0x4000 | 2);
    EXPECT_EQ(xls::sharedFormulaAt(shared, 9, 2), expected);
}

TEST(XlsFormula, CountsTheCellsOfAChartSeries) {
    EXPECT_EQ(xls::cellsCovered(area3d(0, 2, 251, 1)), 250);
    EXPECT_EQ(xls::cellsCovered(ref3d(0, 2, 1)), 1);
}

// Strings written with their formatting runs and phonetic blocks across CONTINUE records read
// back whole, in their places: a string's header never splits, its characters continue behind a
// fresh option byte, its runs four bytes at a time.
TEST(XlsStrings, FormattedStringsSurviveTheirSplitsAcrossRecords) {
    biff::SharedStrings strings;
    std::vector<xls::SstString> expected;
    for (int i = 0; i < 400; ++i) {
        xls::SstString string;
        string.text =
            QString(i % 3 == 0 ? QStringLiteral("Lampe Nr. %1 – geprüft ") : QStringLiteral("Lamp %1 "))
                .arg(i)
                .repeated(1 + i % 7);
        if (i % 2 == 0)
            for (int run = 0; run < 1 + i % 5; ++run)
                string.formatting.runs.insert(string.formatting.runs.end(),
                                              {uint8_t(run), 0, uint8_t(i % 9), 0});
        if (i % 5 == 0)
            string.formatting.phonetic.assign(10 + i % 13, uint8_t(i));
        strings.append(string.text, string.formatting);
        expected.push_back(string);
    }
    biff::RecordBuffer out;
    strings.write(out);
    std::vector<xls::Record> records = xls::parseRecords(
        QByteArray(reinterpret_cast<const char*>(out.bytes().data()), qsizetype(out.bytes().size())));
    ASSERT_GT(records.size(), 3u) << "the table spans CONTINUE records";
    EXPECT_EQ(records.front().type, biff::record::Sst);
    EXPECT_EQ(records.back().type, biff::record::ExtSst);
    std::vector<xls::SstString> read = xls::readSharedStrings(records, 0);
    ASSERT_EQ(read.size(), expected.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].text, expected[i].text) << i;
        EXPECT_EQ(read[i].formatting.runs, expected[i].formatting.runs) << i;
        EXPECT_EQ(read[i].formatting.phonetic, expected[i].formatting.phonetic) << i;
    }
}

// Counts in a hostile table are believed only as far as its bytes go: the error names the record
// instead of the program trying to make room for what the count claims.
TEST(XlsStrings, CountsBeyondTheTablesBytesAreRefused) {
    const auto sst = [](uint32_t unique, Bytes strings) {
        Bytes data;
        for (uint32_t value : {unique, unique}) {
            push16(data, value & 0xFFFF);
            push16(data, value >> 16);
        }
        data.insert(data.end(), strings.begin(), strings.end());
        return std::vector<xls::Record>{{biff::record::Sst, data, 0}};
    };
    const Bytes twoStrings{2, 0, 0, 'H', 'g', 1, 0, 0, 'A'};
    ASSERT_EQ(xls::readSharedStrings(sst(2, twoStrings), 0).size(), 2u);
    // A string with a phonetic block of 0xFFFFFFFF bytes.
    const Bytes hugePhonetic{1, 0, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 'A'};
    for (const auto& records : {sst(0xFFFFFFFF, twoStrings), sst(4, twoStrings), sst(1, hugePhonetic)}) {
        try {
            xls::readSharedStrings(records, 0);
            ADD_FAILURE() << "the table was read";
        } catch (const KandeloError& error) {
            EXPECT_TRUE(QString(error.what()).contains("SST record")) << error.what();
        }
    }
}
