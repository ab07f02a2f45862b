#include "widgets/ReadingGrid.h"

#include "util/DateTime.h"
#include "widgets/ReadingGridModel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <algorithm>

namespace {

// Widths are set when the table's columns become known, from the widest text each column can
// hold, so that later rows fit too and the operator's own widths stay. A lamp value is at most
// this wide.
const QString kWidestValue = QStringLiteral("-9999.9");
// A time whose date and time of day have two digits wherever a locale allows one.
const QDateTime kWidestTime(QDate(2000, 12, 28), QTime(23, 58, 58));

} // namespace

ReadingGrid::ReadingGrid(QWidget* parent) : QTableView(parent), m_shownModel(new ReadingGridModel(this)) {
    setModel(m_shownModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setShowGrid(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultSectionSize(20);
    // Only the operator moves the grid away from its bottom: a scroll bar that reaches it again
    // follows new rows again.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { m_follow = value >= verticalScrollBar()->maximum(); });
    connect(m_shownModel, &QAbstractItemModel::rowsInserted, this, &ReadingGrid::rowsArrived);
    connect(m_shownModel, &QAbstractItemModel::modelReset, this, &ReadingGrid::fitColumns);
}

void ReadingGrid::setReadings(QAbstractItemModel* readings) {
    m_shownModel->setSourceModel(readings);
}

void ReadingGrid::rowsArrived() {
    // Rows fetched while older rows are still to be read are not the newest: following them
    // would read the whole table.
    if (m_follow && !m_shownModel->canFetchMore(QModelIndex()))
        scrollToBottom();
}

void ReadingGrid::fitColumns() {
    const int margin = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    const int timeColumn = m_shownModel->timeColumn();
    for (int column = 0; column < m_shownModel->columnCount(); ++column) {
        const QString widest = column == timeColumn
                                   ? m_shownModel->timeText(DateTime::fromQDateTime(kWidestTime))
                                   : kWidestValue;
        const int width = std::max({horizontalHeader()->sectionSizeHint(column), sizeHintForColumn(column),
                                    fontMetrics().horizontalAdvance(widest) + margin});
        setColumnWidth(column, width);
    }
}
