#pragma once

#include <QStringList>
#include <QVector>
#include <QtGlobal>

// Where the time axis puts its labels and what they read. Labels sit at clock times an operator
// would pick: whole multiples of the Step counted from midnight (1, 2, 5, 10, 15, 20 or 30
// seconds or minutes, 1, 2, 3, 4, 6, 8 or 12 hours, whole days, weeks from Monday), whatever the
// window's left edge is, and are thinned to a coarser such interval when they would crowd.
// Date-times count days of the local wall clock, so the same arithmetic holds on days when the
// clock changes.
namespace LabelSpacing {

// Seconds between two labels for a Step of stepSeconds over rangeSeconds, where at most
// maxLabels labels fit: the finest round interval that is a whole multiple of the Step.
qint64 labelInterval(qint64 stepSeconds, double rangeSeconds, int maxLabels);

// The label times in [lower, upper] for that interval: midnights for whole days, Mondays'
// midnights for whole weeks.
QVector<double> labelTimes(double lower, double upper, qint64 intervalSeconds);

// Whether [lower, upper] reaches into more than one calendar day, so that labels need a date.
bool spansDays(double lower, double upper);

// The labels' texts: the time of day (with seconds when the interval is not whole minutes);
// when dated, the first label and the first of each day also carry the date ("dd.MM hh:mm").
QStringList labelTexts(const QVector<double>& times, qint64 intervalSeconds, bool dated);

} // namespace LabelSpacing
