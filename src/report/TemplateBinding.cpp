#include "report/TemplateBinding.h"

#include "util/KandeloError.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

int DataSetBinding::columnIndex(std::string_view column) const {
    QString wanted = QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size()));
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void DataSetBinding::readRecord(std::int64_t record, std::vector<ReportValue>& values) const {
    if (records == 0) {
        values.assign(columns.size(), ReportValue{});
        return;
    }
    if (!dataSet->next(values))
        throw KandeloError(QStringLiteral("The data set %1 ended after %2 of the %3 records it announced")
                               .arg(q(name))
                               .arg(record)
                               .arg(records));
}

QString bindingKey(const std::string& dataSet) {
    return q(dataSet).toCaseFolded();
}

void BlockFinder::add(const TaggedText& text, std::int64_t row, std::string cellName) {
    for (const auto& tag : text.tags) {
        m_tags.emplace_back(tag, cellName);
        if (!tag.isField())
            continue;
        auto [entry, fresh] =
            m_blocks.try_emplace(bindingKey(tag.dataSet), SheetBlock{tag.dataSet, row, row});
        entry->second.first = std::min(entry->second.first, row);
        entry->second.last = std::max(entry->second.last, row);
    }
}

std::vector<SheetBlock> BlockFinder::blocks(const std::string& sheetName) const {
    std::vector<SheetBlock> blocks;
    for (const auto& [key, block] : m_blocks)
        blocks.push_back(block);
    std::sort(blocks.begin(), blocks.end(),
              [](const SheetBlock& a, const SheetBlock& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < blocks.size(); ++i)
        if (blocks[i].first <= blocks[i - 1].last)
            throw KandeloError(
                QStringLiteral("The data sets %1 and %2 repeat overlapping rows on the sheet %3")
                    .arg(q(blocks[i - 1].dataSet), q(blocks[i].dataSet), q(sheetName)));
    return blocks;
}

DataSetBindings bindDataSets(const std::vector<ScannedSheet>& sheets, ReportDataSource& source,
                             ReportValues& values) {
    DataSetBindings bindings;
    for (const auto& sheet : sheets)
        for (const auto& block : sheet.blocks) {
            auto [entry, fresh] = bindings.try_emplace(bindingKey(block.dataSet));
            if (!fresh)
                throw KandeloError(
                    QStringLiteral("The template repeats the data set %1 on more than one sheet")
                        .arg(q(block.dataSet)));
            DataSetBinding& binding = entry->second;
            binding.name = block.dataSet;
            binding.dataSet = source.dataSet(q(block.dataSet));
            if (!binding.dataSet)
                throw KandeloError(
                    QStringLiteral("The template names the data set %1, which the report does not have")
                        .arg(q(block.dataSet)));
            binding.columns = binding.dataSet->columns();
            binding.records = binding.dataSet->rowCount();
        }
    for (const auto& sheet : sheets)
        for (const auto& [tag, cell] : sheet.tags) {
            if (tag.isField() && bindings.at(bindingKey(tag.dataSet)).columnIndex(tag.name) < 0)
                throw KandeloError(QStringLiteral("The data set %1 has no column %2 (%3 in %4)")
                                       .arg(q(tag.dataSet), q(tag.name), q(tag.spelled()), q(cell)));
            if (tag.isField() || values.contains(q(tag.name)))
                continue;
            if (auto value = source.value(q(tag.name)))
                values.emplace(q(tag.name), std::move(*value));
            else
                throw KandeloError(QStringLiteral("The report has no value named %1 (%2 in %3)")
                                       .arg(q(tag.name), q(tag.spelled()), q(cell)));
        }
    return bindings;
}

ReferenceMover layOut(const std::vector<ScannedSheet>& sheets, const DataSetBindings& bindings,
                      std::int64_t maxRows) {
    ReferenceMover mover;
    mover.setSheetRows(maxRows);
    for (const auto& sheet : sheets) {
        if (sheet.blocks.empty())
            continue;
        std::vector<RowBlock> blocks;
        for (const auto& block : sheet.blocks)
            blocks.push_back({block.first, block.last, bindings.at(bindingKey(block.dataSet)).records});
        RowLayout layout(blocks);
        std::int64_t needed = layout.endRow(sheet.lastRow);
        if (needed > maxRows) {
            QLocale english(QLocale::English);
            QStringList counts;
            for (const auto& block : sheet.blocks)
                counts << QStringLiteral("%1: %2 records")
                              .arg(q(block.dataSet),
                                   english.toString(bindings.at(bindingKey(block.dataSet)).records));
            throw KandeloError(
                QStringLiteral("The report does not fit on the sheet %1: it needs %2 rows, but a sheet "
                               "holds at most %3 rows (%4)")
                    .arg(q(sheet.name), english.toString(needed), english.toString(maxRows),
                         counts.join(QStringLiteral(", "))));
        }
        mover.setLayout(sheet.name, std::move(layout));
    }
    return mover;
}
