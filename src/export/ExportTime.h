#pragma once

#include <QString>
#include <optional>

// A time an operator gives to bound an export, as a date-time day number: an ISO 8601 date-time
// ("2026-03-29T14:30", seconds and milliseconds optional, a space allowed for the T) read as
// local time, or with "Z" or an offset, turned into the local time the readings are stored in;
// a date alone for its midnight; or a day number as the file stores it. Nothing for anything else.
std::optional<double> parseExportTime(const QString& text);
