/*
 * Adds one table row per reading: it inserts, sets SIGNAL_TIME and the five SIGNAL columns from
 * the texts in order, then posts.
 */
#include "session/TableReadingRecorder.h"

#include "datafile/DbTable.h"

void TableReadingRecorder::appendReading(double time, const std::array<QString, 5>& valueTexts) {
    static const QString kColumns[5] = {"SIGNAL_1", "SIGNAL_2", "SIGNAL_3", "SIGNAL_4", "SIGNAL_5"};
    m_table.insert();
    m_table.setFieldValue("SIGNAL_TIME", time);
    for (std::size_t i = 0; i < valueTexts.size(); ++i)
        m_table.setFieldValue(kColumns[i], valueTexts[i]);
    m_table.post();
}
