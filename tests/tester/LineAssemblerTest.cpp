/*
 * Checks that LineAssembler, fed one character at a time, ends a line at each carriage return and
 * hands it on only when it holds exactly 24 characters. It keeps a partial line between calls
 * until discardPending, and caps an unended line at kMaxPending. The feedAll helper drives feed
 * and collects completedLine at each LineEnded result.
 */
#include "acquisition/LineAssembler.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {
// Feeds the characters and returns what each line end delivered ("" for a dropped line).
QStringList feedAll(LineAssembler& assembler, const QString& input) {
    QStringList ends;
    for (QChar c : input) {
        // completedLine is read only when feed reports LineEnded, so a dropped line shows up as ""
        // in the returned list.
        if (assembler.feed(c) == LineAssembler::Result::LineEnded)
            ends.append(assembler.completedLine());
    }
    return ends;
}
// Five four-character fields and four commas make the 24 characters a line must have.
const QString kLine = "0834,0000,ABCD,0abc,1000";
} // namespace

TEST(LineAssembler, HandsOnOnlyLinesOfTwentyFourCharacters) {
    struct Case {
        QString input;
        QStringList ends;
    };
    // kLine.left(23) is one character short and kLine + "0" is one too long, so both are dropped;
    // the last case has no carriage return, so no line ends.
    const Case cases[] = {
        {kLine + "\r", {kLine}},
        {kLine.left(23) + "\r", {""}},
        {kLine + "0\r", {""}},
        // CR LF: the line feed starts the next line, which is then one too long.
        {kLine + "\r\n" + kLine + "\r\n", {kLine, ""}},
        {kLine + "\r\r", {kLine, ""}},
        {kLine + "\r" + kLine + "\r" + kLine + "\r", {kLine, kLine, kLine}},
        {"1,2,3,4,5,6,7,8,9,A,B,CD\r", {"1,2,3,4,5,6,7,8,9,A,B,CD"}},
        {kLine, {}},
    };
    for (const Case& c : cases) {
        LineAssembler assembler;
        EXPECT_EQ(feedAll(assembler, c.input), c.ends) << c.input.toStdString();
    }
}

TEST(LineAssembler, KeepsAPartialLineAcrossCallsUntilDiscarded) {
    LineAssembler assembler;
    feedAll(assembler, kLine.left(10));
    EXPECT_EQ(assembler.pending(), kLine.left(10));
    EXPECT_EQ(feedAll(assembler, kLine.mid(10) + "\r"), QStringList{kLine});
    feedAll(assembler, kLine.left(10));
    assembler.discardPending();
    // kLine.mid(10) holds 14 characters, so once the first ten are discarded the line is too short
    // and is dropped.
    EXPECT_EQ(feedAll(assembler, kLine.mid(10) + "\r"), QStringList{""});
}

TEST(LineAssembler, BoundsAnUnendedLineAndStillDropsIt) {
    LineAssembler assembler;
    feedAll(assembler, QString(100000, 'Z'));
    EXPECT_EQ(assembler.pending().size(), LineAssembler::kMaxPending);
    // The capped run of Z still counts as a too-long line at the first carriage return and yields
    // "", and the next line is taken whole.
    EXPECT_EQ(feedAll(assembler, "\r" + kLine + "\r"), (QStringList{"", kLine}));
}
