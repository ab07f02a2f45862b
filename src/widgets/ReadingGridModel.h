#pragma once

#include <QIdentityProxyModel>

// The rows of a readings table as the side grid shows them: the time column, which holds day
// numbers, reads as a date and time in the locale's short form with seconds (readings come
// several a second); its tooltip keeps the stored number. Every other column is passed through.
class ReadingGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit ReadingGridModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The source column that holds the reading times; -1 when there is none.
    int timeColumn() const { return m_timeColumn; }
    // A time as the grid shows it.
    QString timeText(double days) const;

private:
    void findTimeColumn();

    QString m_timeFormat;
    int m_timeColumn = -1;
};
