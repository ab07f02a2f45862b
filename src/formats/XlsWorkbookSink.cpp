/*
 * Sends each sheet's cells through a CellTable into one shared temporary file, recording the
 * offset where every sheet's table starts; text goes to the shared string table. save finishes the
 * last sheet and builds the globals and each sheet's head and tail in memory from their stream
 * positions. It then copies everything into the "Workbook" stream of a compound file written at
 * the temporary path, and commits that file over the target.
 */
#include "formats/XlsWorkbookSink.h"

#include "formats/CompoundFileWriter.h"
#include "formats/biff/BiffSubstreams.h"
#include "util/KandeloError.h"

#include <cstdint>

XlsWorkbookSink::XlsWorkbookSink(const QString& targetPath) : m_target(targetPath) {
    // A first sheet exists before any cell arrives.
    addSheet();
}

XlsWorkbookSink::~XlsWorkbookSink() = default;

void XlsWorkbookSink::setText(int row, int column, const QString& text) {
    // An empty text creates neither a cell nor an entry in the string table.
    if (!text.isEmpty())
        m_current->setString(row, column, m_strings.add(text));
}

void XlsWorkbookSink::setNumber(int row, int column, double value) {
    m_current->setNumber(row, column, value);
}

void XlsWorkbookSink::finishSheet() {
    // Resetting m_current afterwards means a second finishSheet adds nothing, which matters when
    // save follows an addSheet.
    if (m_current)
        m_sheets.push_back({m_currentOffset, m_current->finish()});
    m_current.reset();
}

void XlsWorkbookSink::addSheet() {
    finishSheet();
    m_currentOffset = m_cellTables.size();
    m_current = std::make_unique<biff::CellTable>(m_cellTables);
}

void XlsWorkbookSink::assemble(biff::ByteSink& stream) {
    // Sheet names follow the usual default for sheets the program does not name.
    QStringList names;
    for (size_t i = 0; i < m_sheets.size(); ++i)
        names << QStringLiteral("Sheet%1").arg(i + 1);
    // The last sheet is the active one, matching addSheet, which makes each new sheet active.
    const int active = int(m_sheets.size()) - 1;

    biff::RecordBuffer globals;
    const std::vector<uint64_t> sheetOffsetFields =
        biff::writeWorkbookGlobals(globals, names, active, m_strings);

    // Each sheet's head depends on where it starts; heads are small, so they are all built
    // before the globals, which point at them, are written.
    std::vector<biff::RecordBuffer> heads;
    std::vector<biff::RecordBuffer> tails;
    // Positions are offsets in the Workbook stream. For example, with 1000 bytes of globals, sheet
    // 1's head starts at 1000, its tail starts at the head's end plus the cell table's size, and
    // sheet 2 starts where that tail ends.
    uint64_t position = globals.position();
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        // Each sheet's start is written into the field the globals reserved for it, once that
        // start is known.
        globals.patchU32(sheetOffsetFields[i], uint32_t(position));
        heads.emplace_back(position);
        biff::writeSheetHead(heads.back(), m_sheets[i].cells);
        tails.emplace_back(heads.back().position() + m_sheets[i].cells.size);
        biff::writeSheetTail(tails.back(), int(i) == active);
        position = tails.back().position();
    }
    // Stream positions in the binary format are 32 bits wide.
    if (position > UINT32_MAX)
        throw KandeloError(QStringLiteral("The workbook is too large for the .xls format"));

    // The stream is written in the same order the positions were computed: globals, then each
    // sheet's head, its cell table copied from temporary storage, and its tail.
    globals.drainTo(stream);
    for (size_t i = 0; i < m_sheets.size(); ++i) {
        heads[i].drainTo(stream);
        m_cellTables.copyTo(stream, m_sheets[i].cellTableOffset, m_sheets[i].cells.size);
        tails[i].drainTo(stream);
    }
}

void XlsWorkbookSink::save() {
    finishSheet();
    {
        CompoundFileWriter file(m_target.temporaryPath(), "Workbook");
        assemble(file);
        file.close();
    }
    m_target.commit();
}
