#include "session/TimeSpans.h"

#include <array>

namespace TimeSpans {

namespace {
struct Span {
    const char* name;
    int seconds;
};

constexpr std::array<Span, 7> kStepSpans{{{"OneSecond", 1},
                                          {"FiveSeconds", 5},
                                          {"TenSeconds", 10},
                                          {"FifteenSeconds", 15},
                                          {"ThirtySeconds", 30},
                                          {"OneMinute", 60},
                                          {"FiveMinutes", 300}}};
constexpr std::array<Span, 8> kViewSpans{{{"TenMinutes", 600},
                                          {"FifteenMinutes", 900},
                                          {"ThirtyMinutes", 1800},
                                          {"OneHour", 3600},
                                          {"TwoHours", 7200},
                                          {"SixHours", 21600},
                                          {"TwelveHours", 43200},
                                          {"OneDay", 86400}}};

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
    return names(kViewSpans);
}

QStringList stepItems() {
    return names(kStepSpans);
}

double spanOrDefault(const QString& itemText, const QString& defaultItem) {
    if (auto span = spanDays(itemText))
        return *span;
    return *spanDays(defaultItem);
}

} // namespace TimeSpans
