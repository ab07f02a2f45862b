#include "cli/ExportCommand.h"

#include "cli/DataFileAttach.h"
#include "cli/ExportArguments.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "export/CsvExport.h"
#include "export/DataFileWorkbook.h"
#include "formats/WorkbookFormat.h"
#include "util/IniFile.h"
#include "util/KandeloError.h"

#include <QDir>
#include <stdexcept>

const char* const kExportUsage =
    "usage: kandelo-cli export [--from T] [--to T] [--every SECONDS] [--format csv|xlsx] FILE.fdb OUT\n";

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int runExportCommand(const QStringList& arguments, const QString& configFolder, std::FILE* err) {
    ExportArguments parsed;
    try {
        parsed = ExportArguments::parse(arguments);
    } catch (const std::invalid_argument& error) {
        print(err, QString("kandelo-cli export: %1\n").arg(error.what()));
        print(err, kExportUsage);
        return 2;
    }

    const IniFile config(QDir(configFolder).filePath("Config.ini"));
    std::unique_ptr<DbConnection> connection;
    try {
        connection = attachDataFile(parsed.file, DbCredentials::fromSettings(&config));
    } catch (const std::exception& error) {
        print(err, QString("kandelo-cli export: %1\n").arg(errorMessage(error)));
        return 2;
    }
    try {
        if (parsed.workbook)
            writeDataFileWorkbook(*connection, WorkbookFormat::Xlsx, parsed.target);
        else
            writeCsvExport(*connection, parsed.choice, parsed.target);
        connection->disconnectDatabase();
    } catch (const std::exception& error) {
        print(err, QString("kandelo-cli export: %1\n").arg(errorMessage(error)));
        return 1;
    }
    return 0;
}
