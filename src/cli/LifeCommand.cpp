#include "cli/LifeCommand.h"

#include "cli/DataFileAttach.h"
#include "cli/LifeArguments.h"
#include "cli/LifeReport.h"
#include "datafile/DbConnection.h"
#include "datafile/DbCredentials.h"
#include "life/DataFileLife.h"
#include "life/LifeSettings.h"
#include "util/IniFile.h"
#include "util/KandeloError.h"

#include <QDir>
#include <memory>
#include <stdexcept>
#include <vector>

const char* const kLifeUsage =
    "usage: kandelo-cli life [--threshold V] [--settle S] [--gap G] [--json] FILE.fdb...\n";

namespace {

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int runLifeCommand(const QStringList& arguments, const QString& configFolder, std::FILE* out,
                   std::FILE* err) {
    LifeArguments parsed;
    try {
        parsed = LifeArguments::parse(arguments);
    } catch (const std::invalid_argument& error) {
        print(err, QString("kandelo-cli life: %1\n").arg(error.what()));
        print(err, kLifeUsage);
        return 2;
    }

    const IniFile config(QDir(configFolder).filePath("Config.ini"));
    LifeSettings settings = LifeSettings::fromConfig(config);
    settings.threshold = parsed.threshold.value_or(settings.threshold);
    settings.settle = parsed.settle.value_or(settings.settle);
    settings.gap = parsed.gap.value_or(settings.gap);
    const DbCredentials credentials = DbCredentials::fromSettings(&config);

    std::vector<std::unique_ptr<DbConnection>> connections;
    try {
        for (const QString& path : parsed.files)
            connections.push_back(attachDataFile(path, credentials));
    } catch (const std::exception& error) {
        print(err, QString("kandelo-cli life: %1\n").arg(errorMessage(error)));
        return 2;
    }

    std::vector<FileLamp> lamps;
    for (std::size_t index = 0; index < connections.size(); ++index) {
        const QString& file = parsed.files[static_cast<int>(index)];
        // A file that attaches may still fail to read (damaged pages): it is a file that cannot
        // be read all the same.
        try {
            for (FileLamp& lamp : DataFileLife::readLamps(*connections[index], settings)) {
                lamp.file = file;
                lamps.push_back(std::move(lamp));
            }
            connections[index]->disconnectDatabase();
        } catch (const std::exception& error) {
            print(err, QString("kandelo-cli life: %1: %2\n").arg(file, errorMessage(error)));
            return 2;
        }
    }
    try {
        const auto fit = fitWeibull(DataFileLife::observationsInHours(lamps));
        if (parsed.json)
            std::fputs(LifeReport::json(lamps, fit).constData(), out);
        else
            print(out, LifeReport::table(lamps, fit));
    } catch (const std::exception& error) {
        print(err, QString("kandelo-cli life: %1\n").arg(errorMessage(error)));
        return 1;
    }
    return 0;
}
