#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The named time spans that the View Window, Step and Scroll lists offer.
namespace TimeSpans {

// Span in days of the member named "dt" + itemText (e.g. "OneHour"), or nullopt for a name
// that is not a member.
std::optional<double> spanDays(const QString& itemText);

QStringList viewWindowItems();
QStringList stepItems(); // also the Scroll items

// The span a list stands for: its item's span, or the list's default when nothing is selected,
// so a page always has a positive span.
double spanOrDefault(const QString& itemText, const QString& defaultItem);

inline const QString kDefaultViewWindow = QStringLiteral("OneHour");
inline const QString kDefaultStep = QStringLiteral("OneMinute");
inline const QString kDefaultScroll = QStringLiteral("ThirtySeconds");

} // namespace TimeSpans
