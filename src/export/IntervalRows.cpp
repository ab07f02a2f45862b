/*
 * Feeds readings into one open bucket and hands back the finished bucket whenever a reading's
 * position on the grid changes; finish gives back the last one.
 */
#include "export/IntervalRows.h"

IntervalRows::IntervalRows(double widthInDays) {
    m_grid.width = widthInDays;
}

std::optional<ReadingBucket> IntervalRows::add(double time, const ReadingScan::LampValues& values) {
    std::optional<ReadingBucket> closed;
    // The first reading sets the grid's origin, so intervals are counted from that reading.
    if (!m_open) {
        m_grid.origin = time;
        m_position = 0;
        m_open.emplace();
    } else if (const double position = m_grid.position(time); position != m_position) {
        closed = std::move(m_open);
        m_open.emplace();
        m_position = position;
    }
    m_open->add(time, values);
    return closed;
}

std::optional<ReadingBucket> IntervalRows::finish() {
    std::optional<ReadingBucket> last = std::move(m_open);
    m_open.reset();
    return last;
}
