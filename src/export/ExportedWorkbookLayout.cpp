#include "export/ExportedWorkbookLayout.h"

#include "util/KandeloError.h"
#include "util/WorkProgress.h"

#include <limits>

namespace {

constexpr int lampsFirstColumn = 9; // column J

// Writes the lamps block a few rows at a time, so that it joins the readings' single top-down
// pass over the first sheet: row 0 holds the query's column names, row k its k-th row.
class LampsBlockWriter {
public:
    LampsBlockWriter(LampsSource& lamps, WorkbookSink& sink) : m_lamps(lamps), m_sink(sink) {}

    // Writes every row of the block up to and including `lastRow`.
    void writeThrough(int lastRow) {
        while (!m_done && m_nextRow <= lastRow) {
            if (m_nextRow == 0) {
                if (!fetch())
                    return;
                writeRow(0, m_lamps.columnNames());
                m_nextRow = 1;
                continue;
            }
            writeRow(m_nextRow++, m_pending);
            fetch();
        }
    }
    void writeRest() { writeThrough(std::numeric_limits<int>::max()); }

private:
    bool fetch() {
        m_done = !m_lamps.next(m_pending);
        return !m_done;
    }
    void writeRow(int row, const QStringList& values) {
        for (int j = 0; j < values.size(); ++j)
            m_sink.setText(row, lampsFirstColumn + j, values[j]);
    }

    LampsSource& m_lamps;
    WorkbookSink& m_sink;
    QStringList m_pending;
    int m_nextRow = 0;
    bool m_done = false;
};

void writeHeader(WorkbookSink& sink, const QStringList& names) {
    for (int c = 0; c < names.size(); ++c)
        sink.setText(0, c, names[c]);
}

} // namespace

void writeExportedWorkbook(ReadingsSource& readings, LampsSource& lamps, WorkbookSink& sink,
                           int perSheetLimit, WorkProgress* progress) {
    if (perSheetLimit < 1)
        throw KandeloError(QStringLiteral("The per-sheet record limit must be at least 1"));
    const QStringList names = readings.columnNames();
    LampsBlockWriter lampsBlock(lamps, sink);
    std::vector<std::optional<double>> values;
    bool firstSheet = true;
    int rowCounter = 1; // rows used on the current sheet, header included
    while (readings.next(values)) {
        if (rowCounter > perSheetLimit) {
            if (firstSheet)
                lampsBlock.writeRest();
            firstSheet = false;
            sink.addSheet();
            rowCounter = 1;
        }
        if (rowCounter == 1) {
            writeHeader(sink, names);
            if (firstSheet)
                lampsBlock.writeThrough(0);
        }
        const int row = rowCounter++;
        // A missing reading stays an empty cell: a zero would read as a lamp that was off.
        for (int c = 0; c < int(values.size()); ++c) {
            if (values[c])
                sink.setNumber(row, c, *values[c]);
        }
        if (firstSheet)
            lampsBlock.writeThrough(row);
        if (progress)
            progress->advance();
    }
    if (firstSheet)
        lampsBlock.writeRest();
    // The last look before the target is replaced: a Cancel pressed during the final rows still
    // leaves the old file in place.
    if (progress)
        progress->throwIfCancelled();
    sink.save();
}
