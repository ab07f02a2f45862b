#include "cli/RecordArguments.h"

#include <stdexcept>

namespace {
const int kLamps = 5;
const int kMaxPort = 255;
} // namespace

RecordArguments RecordArguments::parse(const QStringList& arguments) {
    RecordArguments parsed;
    bool hasSerialNumbers = false;
    for (int index = 0; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        auto value = [&]() -> QString {
            if (index + 1 >= arguments.size())
                throw std::invalid_argument(argument.toStdString() + " needs a value");
            return arguments[++index];
        };
        auto number = [&](int lowest, int highest) {
            const QString text = value();
            bool ok = false;
            const int result = text.toInt(&ok);
            if (!ok || result < lowest || result > highest)
                throw std::invalid_argument(argument.toStdString() + ": not a number from " +
                                            std::to_string(lowest) + " to " + std::to_string(highest) + ": " +
                                            text.toStdString());
            return result;
        };
        if (argument == "--port") {
            parsed.port = number(1, kMaxPort);
        } else if (argument == "--file") {
            parsed.file = value();
        } else if (argument == "--sn") {
            parsed.serialNumbers = value().split(',');
            hasSerialNumbers = true;
        } else if (argument == "--config") {
            parsed.config = value();
        } else if (argument == "--status-every") {
            parsed.statusSeconds = number(1, 24 * 3600);
        } else if (argument == "--listen") {
            parsed.listen = ListenAddress::parse(value());
        } else {
            throw std::invalid_argument("unknown argument " + argument.toStdString());
        }
    }
    if (parsed.port == 0)
        throw std::invalid_argument("no port given (--port N)");
    if (parsed.file.isEmpty())
        throw std::invalid_argument("no data file given (--file FILE)");
    if (parsed.serialNumbers.size() > kLamps)
        throw std::invalid_argument("more than five serial numbers");
    if (!hasSerialNumbers)
        parsed.serialNumbers.clear();
    while (parsed.serialNumbers.size() < kLamps)
        parsed.serialNumbers << QString();
    return parsed;
}
