#pragma once

#include "life/WeibullPaper.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// What a Weibull plot shows on probability paper, in paper coordinates (x = ln hours, y = paperY
// of the fraction failed), worked out without a widget so that a plot only has to draw it.
namespace WeibullPaper {

struct Tick {
    double position = 0;
    QString label;
};

// A life read off the fitted line, marked at its fraction failed with its 90 % bounds as a
// horizontal bar.
struct LifeMark {
    QString label; // "B10"
    double x = 0;
    double y = 0;
    double lowX = 0;
    double highX = 0;
};

struct Layout {
    std::pair<double, double> xRange;
    std::pair<double, double> yRange;
    std::vector<Tick> timeTicks;
    std::vector<Tick> percentTicks;
    // The fitted line from 1 % to 99 % failed, or further where the failures lie; empty without a fit.
    std::vector<std::pair<double, double>> line;
    std::vector<LifeMark> marks;
};

// Hours at round values (1, 2, 5, 10, 20, 50, ...) between low and high, at x = ln(hours); over
// more than four decades only the powers of ten, so that the labels never crowd.
std::vector<Tick> timeTicks(double lowHours, double highHours);
// 1, 2, 5, 10, 20, 50, 63.2 (where the scale lies), 90 and 99 % failed, in rising order. Where
// two would lie closer than minimumGap (in paper y, as a label's height is on a short plot), the
// one read more often stays: 10, 50, 63.2, 90, 1, 99, 20, 5, 2.
std::vector<Tick> percentTicks(double minimumGap = 0);
// The failures, the fitted line, B10 and B50 with their bounds, and ranges that hold them all.
Layout layout(const std::vector<Point>& failures, const std::optional<WeibullEstimate>& fit);

} // namespace WeibullPaper
