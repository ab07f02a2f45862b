/*
 * Builds lines character by character; a carriage return completes one, left empty unless exactly
 * kLineLength long.
 */
#include "acquisition/LineAssembler.h"

LineAssembler::Result LineAssembler::feed(QChar c) {
    if (c == QChar('\r')) {
        m_completed = m_pending.size() == kLineLength ? m_pending : QString();
        m_pending.clear();
        return Result::LineEnded;
    }
    if (m_pending.size() < kMaxPending)
        m_pending += c;
    return Result::Pending;
}
