#pragma once

#include "datafile/SignalRows.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The text of the local journal that keeps readings the data file has not taken yet: a header
// line naming the data file, then one line a reading (its time with enough digits to read back the same
// double, then the five value texts, separated by spaces). Appending a line never changes what is before it,
// so a file cut anywhere by a crash still reads up to its last whole line. Pure: no file work.
namespace ReadingJournal {

// The header of journals written before they named their data file; still read.
extern const char* const kHeader;

// The header of a journal for dataFile (kHeader when dataFile is empty). The name is percent
// encoded, so that any path or connection string stays on the one line.
QByteArray header(const QString& dataFile);

// The line of one reading, with its line end. Value texts come from the reading path and hold no
// space or line end.
QByteArray line(const SignalRow& row);

struct Parsed {
    bool hasHeader = false;
    // The data file named in the header; empty for a journal that names none.
    QString dataFile;
    qint64 headerLength = 0;
    std::vector<SignalRow> rows;
    // Bytes from the start through the last whole, valid line: where the next line belongs. A torn
    // or damaged line and anything after it are not kept.
    qint64 validLength = 0;
};

// Reads the lines of a journal from its start, or, with header = false, lines that follow it.
Parsed parse(const QByteArray& text, bool header = true);

// How many rows at the start of rows are in the file already, given the file's rows from the
// earliest time in rows on: rows reach the file in order, so what a commit that may or may not
// have happened left behind is a prefix. A row matches a file row of the same time and values (as
// the file stores them, to a tenth), each file row matching once, so two readings within the same
// millisecond are told apart by their values.
std::size_t committedPrefix(const std::vector<SignalRow>& rows, const std::vector<SignalRow>& fileRows);

} // namespace ReadingJournal
