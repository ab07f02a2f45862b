#pragma once

#include "ExportTestData.h"

#include "formats/WorkbookFormat.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

// What an export of the given readings and lamps must contain; the readings are the generated
// ones unless a test names its own columns and values.
struct ExpectedExport {
    long long readings = 0;
    std::vector<QStringList> lamps;
    int perSheetLimit = 0;
    QStringList readingNames = GeneratedReadings::names();
    std::function<std::optional<double>(long long index, int column)> readingValue = GeneratedReadings::value;
};

// Reads the workbook back with /usr/bin/python3 (openpyxl or xlrd) and compares every cell,
// the sheets and the active sheet with what the export must hold.
testing::AssertionResult workbookMatches(WorkbookFormat format, const QString& path,
                                         const ExpectedExport& expected);
