#include "widgets/ReadingGridModel.h"

#include "util/DateTime.h"

#include <QLocale>

namespace {

// The column of the readings table that holds the time of each reading.
const QString kTimeColumnName = QStringLiteral("SIGNAL_TIME");

// The locale's short date and time, with seconds where its short time has none.
QString shortFormatWithSeconds(const QLocale& locale) {
    QString format = locale.dateTimeFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1Char('s'))) {
        const qsizetype minutes = format.lastIndexOf(QLatin1String("mm"));
        if (minutes >= 0)
            format.insert(minutes + 2, QLatin1String(":ss"));
    }
    return format;
}

} // namespace

ReadingGridModel::ReadingGridModel(QObject* parent)
    : QIdentityProxyModel(parent), m_timeFormat(shortFormatWithSeconds(QLocale())) {
    // A readings table gets its columns when it is opened, which resets the model.
    connect(this, &QAbstractItemModel::modelReset, this, &ReadingGridModel::findTimeColumn);
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, &ReadingGridModel::findTimeColumn);
}

void ReadingGridModel::findTimeColumn() {
    m_timeColumn = -1;
    for (int column = 0; sourceModel() && column < sourceModel()->columnCount(); ++column) {
        const QString name = sourceModel()->headerData(column, Qt::Horizontal).toString();
        if (name.compare(kTimeColumnName, Qt::CaseInsensitive) == 0)
            m_timeColumn = column;
    }
}

QString ReadingGridModel::timeText(double days) const {
    return QLocale().toString(DateTime::toQDateTime(days), m_timeFormat);
}

QVariant ReadingGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() != m_timeColumn ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QIdentityProxyModel::data(index, role);
    const QString stored = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
    if (role == Qt::ToolTipRole)
        return stored;
    bool isNumber = false;
    const double days = stored.toDouble(&isNumber);
    return isNumber ? timeText(days) : stored;
}
