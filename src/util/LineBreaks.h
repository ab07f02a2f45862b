#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

// Where a line drawn through readings in time order breaks. Two consecutive readings further apart
// than the gap were not taken in one stretch (the run paused, the instrument went quiet), and a
// straight segment between them would show a steady change that never happened.
//
// Keys are date-time day numbers. A step no wider than two pixel columns is never broken: it cannot
// be seen, and the points a thinned view keeps of one column are not neighbours, so their steps
// say nothing about gaps.
class LineBreaks {
public:
    // gapSeconds: a step longer than this breaks the line; not finite breaks nothing.
    // daysPerColumn: the width of a pixel column; 0 where no picture is drawn.
    LineBreaks(double gapSeconds, double daysPerColumn);

    // True when readings at these times are not joined.
    bool between(double earlier, double later) const { return later - earlier > m_step; }

    // Where the stretches of points [begin, end), ordered by key, start: begin first, then each
    // point that follows a break. Looks at about one point per two columns, not at every point.
    template <class Iterator> std::vector<Iterator> stretchStarts(Iterator begin, Iterator end) const {
        std::vector<Iterator> starts;
        if (begin == end)
            return starts;
        starts.push_back(begin);
        if (!std::isfinite(m_step))
            return starts;
        auto before = [](const auto& point, double key) { return point.key < key; };
        for (Iterator it = begin; it != end;) {
            // Every point closer to `it` than the step is in its stretch; only the step out of
            // that run of points can break.
            Iterator next = std::lower_bound(it + 1, end, it->key + m_step, before);
            if (next == end)
                break;
            if (between((next - 1)->key, next->key))
                starts.push_back(next);
            it = next;
        }
        return starts;
    }

private:
    double m_step = std::numeric_limits<double>::infinity();
};
