/*
 * Maps the names in the Step/Scroll and View Window lists to span lengths in days, and computes
 * where a whole-test window ends. Step names are searched first, but SixHours, OneDay and OneWeek
 * have equal seconds in both tables, so the order changes no result.
 */
#include "session/TimeSpans.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace TimeSpans {

namespace {
struct Span {
    const char* name;
    int seconds;
};

constexpr int kDay = 86400;
constexpr std::array<Span, 10> kStepSpans{{{"OneSecond", 1},
                                           {"FiveSeconds", 5},
                                           {"TenSeconds", 10},
                                           {"FifteenSeconds", 15},
                                           {"ThirtySeconds", 30},
                                           {"OneMinute", 60},
                                           {"FiveMinutes", 300},
                                           {"SixHours", 21600},
                                           {"OneDay", kDay},
                                           {"OneWeek", 7 * kDay}}};
constexpr std::array<Span, 10> kViewSpans{{{"TenMinutes", 600},
                                           {"FifteenMinutes", 900},
                                           {"ThirtyMinutes", 1800},
                                           {"OneHour", 3600},
                                           {"TwoHours", 7200},
                                           {"SixHours", 21600},
                                           {"TwelveHours", 43200},
                                           {"OneDay", kDay},
                                           {"OneWeek", 7 * kDay},
                                           {"ThirtyDays", 30 * kDay}}};

template <std::size_t N> QStringList names(const std::array<Span, N>& spans) {
    QStringList list;
    for (const Span& span : spans)
        list.append(QString::fromLatin1(span.name));
    return list;
}

template <std::size_t N>
std::optional<double> find(const std::array<Span, N>& spans, const QString& itemText) {
    for (const Span& span : spans) {
        if (itemText == QLatin1String(span.name))
            return span.seconds / 86400.0;
    }
    return std::nullopt;
}
} // namespace

std::optional<double> spanDays(const QString& itemText) {
    if (auto span = find(kStepSpans, itemText))
        return span;
    return find(kViewSpans, itemText);
}

QStringList viewWindowItems() {
    // WholeTest comes last and has no entry in either table, so spanDays returns nullopt for it.
    return names(kViewSpans) << kWholeTest;
}

bool isWholeTest(const QString& itemText) {
    return itemText == kWholeTest;
}

double wholeTestEnd(double first, double newest, double scroll) {
    // With no positive Scroll span, the window ends at the newest reading, or at first if that is
    // later.
    if (scroll <= 0)
        return std::max(newest, first);
    // A reading a rounding error past a whole span does not open another.
    const double spans = std::ceil((newest - first) / scroll - 1e-9);
    // At least one span is kept, so a test with one reading still shows a full Scroll span. The
    // end never falls before newest.
    return std::max(first + std::max(spans, 1.0) * scroll, newest);
}

QStringList stepItems() {
    return names(kStepSpans);
}

double spanOrDefault(const QString& itemText, const QString& defaultItem) {
    if (auto span = spanDays(itemText))
        return *span;
    // The default item must name a span in one of the tables, because the optional is dereferenced
    // without a check.
    return *spanDays(defaultItem);
}

} // namespace TimeSpans
