// Walks the Workbook stream of written .xls files and checks every stream offset that readers
// may seek to: BOUNDSHEET, INDEX, DBCELL and EXTSST. Sequential readers ignore them, so only a
// walk like this one catches a wrong one.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include "ExportTestData.h"

#include "export/ExportedWorkbookLayout.h"
#include "formats/WorkbookFormat.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// One record of the Workbook stream: its type and body length from the four-byte header, and the
// stream position where that header starts.
struct Record {
    uint16_t type;
    uint32_t position;
    uint16_t length;
};

// Holds the whole Workbook stream and its records split out by their headers; if the file,
// container or stream cannot be opened it stays empty, which checkOffsets then fails on.
class WorkbookStream {
public:
    explicit WorkbookStream(const QString& path) {
        gsf_init();
        GsfInput* file = gsf_input_stdio_new(path.toLocal8Bit().constData(), nullptr);
        if (!file)
            return;
        GsfInfile* container = gsf_infile_msole_new(file, nullptr);
        g_object_unref(file);
        if (!container)
            return;
        GsfInput* stream = gsf_infile_child_by_name(container, "Workbook");
        if (stream) {
            m_bytes.resize(size_t(gsf_input_size(stream)));
            gsf_input_read(stream, m_bytes.size(), m_bytes.data());
            g_object_unref(stream);
        }
        g_object_unref(container);
        // Each record is a 16-bit little-endian type, then a 16-bit body length, then the body;
        // the walk stops when fewer than four bytes are left for a header.
        for (uint32_t at = 0; at + 4 <= m_bytes.size();) {
            const Record record{u16(at), at, u16(at + 2)};
            m_records.push_back(record);
            // Maps each header position to its index in m_records, so at() finds a record only
            // when an offset lands exactly on a header.
            m_byPosition[at] = m_records.size() - 1;
            at += 4 + record.length;
            // Set after each step, so it ends true only when the last body ends exactly at the
            // stream's end: a 10-byte stream holding one record of length 6 ends at 10 and is
            // clean, and a stream shorter than four bytes leaves it false.
            m_endsCleanly = at == m_bytes.size();
        }
    }

    // Little-endian: bytes 0x34 then 0x12 give 0x1234; at + 1 must lie inside the stream.
    uint16_t u16(size_t at) const { return uint16_t(m_bytes[at] | m_bytes[at + 1] << 8); }
    // Low half first, so bytes 01 00 02 00 give 0x00020001.
    uint32_t u32(size_t at) const { return u16(at) | uint32_t(u16(at + 2)) << 16; }
    const std::vector<Record>& records() const { return m_records; }
    bool endsCleanly() const { return m_endsCleanly; }
    // The record starting exactly at `position`, or null.
    const Record* at(uint32_t position) const {
        const auto found = m_byPosition.find(position);
        return found == m_byPosition.end() ? nullptr : &m_records[found->second];
    }
    size_t indexOf(const Record* record) const { return size_t(record - m_records.data()); }

private:
    std::vector<uint8_t> m_bytes;
    std::vector<Record> m_records;
    std::map<uint32_t, size_t> m_byPosition;
    bool m_endsCleanly = false;
};

constexpr uint16_t Bof = 0x0809, Eof = 0x000A, BoundSheet = 0x0085, Index = 0x020B, DefColWidth = 0x0055,
                   Row = 0x0208, DbCell = 0x00D7, Sst = 0x00FC, Continue = 0x003C, ExtSst = 0x00FF,
                   WorkbookWindow = 0x003D, Dimensions = 0x0200, Number = 0x0203, Rk = 0x027E, MulRk = 0x00BD,
                   LabelSst = 0x00FD;

// Each of these types holds its row number in the first two body bytes, which the DBCELL check
// reads.
bool isCell(uint16_t type) {
    return type == Number || type == Rk || type == MulRk || type == LabelSst;
}

// Positions where each shared string starts, found by reading SST and its CONTINUE records.
std::vector<uint32_t> stringStarts(const WorkbookStream& s, size_t sstIndex, size_t& afterSst) {
    std::vector<uint32_t> starts;
    size_t record = sstIndex;
    // The first string follows the header and eight body bytes; the count of unique strings is the
    // 32-bit value at body offset 4.
    uint32_t at = s.records()[record].position + 4 + 8;
    const uint32_t unique = s.u32(s.records()[record].position + 8);
    auto recordEnd = [&] { return s.records()[record].position + 4 + s.records()[record].length; };
    // A string that runs past a record's end goes on in the next record, which must be CONTINUE;
    // at then moves past its header.
    auto nextRecord = [&] {
        ++record;
        EXPECT_EQ(s.records()[record].type, Continue);
        at = s.records()[record].position + 4;
    };
    for (uint32_t i = 0; i < unique; ++i) {
        // A string that would start exactly at a record's end starts in the next CONTINUE, and its
        // start is taken there.
        if (at == recordEnd())
            nextRecord();
        starts.push_back(at);
        // A 16-bit character count and an options byte whose lowest bit marks two-byte characters;
        // the walk takes these three bytes as the whole string header.
        const uint16_t length = s.u16(at);
        bool wide = s.u16(at + 2) & 1;
        at += 3;
        // At each CONTINUE its first byte gives the width anew, and fit is how many remaining
        // characters fit before the record's end: 10 two-byte characters with 8 bytes left take 4
        // there and 6 after the CONTINUE.
        for (uint16_t left = length; left > 0;) {
            if (at == recordEnd()) {
                nextRecord();
                wide = s.u16(at) & 1;
                ++at;
            }
            const uint32_t fit = std::min<uint32_t>(left, (recordEnd() - at) / (wide ? 2 : 1));
            at += fit * (wide ? 2 : 1);
            left -= uint16_t(fit);
        }
    }
    // The record after the last one a string reached; checkExtSst expects EXTSST there.
    afterSst = record + 1;
    return starts;
}

void checkExtSst(const WorkbookStream& s) {
    const auto& records = s.records();
    size_t sst = 0;
    while (records[sst].type != Sst)
        ++sst;
    size_t extSst = 0;
    const std::vector<uint32_t> starts = stringStarts(s, sst, extSst);
    ASSERT_EQ(records[extSst].type, ExtSst);
    const uint32_t at = records[extSst].position + 4;
    // The EXTSST body is a 16-bit strings-per-bucket count followed by eight bytes per bucket.
    const uint16_t perBucket = s.u16(at);
    EXPECT_GE(perBucket, 8);
    // One bucket per perBucket strings, rounded up: 20 strings at 8 per bucket need 3.
    const size_t buckets = (records[extSst].length - 2) / 8;
    ASSERT_EQ(buckets, (starts.size() + perBucket - 1) / perBucket);
    for (size_t b = 0; b < buckets; ++b) {
        // A bucket's first 32 bits are the stream position of string b * perBucket.
        const uint32_t streamPosition = s.u32(at + 2 + 8 * b);
        EXPECT_EQ(streamPosition, starts[b * perBucket]) << "bucket " << b;
        // Offset inside the SST or CONTINUE record that holds the string, header included.
        size_t holder = sst;
        // holder ends as the last of the SST and its CONTINUE records starting at or before that
        // position, the one holding the string.
        while (holder + 1 < extSst && records[holder + 1].position <= streamPosition)
            ++holder;
        // The next 16 bits are the offset from that record's header; the bucket's last two bytes
        // are not compared.
        EXPECT_EQ(s.u16(at + 2 + 8 * b + 4), streamPosition - records[holder].position) << "bucket " << b;
    }
}

// Checks the worksheet whose BOF is records[bof]: INDEX right after it, the DEFCOLWIDTH offset,
// the DBCELL list and row span, DIMENSIONS against the ROW records, and each DBCELL's offsets.
void checkSheet(const WorkbookStream& s, size_t bof) {
    const auto& records = s.records();
    ASSERT_EQ(s.u16(records[bof].position + 6), 0x0010) << "not a worksheet BOF";
    const Record& index = records[bof + 1];
    ASSERT_EQ(index.type, Index);
    size_t eof = bof;
    while (records[eof].type != Eof)
        ++eof;
    auto inSheet = [&](const Record* r) { return r && s.indexOf(r) > bof && s.indexOf(r) < eof; };

    // INDEX body offset 12 holds the stream position of the sheet's DEFCOLWIDTH.
    const Record* defColWidth = s.at(s.u32(index.position + 16));
    EXPECT_TRUE(inSheet(defColWidth) && defColWidth->type == DefColWidth);

    std::vector<uint32_t> dbCells;
    uint32_t firstRow = 0, rowsEnd = 0, columnsEnd = 0;
    bool anyRow = false;
    // firstRow is the lowest ROW number, rowsEnd one past the highest, columnsEnd the largest
    // value at ROW body offset 4; with no ROW all stay 0.
    for (size_t i = bof; i < eof; ++i) {
        if (records[i].type == DbCell)
            dbCells.push_back(records[i].position);
        if (records[i].type == Row) {
            const uint32_t row = s.u16(records[i].position + 4);
            firstRow = anyRow ? std::min(firstRow, row) : row;
            rowsEnd = std::max(rowsEnd, row + 1);
            columnsEnd = std::max<uint32_t>(columnsEnd, s.u16(records[i].position + 8));
            anyRow = true;
        }
    }
    // INDEX has 16 body bytes before its 32-bit DBCELL positions, so a 24-byte body lists two,
    // which must be the sheet's DBCELLs in stream order.
    const size_t entries = (index.length - 16) / 4;
    ASSERT_EQ(entries, dbCells.size());
    for (size_t i = 0; i < entries; ++i)
        EXPECT_EQ(s.u32(index.position + 20 + 4 * i), dbCells[i]) << "INDEX entry " << i;
    EXPECT_EQ(s.u32(index.position + 8), firstRow);
    EXPECT_EQ(s.u32(index.position + 12), rowsEnd);

    for (size_t i = bof; i < eof; ++i) {
        if (records[i].type == Dimensions) {
            // DIMENSIONS repeats the row span at body offsets 0 and 4, and columnsEnd at body
            // offset 10.
            EXPECT_EQ(s.u32(records[i].position + 4), firstRow);
            EXPECT_EQ(s.u32(records[i].position + 8), rowsEnd);
            EXPECT_EQ(s.u16(records[i].position + 14), columnsEnd);
        }
    }

    // A DBCELL's first 32 bits are the distance back from its header to the first ROW of its
    // block; each row then has a 16-bit offset.
    for (uint32_t position : dbCells) {
        const Record& dbCell = *s.at(position);
        const Record* firstRowRecord = s.at(position - s.u32(position + 4));
        ASSERT_TRUE(inSheet(firstRowRecord) && firstRowRecord->type == Row) << "DBCELL at " << position;
        const size_t rows = (dbCell.length - 4) / 2;
        // Starting 20 bytes past the first ROW's header, each offset adds to the last position:
        // offsets 40 then 12 put the first row's first cell 60 bytes past that header, the next
        // row's 12 bytes further.
        uint32_t cell = firstRowRecord->position + 20;
        for (size_t r = 0; r < rows; ++r) {
            const Record& rowRecord = records[s.indexOf(firstRowRecord) + r];
            ASSERT_EQ(rowRecord.type, Row);
            cell += s.u16(position + 8 + 2 * r);
            const Record* first = s.at(cell);
            ASSERT_TRUE(first && isCell(first->type)) << "DBCELL at " << position << " row " << r;
            EXPECT_EQ(s.u16(cell + 4), s.u16(rowRecord.position + 4)) << "first cell of the wrong row";
            // The record before must not be a cell of the same row, so the offset hits the row's
            // first cell.
            const Record& before = records[s.indexOf(first) - 1];
            EXPECT_FALSE(isCell(before.type) && s.u16(before.position + 4) == s.u16(cell + 4))
                << "not the row's first cell";
        }
    }
}

// Checks a written .xls with the given number of sheets: the stream walk, each BOUNDSHEET offset,
// each sheet and the EXTSST.
void checkOffsets(const QString& path, int sheets) {
    WorkbookStream s(path);
    ASSERT_FALSE(s.records().empty());
    EXPECT_TRUE(s.endsCleanly());
    const auto& records = s.records();
    std::vector<uint32_t> sheetPositions;
    size_t i = 0;
    // The globals run to the first EOF; every BOUNDSHEET there holds its sheet's BOF position at
    // body offset 0.
    for (; records[i].type != Eof; ++i) {
        if (records[i].type == BoundSheet)
            sheetPositions.push_back(s.u32(records[i].position + 4));
        if (records[i].type == WorkbookWindow)
            EXPECT_EQ(s.u16(records[i].position + 4 + 10), sheets - 1) << "active sheet";
    }
    ASSERT_EQ(int(sheetPositions.size()), sheets);
    // The sheets follow the globals back to back, in their BOUNDSHEET order.
    uint32_t expected = records[i].position + 4;
    // After each sheet, expected moves past its EOF, taken as a header with no body, where the
    // next BOF must start.
    for (uint32_t position : sheetPositions) {
        const Record* bof = s.at(position);
        ASSERT_TRUE(bof && bof->type == Bof) << "BOUNDSHEET offset " << position;
        EXPECT_EQ(position, expected);
        checkSheet(s, s.indexOf(bof));
        size_t eof = s.indexOf(bof);
        while (records[eof].type != Eof)
            ++eof;
        expected = records[eof].position + 4;
    }
    // The last sheet's EOF must be the stream's last record.
    EXPECT_EQ(expected, records.back().position + 4);
    checkExtSst(s);
}

TEST(BiffOffsets, EveryOffsetPointsAtItsRecord) {
    struct Case {
        long long readings;
        std::vector<QStringList> lamps;
        int limit;
        int sheets;
    };
    // Here the sheet count is readings divided by limit, rounded up, with one sheet even for no
    // readings: 70 at 30 gives 3.
    const Case cases[] = {
        {65536, lampsOfRuns(2), 65535, 2},    // a full sheet of 2048 row blocks, and one more
        {100, manyLongLamps(3000), 65535, 1}, // shared strings in several records
        {70, lampsOfRuns(1), 30, 3},          // sheets of partial row blocks
        {0, {}, 65535, 1},                    // an empty sheet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readings);
        QTemporaryDir dir;
        const QString path = dir.filePath("out.xls");
        GeneratedReadings readings(c.readings);
        LampsList lamps(lampColumnNames(), c.lamps);
        auto sink = createWorkbookSink(WorkbookFormat::Xls, path);
        writeExportedWorkbook(readings, lamps, *sink, c.limit);
        checkOffsets(path, c.sheets);
    }
}

} // namespace
