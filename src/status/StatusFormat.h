#pragma once

#include "session/TesterStatus.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The testers' status as other tools read it. Pure: the same testers give the same text.
namespace StatusFormat {

// The Prometheus text exposition format (version 0.0.4): every figure as a sample labelled with
// its tester (and lamp), a figure nobody knows yet (a lamp's value before the first reading, the
// time since a line before the first line) left out rather than made up.
QByteArray prometheusText(const std::vector<TesterStatus>& testers);
// The same figures with the lamps' states and the alarms' texts, as a JSON object
// {"testers": [...]}; an unknown figure is null.
QByteArray json(const std::vector<TesterStatus>& testers);

// A label value as the text format wants it: backslash, double quote and line feed escaped.
QString escapeLabelValue(const QString& value);
// A sample value: whole numbers without a point or exponent, others in the shortest form that
// reads back as the same double, and NaN, +Inf and -Inf as the format spells them.
QString sampleValue(double value);

} // namespace StatusFormat
