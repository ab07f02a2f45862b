/*
 * Checks the export's naming rules. exportTargetPath puts the workbook in the program folder's XLS
 * subfolder, named after the data file with its last extension replaced by the format's.
 * saveAsFormat picks the binary workbook only for a final .xls in any letter case.
 */
#include "formats/WorkbookFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportTargetPath, ReplacesTheLastExtensionInTheXlsFolder) {
    struct Case {
        const char* source;
        WorkbookFormat format;
        const char* target;
    };
    // The source folder never matters. "a.b.fdb" keeps "a.b" because only the last extension goes,
    // and the dot in "dotted.dir" belongs to a folder, so "run9" just gains ".xls".
    const Case cases[] = {
        {"/prog/Data/run7.fdb", WorkbookFormat::Xlsx, "/prog/XLS/run7.xlsx"},
        {"/prog/Data/a.b.fdb", WorkbookFormat::Xlsx, "/prog/XLS/a.b.xlsx"},
        {"/prog/Data/a.b.fdb", WorkbookFormat::Xls, "/prog/XLS/a.b.xls"},
        {"/elsewhere/run8", WorkbookFormat::Xlsx, "/prog/XLS/run8.xlsx"},
        {"/elsewhere/dotted.dir/run9", WorkbookFormat::Xls, "/prog/XLS/run9.xls"},
        {"/prog/Data/RUN.FDB", WorkbookFormat::Xlsx, "/prog/XLS/RUN.xlsx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exportTargetPath("/prog/", c.source, c.format), QString(c.target)) << c.source;
}

TEST(SaveAsFormat, OnlyTheXlsExtensionInAnyCaseSelectsTheBinaryWorkbook) {
    for (const char* path : {"/x/a.xls", "/x/a.XLS", "/x/a.Xls", "/x/b.c.xls"})
        EXPECT_EQ(saveAsFormat(path), WorkbookFormat::Xls) << path;
    // These hold ".xls" somewhere, but not as the final extension of the file name, so they fall
    // back to xlsx.
    for (const char* path :
         {"/x/a.xlsx", "/x/a.XLSX", "/x/a.csv", "/x/a", "/x/a.xls.bak", "/x/a.xls/b", "/x/axls"})
        EXPECT_EQ(saveAsFormat(path), WorkbookFormat::Xlsx) << path;
    // Each limit is one below the format's sheet row count of 65536 or 1048576.
    EXPECT_EQ(perSheetRecordLimit(WorkbookFormat::Xls), 65535);
    EXPECT_EQ(perSheetRecordLimit(WorkbookFormat::Xlsx), 1048575);
}

} // namespace
