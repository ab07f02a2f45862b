#pragma once

#include "export/CsvExport.h"

#include <QString>
#include <QStringList>

// What "kandelo-cli export" was asked.
struct ExportArguments {
    CsvExportChoice choice;
    bool workbook = false; // --format xlsx: the fixed-layout workbook instead of CSV
    QString file;
    QString target;

    // The arguments after "export". Throws std::invalid_argument saying what is wrong.
    static ExportArguments parse(const QStringList& arguments);
};
