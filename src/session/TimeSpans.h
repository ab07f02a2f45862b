#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The named time spans that the View Window, Step and Scroll lists offer.
namespace TimeSpans {

// Span in days of the member named "dt" + itemText (e.g. "OneHour"), or nullopt for a name
// that is not a member.
std::optional<double> spanDays(const QString& itemText);

// The fixed spans, then WholeTest.
QStringList viewWindowItems();
// The View Window item that shows everything from the first reading to the newest; it has no
// span of its own.
bool isWholeTest(const QString& itemText);
// The right end of a whole-test window that starts at first: the newest reading, rounded up to
// whole Scroll spans (at least one), so that during a run the window grows by a Scroll span at a
// time rather than with every reading.
double wholeTestEnd(double first, double newest, double scroll);
QStringList stepItems(); // also the Scroll items

// The span a list stands for: its item's span, or the list's default when nothing is selected,
// so a page always has a positive span.
double spanOrDefault(const QString& itemText, const QString& defaultItem);

inline const QString kDefaultViewWindow = QStringLiteral("OneHour");
inline const QString kDefaultStep = QStringLiteral("OneMinute");
inline const QString kDefaultScroll = QStringLiteral("ThirtySeconds");
inline const QString kWholeTest = QStringLiteral("WholeTest");

} // namespace TimeSpans
