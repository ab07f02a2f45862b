#include "life/WeibullPaperLayout.h"

#include <algorithm>
#include <cmath>

namespace WeibullPaper {

namespace {

constexpr double kLowestPercent = 1;
constexpr double kHighestPercent = 99;
// So that no point or label sits on the frame.
constexpr double kMarginShare = 0.06;

std::vector<Tick> ticksOf(double lowHours, double highHours, std::initializer_list<int> multiples) {
    std::vector<Tick> ticks;
    const int first = static_cast<int>(std::floor(std::log10(lowHours)));
    const int last = static_cast<int>(std::ceil(std::log10(highHours)));
    for (int decade = first; decade <= last; ++decade)
        for (int multiple : multiples) {
            const double hours = multiple * std::pow(10.0, decade);
            if (hours >= lowHours && hours <= highHours)
                ticks.push_back({std::log(hours), QString::number(hours, 'g', 12)});
        }
    return ticks;
}

std::pair<double, double> widened(double low, double high) {
    const double margin = high > low ? (high - low) * kMarginShare : 0.5;
    return {low - margin, high + margin};
}

} // namespace

std::vector<Tick> timeTicks(double lowHours, double highHours) {
    if (!(lowHours > 0) || !(highHours >= lowHours) || !std::isfinite(highHours))
        return {};
    if (std::log10(highHours / lowHours) > 4)
        return ticksOf(lowHours, highHours, {1});
    std::vector<Tick> ticks = ticksOf(lowHours, highHours, {1, 2, 5});
    // A narrow range, as a large shape gives, still gets numbers to read the hours by.
    if (ticks.size() < 2)
        ticks = ticksOf(lowHours, highHours, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    return ticks;
}

std::vector<Tick> percentTicks(double minimumGap) {
    std::vector<Tick> ticks;
    for (double percent : {10.0, 50.0, 63.2, 90.0, 1.0, 99.0, 20.0, 5.0, 2.0}) {
        const double y = paperY(percent / 100);
        const bool crowded = std::any_of(ticks.begin(), ticks.end(), [&](const Tick& kept) {
            return std::abs(kept.position - y) < minimumGap;
        });
        if (!crowded)
            ticks.push_back({y, QString::number(percent, 'g', 3)});
    }
    std::sort(ticks.begin(), ticks.end(),
              [](const Tick& a, const Tick& b) { return a.position < b.position; });
    return ticks;
}

Layout layout(const std::vector<Point>& failures, const std::optional<WeibullEstimate>& fit) {
    Layout result;
    std::vector<double> xs;
    double lowY = paperY(kLowestPercent / 100);
    double highY = paperY(kHighestPercent / 100);
    for (const Point& point : failures) {
        xs.push_back(point.x);
        lowY = std::min(lowY, point.y);
        highY = std::max(highY, point.y);
    }
    if (fit && fit->shape > 0 && fit->scale > 0) {
        const auto lineX = [&](double y) { return std::log(fit->scale) + y / fit->shape; };
        result.line = {{lineX(lowY), lowY}, {lineX(highY), highY}};
        xs.push_back(result.line.front().first);
        xs.push_back(result.line.back().first);
        const auto mark = [&](const QString& label, double fraction, double life,
                              const std::pair<double, double>& bounds) {
            result.marks.push_back(
                {label, std::log(life), paperY(fraction), std::log(bounds.first), std::log(bounds.second)});
            xs.push_back(result.marks.back().lowX);
            xs.push_back(result.marks.back().highX);
        };
        mark("B10", 0.10, fit->b10, fit->b10Bounds);
        mark("B50", 0.50, fit->b50, fit->b50Bounds);
    }
    std::erase_if(xs, [](double x) { return !std::isfinite(x); });
    if (xs.empty())
        xs = {0, std::log(1000.0)}; // 1 to 1000 hours until there is something to show
    const auto [lowX, highX] = std::minmax_element(xs.begin(), xs.end());
    result.xRange = widened(*lowX, *highX);
    result.yRange = widened(lowY, highY);
    result.timeTicks = timeTicks(std::exp(result.xRange.first), std::exp(result.xRange.second));
    result.percentTicks = percentTicks();
    return result;
}

} // namespace WeibullPaper
