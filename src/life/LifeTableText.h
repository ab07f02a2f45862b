#pragma once

#include "life/DataFileLife.h"
#include "life/WeibullFit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The lamps of one or several data files and their fit as rows of text cells, and those rows as
// tab-separated text (for the clipboard) or as CSV (for a file), both read by spreadsheets.
namespace LifeTableText {

// File, channel, serial number, state, burn hours, failure time; the hours as a number with all
// the precision a spreadsheet may want to compute with.
QStringList lampHeader();
QStringList lampRow(const FileLamp& lamp);
// The same for the eye, as the window's table shows it: the burn time as "12 min" or "512.3 h".
QStringList shownHeader();
QStringList shownRow(const FileLamp& lamp);
// The fit with its 90 % bounds, or why there is none and the burn hours of all lamps; the first
// row begins with "Weibull fit" either way.
QList<QStringList> fitRows(const std::optional<WeibullEstimate>& fit, const std::vector<FileLamp>& lamps);
// The header and a row per lamp: what a CSV reader takes for the table.
QList<QStringList> tableRows(const std::vector<FileLamp>& lamps);
// The table, an empty row, then the fit rows in a block of their own.
QList<QStringList> allRows(const std::vector<FileLamp>& lamps, const std::optional<WeibullEstimate>& fit);
// Where the fit of a table saved as CSV goes: beside it, "life.csv" -> "life-fit.csv".
QString fitCsvPath(const QString& tablePath);

// One line per row, cells separated by tabs; a tab or line break inside a cell becomes a blank.
QString tabSeparated(const QList<QStringList>& rows);
// RFC 4180: cells separated by commas, lines ended by CR LF, a cell holding a comma, a quote or a
// line break quoted with its quotes doubled.
QString commaSeparated(const QList<QStringList>& rows);

// "no fit: fewer than two failures", or why else there is none.
QString noFitText(const std::vector<FileLamp>& lamps);

} // namespace LifeTableText
