#include "tester/ZoomRule.h"

#include <cstdlib>

namespace ZoomRule {

double valueAtPixel(const AxisScale& axis, double pixel) {
    const double span = axis.endPixel - axis.startPixel;
    if (span == 0)
        return axis.max;
    return axis.max - (pixel - axis.startPixel) / span * (axis.max - axis.min);
}

Range zoomRange(const std::vector<AxisScale>& customAxes, double y0, double y1, Range lamp5) {
    Range range{0, 0};
    for (const AxisScale& axis : customAxes) {
        if (axis.startPixel < y0 && y0 < axis.endPixel)
            range = {valueAtPixel(axis, y0), valueAtPixel(axis, y1)};
    }
    if (range.lo == 0 && range.hi == 0)
        range = lamp5;
    return range;
}

DragAction dragAction(int dx, int dy) {
    if (std::abs(dx) <= kMinimumDragPixels || std::abs(dy) <= kMinimumDragPixels)
        return DragAction::None;
    return dx > 0 ? DragAction::Zoom : DragAction::Undo;
}

} // namespace ZoomRule
