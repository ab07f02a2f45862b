/*
 * Translates between event kinds and the fixed lower-case names kept in one table, the only place
 * a kind gets its name. of and find search that table linearly, one in each direction. all lists
 * the names in table order, which is the order describe and the Events= parsing walk.
 */
#include "notify/EventNames.h"

#include <algorithm>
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

// A kind missing from the table gives an empty name.
QString of(TesterEvent::Kind kind) {
    const auto found =
        std::find_if(kNames.begin(), kNames.end(), [kind](const auto& entry) { return entry.first == kind; });
    return found == kNames.end() ? QString() : QString(found->second);
}

std::optional<TesterEvent::Kind> find(const QString& name) {
    const auto found = std::find_if(kNames.begin(), kNames.end(), [&name](const auto& entry) {
        // Letter case is ignored, so "Lamp_Failed" finds LampFailed.
        return name.compare(entry.second, Qt::CaseInsensitive) == 0;
    });
    return found == kNames.end() ? std::nullopt : std::optional(found->first);
}

QStringList all() {
    QStringList names;
    for (const auto& entry : kNames)
        names << entry.second;
    return names;
}

} // namespace EventNames
