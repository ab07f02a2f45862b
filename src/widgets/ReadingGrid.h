#pragma once

#include <QTableView>

class ReadingGridModel;

// The side grid of a tester page: the rows of its readings table, times as dates and times,
// columns as wide as their values. While the operator keeps it at its bottom it follows the
// newest rows as they arrive; scrolled away, it stays where the operator put it until scrolled
// back to the bottom.
class ReadingGrid : public QTableView {
    Q_OBJECT
public:
    explicit ReadingGrid(QWidget* parent = nullptr);

    // The rows to show; the grid reads them through a model of its own (model()).
    void setReadings(QAbstractItemModel* readings);
    bool followsNewRows() const { return m_follow; }

private:
    void rowsArrived();
    void fitColumns();

    ReadingGridModel* m_shownModel;
    bool m_follow = true;
};
