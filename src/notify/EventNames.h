#pragma once

#include "session/TesterEvent.h"

#include <QString>
#include <QStringList>
#include <optional>

// The names of the events as receivers see them (the "event" field, KANDELO_EVENT) and as
// Config.ini's [Notify] Events= lists them.
namespace EventNames {

QString of(TesterEvent::Kind kind);
// The kind a name stands for, in any letter case; empty for a name that is none.
std::optional<TesterEvent::Kind> find(const QString& name);
// Every name, in the order of the kinds.
QStringList all();

} // namespace EventNames
