#include "report/xls/XlsGlobals.h"

#include "formats/biff/BiffRecordTypes.h"
#include "util/KandeloError.h"

#include <algorithm>

namespace xls {

namespace {

constexpr uint16_t firstCustomFormat = 164;
const QString kDateTimeFormat = QStringLiteral("mm/dd/yyyy hh:mm");

// A BIFF8 string with a 16-bit length and the option byte from `at`.
QString unicodeString(const std::vector<uint8_t>& data, size_t at) {
    if (at + 3 > data.size())
        return {};
    return charactersAt(data, at + 3, get16(data, at), data[at + 2] & 1);
}

// A sheet name from BOUNDSHEET: an 8-bit length, the option byte, the characters.
std::string boundSheetName(const std::vector<uint8_t>& data) {
    if (data.size() < 8)
        return {};
    return charactersAt(data, 8, data[6], data[7] & 1).toStdString();
}

bool isDateTimeFormat(const Record& format) {
    QString code = unicodeString(format.data, 2);
    code.remove(QLatin1Char('\\'));
    return code.compare(kDateTimeFormat, Qt::CaseInsensitive) == 0;
}

} // namespace

WorkbookGlobals::WorkbookGlobals(Substream globals) : m_globals(std::move(globals)) {
    std::vector<bool> selfReferences;
    uint16_t lastFormat = firstCustomFormat - 1;
    const auto& records = m_globals.records;
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        switch (record.type) {
        case biff::record::BoundSheet:
            m_sheets.push_back(
                {boundSheetName(record.data), record.data.size() >= 4 ? get32(record.data, 0) : 0});
            break;
        case biff::record::Sst:
            m_strings = readSharedStrings(records, i);
            break;
        case biff::record::Xf:
            m_xfs.push_back(&record);
            break;
        case biff::record::Format:
            if (record.data.size() >= 2) {
                lastFormat = std::max(lastFormat, get16(record.data, 0));
                if (isDateTimeFormat(record))
                    m_dateFormat = get16(record.data, 0);
                if (unicodeString(record.data, 2).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                    m_generalFormats.insert(get16(record.data, 0));
            }
            break;
        case type::SupBook:
            selfReferences.push_back(record.data.size() == 4 && get16(record.data, 2) == 0x0401);
            break;
        case type::ExternSheet:
            for (size_t at = 2; at + 6 <= record.data.size(); at += 6) {
                const uint16_t book = get16(record.data, at), first = get16(record.data, at + 2);
                const bool ours = book < selfReferences.size() && selfReferences[book] &&
                                  first == get16(record.data, at + 4) && first < m_sheets.size();
                m_xtiSheets.push_back(ours ? m_sheets[first].name : std::string());
            }
            break;
        default:
            break;
        }
    }
    if (m_dateFormat == 0) {
        m_dateFormat = uint16_t(lastFormat + 1);
        m_dateFormatAdded = true;
    }
}

SheetOfXti WorkbookGlobals::sheetOfXti() const {
    return [this](uint16_t xti) { return xti < m_xtiSheets.size() ? m_xtiSheets[xti] : std::string(); };
}

uint16_t WorkbookGlobals::dateTimeXf(uint16_t xf) {
    if (xf >= m_xfs.size() || m_xfs[xf]->data.size() < 20 ||
        !m_generalFormats.contains(get16(m_xfs[xf]->data, 2)))
        return xf;
    auto [entry, fresh] = m_dateXfs.try_emplace(xf, uint16_t(m_xfs.size() + m_dateXfs.size()));
    return entry->second;
}

void WorkbookGlobals::writeAddedFormats(biff::RecordBuffer& out) const {
    if (!m_dateFormatAdded || m_dateXfs.empty())
        return;
    out.begin(biff::record::Format);
    out.u16(m_dateFormat);
    out.unicodeString(kDateTimeFormat, false);
    out.end();
}

void WorkbookGlobals::writeAddedXfs(biff::RecordBuffer& out) const {
    // In the order of their indices, which follow the template's formats.
    std::vector<std::pair<uint16_t, uint16_t>> added;
    for (auto [from, index] : m_dateXfs)
        added.emplace_back(index, from);
    std::sort(added.begin(), added.end());
    for (auto [index, from] : added) {
        std::vector<uint8_t> data = m_xfs[from]->data;
        put16(data, 2, m_dateFormat);
        data[9] |= 0x04; // the number format is this cell's own
        out.begin(biff::record::Xf);
        out.raw(data.data(), data.size());
        out.end();
    }
}

void WorkbookGlobals::writeName(biff::RecordBuffer& out, const Record& name,
                                const ReferenceMover& mover) const {
    const auto& data = name.data;
    if (data.size() < 15) {
        writeRecord(out, name);
        return;
    }
    const uint8_t length = data[3];
    const uint16_t formulaSize = get16(data, 4);
    const uint16_t sheet = get16(data, 8);
    const bool wide = data[14] & 1;
    const size_t formulaStart = 15 + size_t(length) * (wide ? 2 : 1);
    const QString label = charactersAt(data, 15, length, wide);
    if (formulaStart + formulaSize > data.size())
        throw KandeloError(QStringLiteral("The template's defined name %1 is damaged").arg(label));
    const std::string own = sheet > 0 && sheet <= m_sheets.size() ? m_sheets[sheet - 1].name : std::string();
    std::vector<uint8_t> formula =
        moveReferences(std::span(data).subspan(formulaStart, formulaSize), mover, own, sheetOfXti(),
                       ReferenceMover::Use{true, nullptr, 0}, QStringLiteral("defined name %1").arg(label));
    out.begin(type::Name);
    out.raw(data.data(), 4);
    out.u16(uint16_t(formula.size()));
    out.raw(data.data() + 6, formulaStart - 6);
    out.raw(formula.data(), formula.size());
    out.raw(data.data() + formulaStart + formulaSize, data.size() - formulaStart - formulaSize);
    out.end();
}

std::vector<uint64_t> WorkbookGlobals::write(biff::RecordBuffer& out, const biff::SharedStrings& strings,
                                             const ReferenceMover& mover) const {
    std::vector<uint64_t> sheetPositions;
    const auto& records = m_globals.records;
    auto lastOf = [&](uint16_t type) {
        for (size_t i = records.size(); i-- > 0;)
            if (records[i].type == type)
                return i;
        return records.size();
    };
    const size_t lastFormat = lastOf(biff::record::Format);
    const size_t lastXf = lastOf(biff::record::Xf);
    bool stringsWritten = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& record = records[i];
        if (lastFormat == records.size() && !m_xfs.empty() && &record == m_xfs.front())
            writeAddedFormats(out); // a workbook without formats of its own gets ours before its first XF
        switch (record.type) {
        case biff::record::Sst:
            strings.write(out); // SST with its CONTINUE records, then EXTSST
            stringsWritten = true;
            while (i + 1 < records.size() && records[i + 1].type == biff::record::Continue)
                ++i;
            continue;
        case biff::record::ExtSst:
            continue;
        case biff::record::Eof:
            if (!stringsWritten && strings.uniqueCount() > 0)
                strings.write(out);
            writeRecord(out, record);
            continue;
        case biff::record::BoundSheet:
            sheetPositions.push_back(out.position() + 4);
            writeRecord(out, record);
            continue;
        case type::Name:
            writeName(out, record, mover);
            continue;
        default:
            writeRecord(out, record);
        }
        if (i == lastFormat)
            writeAddedFormats(out);
        if (i == lastXf)
            writeAddedXfs(out);
    }
    return sheetPositions;
}

} // namespace xls
