#include "report/xls/BiffRecords.h"

#include "formats/biff/BiffRecordTypes.h"
#include "util/KandeloError.h"

namespace xls {

std::vector<Record> parseRecords(const QByteArray& stream) {
    std::vector<Record> records;
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.constData());
    const std::span<const uint8_t> all(bytes, size_t(stream.size()));
    size_t at = 0;
    while (at + 4 <= all.size()) {
        const uint16_t type = get16(all, at);
        const uint16_t size = get16(all, at + 2);
        if (type == 0 && size == 0)
            break; // the stream's padding
        if (at + 4 + size > all.size())
            throw KandeloError(
                QStringLiteral("The template's workbook stream is damaged at byte %1").arg(at));
        records.push_back({type, std::vector<uint8_t>(bytes + at + 4, bytes + at + 4 + size), uint32_t(at)});
        at += 4 + size;
    }
    return records;
}

uint16_t bofKind(const Record& bof) {
    return bof.data.size() >= 4 ? get16(bof.data, 2) : 0;
}

void writeRecord(biff::RecordBuffer& out, const Record& record) {
    out.begin(record.type);
    out.raw(record.data.data(), record.data.size());
    out.end();
}

QString charactersAt(std::span<const uint8_t> data, size_t at, size_t count, bool wide) {
    const size_t width = wide ? 2 : 1;
    QString text;
    for (size_t i = 0; i < count && at + width <= data.size(); ++i, at += width)
        text.append(wide ? QChar(get16(data, at)) : QChar(data[at]));
    return text;
}

std::vector<Substream> splitSubstreams(std::vector<Record> records) {
    std::vector<Substream> substreams;
    int depth = 0;
    for (Record& record : records) {
        if (depth == 0) {
            if (record.type != biff::record::Bof)
                continue; // between substreams nothing belongs to a sheet
            substreams.push_back({bofKind(record), {}, record.position});
        }
        if (record.type == biff::record::Bof)
            ++depth;
        else if (record.type == biff::record::Eof)
            --depth;
        substreams.back().records.push_back(std::move(record));
    }
    if (substreams.empty() || substreams.front().kind != 0x0005 || depth != 0)
        throw KandeloError(QStringLiteral("The template is no complete Excel 97-2003 workbook"));
    return substreams;
}

} // namespace xls
