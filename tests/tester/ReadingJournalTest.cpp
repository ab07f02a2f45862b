#include "session/ReadingJournal.h"
#include "session/JournalFile.h"
#include "util/KandeloError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

SignalRow row(double time, const QString& first = "1234") {
    return {time, {first, "0", "-12", "4.398E4", "9999"}};
}

QByteArray journalOf(const std::vector<SignalRow>& rows) {
    QByteArray text(ReadingJournal::kHeader);
    for (const SignalRow& each : rows)
        text += ReadingJournal::line(each);
    return text;
}

} // namespace

TEST(ReadingJournal, readsBackWhatItWroteExactly) {
    const std::vector<SignalRow> rows = {row(46000.123456789012), row(46000.5 + 1e-9, "1E4"), row(1.0 / 3)};
    const QByteArray text = journalOf(rows);
    const ReadingJournal::Parsed parsed = ReadingJournal::parse(text);
    EXPECT_TRUE(parsed.hasHeader);
    EXPECT_EQ(parsed.rows, rows);
    EXPECT_EQ(parsed.validLength, text.size());
}

// Whatever a crash or a damaged disk leaves after the last whole line is not taken for a reading.
TEST(ReadingJournal, stopsAtTheFirstLineThatIsNotWhole) {
    const QByteArray good = journalOf({row(1), row(2)});
    const QByteArray tails[] = {"3 1 2 3",       "3 1 2 3 4 5",     "3 1 2 3 4 5 6\n", "x 1 2 3 4 5\n",
                                "3 1 2 3 4 A\n", "\n3 1 2 3 4 5\n", "nan 1 2 3 4 5\n"};
    for (const QByteArray& tail : tails) {
        SCOPED_TRACE(tail.toStdString());
        const ReadingJournal::Parsed parsed =
            ReadingJournal::parse(good + tail + ReadingJournal::line(row(4)));
        EXPECT_EQ(parsed.rows.size(), 2u);
        EXPECT_EQ(parsed.validLength, good.size());
    }
    EXPECT_FALSE(ReadingJournal::parse("1 2 3 4 5 6\n").hasHeader);
}

TEST(ReadingJournal, findsTheReadingsAlreadyInTheFile) {
    // Two readings in the same millisecond, told apart by their values; the file gives values back
    // in its own notation.
    const std::vector<SignalRow> rows = {row(1), row(2), row(2, "77"), row(2, "77")};
    const SignalRow stored = {1, {"1234", "0", "-12", "43980", "9999"}};
    struct Case {
        std::vector<SignalRow> fileRows;
        std::size_t expected;
    } cases[] = {
        {{}, 0},
        {{row(5), row(4)}, 0},
        {{row(2), stored}, 2},
        {{row(2, "77"), row(2), row(1), row(7)}, 3},
        {{row(2, "77"), row(2, "77"), row(2), row(1)}, 4},
        {{row(2), row(3)}, 0},
        {{row(1, "1235")}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadingJournal::committedPrefix(rows, c.fileRows), c.expected);
}

TEST(JournalFile, keepsReadingsAcrossReopeningAndEmptiesOnceAllAreWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("run.journal");
    {
        JournalFile journal(path);
        for (int time = 1; time <= 5; ++time)
            journal.append(row(time));
        journal.markWritten(2);
        EXPECT_EQ(journal.oldest(10), (std::vector<SignalRow>{row(3), row(4), row(5)}));
    }
    // A crash in the middle of a line leaves part of it behind.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("6 1 2");
    }
    JournalFile journal(path);
    // Readings marked written stay in the file until it is emptied; the data file tells them apart.
    EXPECT_EQ(journal.waiting(), 5);
    journal.append(row(7));
    EXPECT_EQ(journal.oldest(10).back(), row(7));
    EXPECT_EQ(journal.oldest(2), (std::vector<SignalRow>{row(1), row(2)}));
    journal.markWritten(6);
    EXPECT_EQ(journal.waiting(), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(ReadingJournal::kHeader));
}

TEST(JournalFile, leavesAForeignFileAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.journal");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("precious notes\n");
    file.close();
    EXPECT_ANY_THROW(JournalFile journal(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "precious notes\n");
}

// A journal found after a crash must say where its readings belong, whatever characters the
// name holds; journals written before they named their file are still read.
TEST(JournalFile, namesItsDataFileAcrossRestartsAndEmptying) {
    QTemporaryDir dir;
    const QString names[] = {"127.0.0.1/3050:/srv/a run%20 x\n.fdb", "/home/lab/Data/run.fdb"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath("named.journal");
        {
            JournalFile journal(path, name);
            journal.append(row(1));
            journal.append(row(2));
        }
        const auto found = JournalFile::summary(path);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->dataFile, name);
        EXPECT_EQ(found->readings, 2);
        JournalFile reopened(path);
        EXPECT_EQ(reopened.dataFile(), name);
        EXPECT_EQ(reopened.oldest(5), (std::vector<SignalRow>{row(1), row(2)}));
        reopened.markWritten(2);
        EXPECT_EQ(JournalFile::summary(path)->dataFile, name);
        QFile::remove(path);
    }
    const QString old = dir.filePath("old.journal");
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(journalOf({row(1)}));
    file.close();
    EXPECT_EQ(JournalFile::summary(old)->dataFile, QString());
    EXPECT_EQ(JournalFile::summary(old)->readings, 1);
    EXPECT_EQ(JournalFile(old).oldest(5), std::vector<SignalRow>{row(1)});
    EXPECT_FALSE(JournalFile::summary(dir.filePath("missing.journal")).has_value());
}

// A second recorder over a journal in use would write its readings twice.
TEST(JournalFile, isOpenOnceAtATime) {
    QTemporaryDir dir;
    const QString path = dir.filePath("busy.journal");
    {
        JournalFile journal(path, "lab:/srv/run.fdb");
        EXPECT_TRUE(JournalFile::inUse(path));
        EXPECT_THROW(JournalFile second(path), KandeloError);
    }
    EXPECT_FALSE(JournalFile::inUse(path));
    EXPECT_NO_THROW(JournalFile again(path));
}
