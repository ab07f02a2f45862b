/*
 * Checks an exported workbook against what the test data says it must hold. workbookMatches starts
 * an external reader that prints one tab-separated line per sheet, then one for the active sheet,
 * then one per non-empty cell in reading order. It checks the sheet and active lines, then walks
 * forEachExpectedCell in step with the reader's cell lines and stops at the first missing or
 * different cell. An extra line after the expected cells, or a non-zero exit status from the
 * reader, also fails the match. A success reports how many cells matched.
 */
#include "WorkbookReadBack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>

namespace {

// One cell, either printed by the reader or predicted from the test data. number is meaningful
// only when isText is false, and text only when it is true.
struct Cell {
    int sheet = 0;
    long long row = 0;
    int column = 0;
    bool isText = false;
    double number = 0;
    QString text;
};

// Numbers are printed with 17 significant digits, so a mismatch in the last bits of a double shows
// in the message.
QString describe(const Cell& cell) {
    return QStringLiteral("sheet %1 row %2 column %3: %4")
        .arg(cell.sheet)
        .arg(cell.row)
        .arg(cell.column)
        .arg(cell.isText ? QStringLiteral("text \"%1\"").arg(cell.text)
                         : QStringLiteral("number %1").arg(cell.number, 0, 'g', 17));
}

// The cells an export holds, in reading order, computed from the test data alone.
void forEachExpectedCell(const ExpectedExport& e, const std::function<bool(const Cell&)>& visit) {
    const QStringList& names = e.readingNames;
    // The sheet count is readings / perSheetLimit rounded up, with one sheet even when there are
    // no readings. For example, 7 readings at limit 3 give (7+2)/3 = 3 sheets. perSheetLimit must
    // be non-zero whenever readings is.
    const int sheets = e.readings == 0 ? 1 : int((e.readings + e.perSheetLimit - 1) / e.perSheetLimit);
    for (int sheet = 0; sheet < sheets; ++sheet) {
        const long long first = (long long)sheet * e.perSheetLimit;
        // With 7 readings at limit 3, sheet 2 starts at index 6 and holds min(3, 1) = 1 reading.
        const long long onSheet = std::min<long long>(e.perSheetLimit, e.readings - first);
        // Only the first sheet carries lamps: a header row plus one row per lamp entry.
        const long long lampRows = (sheet == 0 && !e.lamps.empty()) ? (long long)e.lamps.size() + 1 : 0;
        // A sheet spans whichever block is longer. For example, 3 readings need 4 rows, but a
        // 5-row lamps block extends the sheet to 5 rows.
        const long long rows = std::max(onSheet > 0 ? onSheet + 1 : 0, lampRows);
        for (long long row = 0; row < rows; ++row) {
            if (onSheet > 0 && row == 0) {
                for (int c = 0; c < names.size(); ++c) {
                    // A false return from visit ends the whole walk, so the first mismatch stops
                    // the comparison.
                    if (!visit(Cell{sheet, row, c, true, 0, names[c]}))
                        return;
                }
            } else if (onSheet > 0 && row <= onSheet) {
                // A missing reading is an empty cell, which the reader does not list.
                for (int c = 0; c < names.size(); ++c) {
                    // Row r maps to reading index first + r - 1, because row 0 holds the header.
                    const std::optional<double> value = e.readingValue(first + row - 1, c);
                    if (value && !visit(Cell{sheet, row, c, false, *value, {}}))
                        return;
                }
            }
            // Lamp cells start at column 9 and follow the same row's reading cells, matching
            // row-major reading order. Empty texts are skipped because the reader lists no empty
            // cells.
            if (row < lampRows) {
                const QStringList texts = row == 0 ? lampColumnNames() : e.lamps[size_t(row - 1)];
                for (int j = 0; j < texts.size(); ++j) {
                    if (!texts[j].isEmpty() && !visit(Cell{sheet, row, 9 + j, true, 0, texts[j]}))
                        return;
                }
            }
        }
    }
}

// Runs the dump script on the workbook through popen and hands its output back one line at a time.
class ReaderProcess {
public:
    ReaderProcess(WorkbookFormat format, const QString& path) {
        const QString command = QStringLiteral("/usr/bin/python3 '%1' %2 '%3'")
                                    .arg(QStringLiteral(KANDELO_DUMP_WORKBOOK),
                                         format == WorkbookFormat::Xls ? "xls" : "xlsx", path);
        m_pipe = popen(command.toLocal8Bit().constData(), "r");
    }
    ~ReaderProcess() {
        if (m_pipe)
            pclose(m_pipe);
    }
    bool ok() const { return m_pipe != nullptr; }
    // getline allocates the buffer, and owner frees it on every return path. The method returns
    // false at end of output or on error; otherwise it trims the line and splits it on tabs.
    bool line(QStringList& fields) {
        char* text = nullptr;
        size_t capacity = 0;
        const ssize_t length = getline(&text, &capacity, m_pipe);
        std::unique_ptr<char, decltype(&free)> owner(text, &free);
        if (length <= 0)
            return false;
        fields = QString::fromUtf8(text, length).trimmed().split(QLatin1Char('\t'));
        return true;
    }
    // Clears m_pipe after closing it, so the destructor does not close the pipe a second time. It
    // returns pclose's status, which is non-zero if the reader failed.
    int finish() {
        const int status = pclose(m_pipe);
        m_pipe = nullptr;
        return status;
    }

private:
    FILE* m_pipe = nullptr;
};

// Expects exactly five fields: sheet, row, column, kind and value. A text value is parsed as a
// JSON string by wrapping it in an array; a number goes through strtod. Kind "s" means text, "n"
// means a number, and any other kind fails.
bool parseCell(const QStringList& fields, Cell& cell) {
    if (fields.size() != 5)
        return false;
    cell.sheet = fields[0].toInt();
    cell.row = fields[1].toLongLong();
    cell.column = fields[2].toInt();
    cell.isText = fields[3] == QLatin1String("s");
    if (cell.isText) {
        const QJsonDocument document = QJsonDocument::fromJson(("[" + fields[4] + "]").toUtf8());
        cell.text = document.array().at(0).toString();
        return true;
    }
    cell.number = std::strtod(fields[4].toUtf8().constData(), nullptr);
    return fields[3] == QLatin1String("n");
}

bool sameCell(const Cell& a, const Cell& b, double tolerance) {
    if (a.sheet != b.sheet || a.row != b.row || a.column != b.column || a.isText != b.isText)
        return false;
    if (a.isText)
        return a.text == b.text;
    // Exact equality is tried first, then a relative tolerance. For example, for an expected
    // 46000.5 with tolerance 1e-15, differences up to about 4.6e-11 pass. Below magnitude 1 the
    // tolerance becomes absolute.
    return a.number == b.number ||
           std::fabs(a.number - b.number) <= tolerance * std::max(1.0, std::fabs(b.number));
}

} // namespace

testing::AssertionResult workbookMatches(WorkbookFormat format, const QString& path,
                                         const ExpectedExport& expected) {
    ReaderProcess reader(format, path);
    if (!reader.ok())
        return testing::AssertionFailure() << "cannot start the reader";
    const int sheets = expected.readings == 0
                           ? 1
                           : int((expected.readings + expected.perSheetLimit - 1) / expected.perSheetLimit);
    QStringList fields;
    for (int sheet = 0; sheet < sheets; ++sheet) {
        // Each sheet line holds "sheet", the index, the name SheetN numbered from 1, and "1" only
        // on the last sheet.
        const QStringList want{"sheet", QString::number(sheet), QStringLiteral("Sheet%1").arg(sheet + 1),
                               sheet == sheets - 1 ? "1" : "0"};
        if (!reader.line(fields) || fields != want)
            return testing::AssertionFailure() << "sheet line: got " << fields.join(' ').toStdString()
                                               << ", want " << want.join(' ').toStdString();
    }
    // The last sheet must be the active one.
    if (!reader.line(fields) || fields != QStringList{"active", QString::number(sheets - 1)})
        return testing::AssertionFailure() << "active sheet line: " << fields.join(' ').toStdString();

    // libxlsxwriter writes numbers with 16 significant digits; the binary format keeps them exact.
    const double tolerance = format == WorkbookFormat::Xlsx ? 1e-15 : 0.0;
    QString failure;
    long long compared = 0;
    forEachExpectedCell(expected, [&](const Cell& want) {
        Cell got;
        if (!reader.line(fields)) {
            failure = "missing " + describe(want);
            return false;
        }
        if (!parseCell(fields, got) || !sameCell(got, want, tolerance)) {
            failure = "got " + fields.join(' ') + ", want " + describe(want);
            return false;
        }
        ++compared;
        return true;
    });
    // Any line left after the expected cells is an extra cell the export should not hold.
    if (failure.isEmpty() && reader.line(fields))
        failure = "unexpected cell " + fields.join(' ');
    // The reader is always closed here, even after a failure. Its status counts only if nothing
    // else failed first.
    const int status = reader.finish();
    if (failure.isEmpty() && status != 0)
        failure = QStringLiteral("reader exit status %1").arg(status);
    if (!failure.isEmpty())
        return testing::AssertionFailure()
               << failure.toStdString() << " (after " << compared << " matching cells)";
    return testing::AssertionSuccess() << compared << " cells match";
}
