/*
 * Reads every timed reading through one cursor in a read-only snapshot transaction, so all rows
 * come from one stable view of the data. Each reading goes to the visitor in a LampValues array
 * that is reused from row to row. Progress, when given, advances by one for each reading.
 */
#include "datafile/ReadingScan.h"

#include "datafile/DataFileFormat.h"
#include "datafile/DbConnection.h"
#include "datafile/FbAttachment.h"
#include "util/WorkProgress.h"

namespace ReadingScan {

QString readingsSql(Order order) {
    QString sql =
        QStringLiteral("SELECT SIGNAL_TIME, SIGNAL_1, SIGNAL_2, SIGNAL_3, SIGNAL_4, SIGNAL_5 FROM %1 "
                       "WHERE SIGNAL_TIME IS NOT NULL")
            .arg(QString::fromLatin1(DataFileFormat::kSignalsTable));
    return order == Order::ByTime ? sql + QStringLiteral(" ORDER BY SIGNAL_TIME") : sql;
}

void forEach(DbConnection& connection, Order order,
             const std::function<void(double time, const LampValues& values)>& visit,
             WorkProgress* progress) {
    if (progress)
        progress->beginPass();
    LampValues values;
    for (fb::Cursor cursor(connection.attachment(), readingsSql(order), fb::TransactionKind::SnapshotRead);
         !cursor.atEnd(); cursor.next()) {
        const fb::RowMessage& row = cursor.row();
        // Column 0 is the time, so lamp i sits in column i + 1. A NULL clears the slot, so no
        // value from the previous row can remain in it.
        for (int lamp = 0; lamp < kLamps; ++lamp) {
            if (row.isNull(lamp + 1))
                values[lamp].reset();
            else
                values[lamp] = row.asDouble(lamp + 1);
        }
        visit(row.asDouble(0), values);
        if (progress)
            progress->advance();
    }
}

} // namespace ReadingScan
