#pragma once

#include "export/WorkbookFormat.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

// What an export of generated readings and the given lamps must contain.
struct ExpectedExport {
    long long readings = 0;
    std::vector<QStringList> lamps;
    int perSheetLimit = 0;
};

// Reads the workbook back with /usr/bin/python3 (openpyxl or xlrd) and compares every cell,
// the sheets and the active sheet with what the export must hold.
testing::AssertionResult workbookMatches(WorkbookFormat format, const QString& path,
                                         const ExpectedExport& expected);
