#include "notify/EventNames.h"

#include <array>
#include <utility>

namespace {

using Kind = TesterEvent::Kind;

// Receivers' filters and operators' Config.ini files rely on these names.
const std::array<std::pair<Kind, const char*>, 12> kNames{{
    {Kind::LampFailed, "lamp_failed"},
    {Kind::InstrumentSilent, "instrument_silent"},
    {Kind::InstrumentBack, "instrument_back"},
    {Kind::RowsNotRecorded, "rows_not_recorded"},
    {Kind::ServerUnreachable, "server_unreachable"},
    {Kind::ServerBack, "server_back"},
    {Kind::FallingBehind, "falling_behind"},
    {Kind::DiskLow, "disk_low"},
    {Kind::RunInterrupted, "run_interrupted"},
    {Kind::RunResumed, "run_resumed"},
    {Kind::RunStarted, "run_started"},
    {Kind::RunStopped, "run_stopped"},
}};

} // namespace

namespace EventNames {

QString of(TesterEvent::Kind kind) {
    for (const auto& [known, name] : kNames) {
        if (known == kind)
            return name;
    }
    return QString();
}

std::optional<TesterEvent::Kind> find(const QString& name) {
    for (const auto& [kind, known] : kNames) {
        if (name.compare(known, Qt::CaseInsensitive) == 0)
            return kind;
    }
    return std::nullopt;
}

QStringList all() {
    QStringList names;
    for (const auto& entry : kNames)
        names << entry.second;
    return names;
}

} // namespace EventNames
