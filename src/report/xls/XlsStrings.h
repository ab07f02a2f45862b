#pragma once

#include "formats/biff/BiffSharedStrings.h"
#include "report/xls/BiffRecords.h"

#include <QString>
#include <vector>

namespace xls {

struct SstString {
    QString text;
    biff::SharedStrings::Formatting formatting;
};

// The strings of the SST record `records[sst]` and the CONTINUE records after it; throws
// KandeloError when the table is damaged.
std::vector<SstString> readSharedStrings(const std::vector<Record>& records, size_t sst);

} // namespace xls
