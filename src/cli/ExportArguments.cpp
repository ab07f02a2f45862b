#include "cli/ExportArguments.h"

#include "export/ExportTime.h"

#include <stdexcept>

ExportArguments ExportArguments::parse(const QStringList& arguments) {
    ExportArguments parsed;
    QStringList files;
    for (int index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        auto value = [&]() {
            if (index + 1 >= arguments.size())
                throw std::invalid_argument(argument.toStdString() + " needs a value");
            return arguments[++index];
        };
        auto time = [&]() {
            const QString text = value();
            const std::optional<double> days = parseExportTime(text);
            if (!days)
                throw std::invalid_argument(argument.toStdString() + ": not a time: " + text.toStdString() +
                                            " (give a local time such as 2026-03-29T14:30, or a day number)");
            return *days;
        };
        if (argument == "--from") {
            parsed.choice.from = time();
        } else if (argument == "--to") {
            parsed.choice.to = time();
        } else if (argument == "--every") {
            const QString text = value();
            bool isNumber = false;
            const double seconds = text.toDouble(&isNumber);
            if (!isNumber || !(seconds > 0) || seconds > 1e9)
                throw std::invalid_argument("--every: not a number of seconds above zero: " +
                                            text.toStdString());
            parsed.choice.everySeconds = seconds;
        } else if (argument == "--format") {
            const QString text = value();
            if (text != "csv" && text != "xlsx")
                throw std::invalid_argument("--format: csv or xlsx, not " + text.toStdString());
            parsed.workbook = text == "xlsx";
        } else if (argument.startsWith("--")) {
            throw std::invalid_argument("unknown option " + argument.toStdString());
        } else {
            files << argument;
        }
    }
    if (files.size() != 2)
        throw std::invalid_argument(files.size() < 2 ? "give the data file and the file to write"
                                                     : "more than one data file and one file to write");
    parsed.file = files[0];
    parsed.target = files[1];
    if (parsed.choice.from && parsed.choice.to && *parsed.choice.from > *parsed.choice.to)
        throw std::invalid_argument("--from is later than --to");
    if (parsed.workbook && parsed.choice.needsTime())
        throw std::invalid_argument(
            "--format xlsx writes every reading; --from, --to and --every work with csv");
    return parsed;
}
