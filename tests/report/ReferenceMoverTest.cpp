#include "report/ReferenceMover.h"

#include <gtest/gtest.h>

namespace {

// Sheet "Data": row 3 repeated for 5 records (4 rows more), rows 10-11 for 3 records (4 more).
ReferenceMover dataSheetMover() {
    ReferenceMover mover;
    mover.setLayout("Data", RowLayout({{10, 11, 3}, {3, 3, 5}}));
    return mover;
}

struct Case {
    const char* text;
    const char* expected;
};

} // namespace

TEST(ReferenceMover, MovesCellFormulasOfTheFilledSheet) {
    const Case cases[] = {
        {"SUM(B3:B3)", "SUM(B3:B7)"},     // a range over the block grows with it
        {"B4*2", "B8*2"},                 // rows below move
        {"B2+B3", "B2+B3"},               // rows above stay; one cell of the block is its first record
        {"$B$12", "$B$20"},               // below both blocks
        {"SUM(B10:C11)", "SUM(B14:C19)"}, // the second block, moved by the first
        {"LOG10(B4)", "LOG10(B8)"},       // a function name that looks like a cell
        {R"("B4 ""x"" "&B4)", R"("B4 ""x"" "&B8)"}, // string literals kept
        {"'Data'!B4+data!B4", "'Data'!B8+data!B8"}, // sheet names quoted and in any case
        {"Notes!B4+'Other Sheet'!B4", "Notes!B4+'Other Sheet'!B4"},
        {"SUM(3:3)+SUM(A:A)", "SUM(3:7)+SUM(A:A)"},
        {"XFE4+Rate4x+TRUE", "XFE4+Rate4x+TRUE"}, // names that are no cells
        {"Table1[Col4]+B4", "Table1[Col4]+B8"},
    };
    ReferenceMover mover = dataSheetMover();
    for (const auto& c : cases)
        EXPECT_EQ(mover.inCell(c.text, "Data"), c.expected) << c.text;
    EXPECT_EQ(mover.inCell("B4", "Notes"), "B4") << "unqualified references belong to the formula's sheet";
}

TEST(ReferenceMover, GrowsNamesAndSeriesOverTheFilledRows) {
    const Case cases[] = {
        {"Data!$B$3", "Data!$B$3:$B$7"},
        {"'Data'!$A$3:$A$3", "'Data'!$A$3:$A$7"},
        {"(Data!$B$3,Data!$B$4)", "(Data!$B$3:$B$7,Data!$B$8)"},
        {"Data!$A$2:$F$3", "Data!$A$2:$F$7"},
        {"Data!$A$1", "Data!$A$1"},
    };
    ReferenceMover mover = dataSheetMover();
    for (const auto& c : cases)
        EXPECT_EQ(mover.asRange(c.text, ""), c.expected) << c.text;
}

// Print titles and other whole columns span the sheet: filled rows cannot push their end past it.
TEST(ReferenceMover, WholeColumnsStayWhole) {
    const Case cases[] = {
        {"Data!$A$1:$A$65536", "Data!$A$1:$A$65536"},
        {"(Data!$A$2:$Q$2,Data!$A$1:$A$65536)", "(Data!$A$2:$Q$2,Data!$A$1:$A$65536)"},
        {"Data!$A$1:$A$65535", "Data!$A$1:$A$65543"},
        {"Data!$A:$A,Data!$2:$2", "Data!$A:$A,Data!$2:$2"},
    };
    ReferenceMover mover = dataSheetMover();
    mover.setSheetRows(65536);
    for (const auto& c : cases)
        EXPECT_EQ(mover.asRange(c.text, ""), c.expected) << c.text;
}

TEST(ReferenceMover, CopiesOfABlockFollowFillingDown) {
    const Case cases[] = {
        {"B3*2", "B5*2"},   {"B$3", "B$3"},           {"SUM(B$3:B3)", "SUM(B$3:B5)"},
        {"B3-B2", "B5-B4"}, {"Notes!B3", "Notes!B3"},
    };
    ReferenceMover mover = dataSheetMover();
    const RowBlock& block = *mover.layout("Data")->blockAt(3);
    for (const auto& c : cases)
        EXPECT_EQ(mover.inCopy(c.text, "Data", block, 2), c.expected) << c.text;
}
