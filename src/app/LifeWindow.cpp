/*
 * Shows lamp life gathered from one or more data files: a table of lamps, a line with the Weibull
 * fit, and the failures drawn on Weibull paper. addFile queues a path, and readNext takes the head
 * of the queue and starts a background job that opens its own connection and fills m_readLamps,
 * while a 200 ms timer copies the job's progress to the bar. When the job finishes, onFileRead
 * merges the lamps only if the job completed, starts the next file, and then shows any error.
 * showLamps refits over all lamps and redraws the table, the label and the plot, and
 * fitPercentLabels thins the percent ticks whenever the plot lays itself out.
 */
#include "app/LifeWindow.h"

#include "app/MainWindowDialogs.h"
#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "life/LampStateText.h"
#include "life/LifeTableText.h"
#include "life/WeibullPaper.h"
#include "life/WeibullPaperLayout.h"
#include "util/ErrorGuard.h"
#include "util/KandeloError.h"
#include "util/Prompts.h"
#include "util/WorkProgress.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

LifeWindow::LifeWindow(QWidget* parent, Prompts& prompts, QThreadPool& pool, const LifeSettings& settings,
                       const DbCredentials& credentials, const QString& dataFolder)
    : QWidget(parent, Qt::Window), m_prompts(prompts), m_settings(settings), m_credentials(credentials),
      m_dataFolder(dataFolder), m_job(pool) {
    // The end of each read is handled through guarded with the window's prompts, like the buttons
    // below.
    connect(&m_job, &BackgroundJob::finished, this, [this] { guarded(m_prompts, [&] { onFileRead(); }); });
    setObjectName("lifeWindow");
    setWindowTitle("Lamp Life");
    resize(900, 640);

    m_table = new QTableWidget(0, LifeTableText::shownHeader().size(), this);
    m_table->setObjectName("lifeTable");
    m_table->setAccessibleName("Lamps");
    m_table->setHorizontalHeaderLabels(LifeTableText::shownHeader());
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_fitLabel = new QLabel(this);
    m_fitLabel->setObjectName("fitLabel");
    m_fitLabel->setAccessibleName("Weibull fit");
    m_fitLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_fitLabel->setWordWrap(true);

    m_plot = new QCustomPlot(this);
    m_plot->setObjectName("weibullPlot");
    m_plot->setAccessibleName("Weibull probability plot");
    m_plot->xAxis->setLabel("Hours");
    m_plot->yAxis->setLabel("Failed (%)");
    // plotFailures addresses these three graphs by index: 0 holds the failure points, 1 the fitted
    // line, and 2 the B10 and B50 marks. Adding them in another order would swap what is drawn.
    m_plot->addGraph(); // the failures
    m_plot->graph(0)->setName("Failures");
    m_plot->graph(0)->setLineStyle(QCPGraph::lsNone);
    m_plot->graph(0)->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, Qt::blue, Qt::white, 7));
    m_plot->addGraph(); // the fitted line
    m_plot->graph(1)->setName("Weibull fit");
    m_plot->graph(1)->setPen(QPen(Qt::red, 2));
    m_plot->addGraph(); // B10 and B50
    m_plot->graph(2)->setName("B10 and B50 with 90 % bounds");
    m_plot->graph(2)->setLineStyle(QCPGraph::lsNone);
    m_plot->graph(2)->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssDiamond, Qt::darkGreen, Qt::darkGreen, 9));
    // Key errors are horizontal bars along the hours axis. plotFailures fills them with distances
    // below and above each mark on graph 2.
    m_lifeBounds = new QCPErrorBars(m_plot->xAxis, m_plot->yAxis);
    m_lifeBounds->setDataPlottable(m_plot->graph(2));
    m_lifeBounds->setErrorType(QCPErrorBars::etKeyError);
    m_lifeBounds->setPen(QPen(Qt::darkGreen, 1.5));
    m_lifeBounds->setWhiskerWidth(10);
    m_lifeBounds->removeFromLegend();
    m_plot->legend->setVisible(true);
    m_plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    m_plot->setMinimumHeight(220);
    // afterLayout comes after every layout pass, so the percent ticks follow the axis rect's
    // height when the window or the splitter is resized.
    connect(m_plot, &QCustomPlot::afterLayout, this, [this] { fitPercentLabels(); });

    m_addButton = new QPushButton("&Add File...", this);
    m_copyButton = new QPushButton("&Copy", this);
    m_saveButton = new QPushButton("Save as &CSV...", this);
    m_progress = new QProgressBar(this);
    // The value is a percentage, set by showReadingProgress.
    m_progress->setRange(0, 100);
    m_progress->setAccessibleName("Reading");
    m_progress->hide();
    m_cancelButton = new QPushButton("Cancel", this);
    m_cancelButton->setAccessibleName("Cancel reading");
    m_cancelButton->hide();
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelReading(); });
    // The bar is polled rather than signalled: each tick reads the job's progress counters.
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(200);
    connect(m_progressTimer, &QTimer::timeout, this, [this] { showReadingProgress(); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { guarded(m_prompts, [&] { chooseFile(); }); });
    connect(m_copyButton, &QPushButton::clicked, this, [this] { guarded(m_prompts, [&] { copyTable(); }); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { guarded(m_prompts, [&] { saveCsv(); }); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    buttons->addWidget(m_copyButton);
    buttons->addWidget(m_saveButton);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_table);
    splitter->addWidget(m_plot);
    // The paper needs the height to keep its percent labels apart; the table scrolls.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_fitLabel);
    // With no lamps yet, the fit, the label and an empty plot are still drawn, so the window is
    // never left blank.
    showLamps();
}

// Disconnecting before cancelling keeps a finished signal from reaching onFileRead on a window
// that is being destroyed.
LifeWindow::~LifeWindow() {
    // A file of millions of readings would otherwise keep the closing window waiting.
    m_job.disconnect(this);
    m_job.cancel();
}

// Uses the main window's data-file question with only the caption changed. A cancelled question
// adds nothing.
void LifeWindow::chooseFile() {
    FileDialogSpec spec = MainWindowDialogs::openDataFile(m_dataFolder);
    spec.caption = "Add Data File";
    const std::optional<FileDialogAnswer> answer = m_prompts.openFile(spec);
    if (answer)
        addFile(answer->path);
}

// Local paths are made absolute before the duplicate check, so "Data/a.fdb" and the same file
// named by its full path count as one.
void LifeWindow::addFile(const QString& path) {
    // A file on a server is named by its connection string, which no local folder may change.
    const QString file = DataFileName::isOnServer(path) ? path : QFileInfo(path).absoluteFilePath();
    // A file already read, or one still waiting, is skipped. A file whose read failed or was
    // cancelled is in neither list, so it can be added again.
    if (m_files.contains(file) || m_queue.contains(file))
        return;
    m_queue.append(file);
    // While a file is being read, the new one only waits; onFileRead calls readNext to take it
    // later.
    if (m_readingFile.isEmpty())
        readNext();
}

// An empty queue hides the bar and Cancel and stops the timer. Otherwise m_readingFile is set, and
// reading() and showReadingProgress depend on it.
void LifeWindow::readNext() {
    if (m_queue.isEmpty()) {
        m_progressTimer->stop();
        m_progress->hide();
        m_cancelButton->hide();
        return;
    }
    const QString path = m_queue.takeFirst();
    m_readingFile = path;
    m_progress->setToolTip("Reading " + DataFileName::displayForm(path));
    m_progress->setValue(0);
    m_progress->show();
    m_cancelButton->setEnabled(true);
    m_cancelButton->show();
    // The job assigns m_readLamps only after a whole file has been read. Clearing it first keeps
    // the previous file's lamps from lingering here.
    m_readLamps.clear();
    // The path, settings and credentials are captured as copies, so the worker reads none of the
    // window's fields and writes only m_readLamps.
    m_job.start([this, path, settings = m_settings, credentials = m_credentials](WorkProgress& progress) {
        // Only m_readLamps and the progress are touched here; the window reads the lamps once the
        // job has finished.
        DbConnection connection;
        connection.setDatabase(path);
        connection.setCredentials(credentials);
        connection.connectDatabase();
        DataFileLife::requireDataFile(connection);
        // The total is set before the readings are walked, so the bar has its denominator early.
        // Until then total is 0 and the bar shows 0.
        progress.setTotal(DataFileLife::readingCount(connection));
        m_readLamps = DataFileLife::readLamps(connection, settings, &progress);
    });
    // Shows 0 % at once instead of waiting for the timer's first 200 ms tick.
    showReadingProgress();
    m_progressTimer->start();
}

// m_readingFile is cleared first, so reading() is false and the timer stops updating the bar. The
// failure is caught into a string so that the next read and lampsShown happen before the modal
// error box.
void LifeWindow::onFileRead() {
    const QString path = std::exchange(m_readingFile, QString());
    QString error;
    try {
        m_job.rethrowFailure();
    } catch (const std::exception& failure) {
        error = errorMessage(failure);
    }
    // A cancelled or failed read drops that file's lamps and leaves it out of m_files.
    if (m_job.outcome() == BackgroundJob::Outcome::Completed) {
        m_files.append(path);
        m_lamps.insert(m_lamps.end(), m_readLamps.begin(), m_readLamps.end());
        showLamps();
    }
    // The next file starts reading before any error box below, so the queue keeps moving while the
    // box is open.
    readNext();
    emit lampsShown();
    if (!error.isEmpty())
        m_prompts.errorBox(error);
}

// The queue is cleared before cancelling, so readNext, when the job ends, finds nothing and hides
// the bar. The button stays disabled until readNext enables it for a new file.
void LifeWindow::cancelReading() {
    m_queue.clear();
    m_job.cancel();
    m_cancelButton->setEnabled(false);
}

// With 250,000 readings done of 1,000,000, the bar shows 25. The clamp holds a count past the
// total at 100, and a total of 0 shows 0. The count is shown in the locale's digit grouping.
void LifeWindow::showReadingProgress() {
    if (m_readingFile.isEmpty())
        return;
    const qint64 total = m_job.progress().total();
    const qint64 done = m_job.progress().done();
    m_progress->setValue(total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0);
    m_progress->setFormat(QStringLiteral("%1: %p%, %2 readings")
                              .arg(QFileInfo(m_readingFile).fileName(), QLocale().toString(done)));
}

// Each call refits from scratch over every lamp of every file and rebuilds all table rows. setItem
// replaces the old items of a row.
void LifeWindow::showLamps() {
    m_fit = fitWeibull(DataFileLife::observationsInHours(m_lamps));
    m_table->setRowCount(static_cast<int>(m_lamps.size()));
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QStringList cells = LifeTableText::shownRow(m_lamps[static_cast<std::size_t>(row)]);
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    m_table->resizeColumnsToContents();
    showFit();
    plotFailures();
}

namespace {

// durationText takes seconds: 1.5 hours becomes 5400.
QString hoursAsDuration(double hours) {
    return LampStateText::durationText(hours * 3600);
}

// Gives for example "B10 <life> (90 %: <low> to <high>)", each part written as a duration.
QString lifeWithBounds(const QString& name, double life, const std::pair<double, double>& bounds) {
    return QString("%1 %2 (90 %: %3 to %4)")
        .arg(name, hoursAsDuration(life), hoursAsDuration(bounds.first), hoursAsDuration(bounds.second));
}

// Labels appear only at the given positions, and with sub ticks off nothing is drawn between them.
QSharedPointer<QCPAxisTickerText> tickerOf(const std::vector<WeibullPaper::Tick>& ticks) {
    QSharedPointer<QCPAxisTickerText> ticker(new QCPAxisTickerText);
    for (const WeibullPaper::Tick& tick : ticks)
        ticker->addTick(tick.position, tick.label);
    ticker->setSubTickCount(0);
    return ticker;
}

} // namespace

// Without a fit, the label shows noFitText and the burn time summed over all lamps in seconds.
void LifeWindow::showFit() {
    if (!m_fit) {
        double burnSeconds = 0;
        for (const FileLamp& lamp : m_lamps)
            burnSeconds += lamp.life.burnSeconds;
        m_fitLabel->setText(
            QString("%1. Burn time: %2")
                .arg(LifeTableText::noFitText(m_lamps), LampStateText::durationText(burnSeconds)));
        return;
    }
    // Each arg fills the lowest placeholder left, so the last call's three strings fill %4, %5 and
    // %6. A shape of 2.5 is shown as "2.500".
    m_fitLabel->setText(QString("Weibull fit over %1 failures and %2 suspensions: shape %3, scale %4, %5, %6")
                            .arg(m_fit->failures)
                            .arg(m_fit->suspensions)
                            .arg(m_fit->shape, 0, 'f', 3)
                            .arg(hoursAsDuration(m_fit->scale),
                                 lifeWithBounds("B10", m_fit->b10, m_fit->b10Bounds),
                                 lifeWithBounds("B50", m_fit->b50, m_fit->b50Bounds)));
}

void LifeWindow::plotFailures() {
    const auto points = WeibullPaper::failurePoints(DataFileLife::observationsInHours(m_lamps));
    // The layout takes the optional fit: without one it can give no line or marks, yet still sets
    // the ranges and time ticks.
    const WeibullPaper::Layout paper = WeibullPaper::layout(points, m_fit);
    QVector<double> xs;
    QVector<double> ys;
    for (const WeibullPaper::Point& point : points) {
        xs.append(point.x);
        ys.append(point.y);
    }
    m_plot->graph(0)->setData(xs, ys);
    // The vectors are reused for the fitted line's points.
    xs.clear();
    ys.clear();
    for (const auto& [x, y] : paper.line) {
        xs.append(x);
        ys.append(y);
    }
    m_plot->graph(1)->setData(xs, ys);

    QVector<double> markXs;
    QVector<double> markYs;
    QVector<double> below;
    QVector<double> above;
    // Old labels are removed before new ones are made, so repeated redraws do not pile labels onto
    // the plot.
    for (QCPItemText* label : std::as_const(m_lifeLabels))
        m_plot->removeItem(label);
    m_lifeLabels.clear();
    for (const WeibullPaper::LifeMark& mark : paper.marks) {
        markXs.append(mark.x);
        markYs.append(mark.y);
        // The error bars take distances, not coordinates: a mark at 3.0 with bounds 2.8 and 3.3
        // gives 0.2 below and 0.3 above.
        below.append(mark.x - mark.lowX);
        above.append(mark.highX - mark.x);
        auto* label = new QCPItemText(m_plot);
        label->setText(mark.label);
        label->position->setCoords(mark.x, mark.y);
        label->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom); // above left, clear of the rising line
        label->setPadding(QMargins(0, 0, 6, 4));
        label->setColor(Qt::darkGreen);
        m_lifeLabels.append(label);
    }
    m_plot->graph(2)->setData(markXs, markYs);
    m_lifeBounds->setData(below, above);

    // The x ticks come from the layout on every redraw. The y ticks are set only in
    // fitPercentLabels.
    m_plot->xAxis->setTicker(tickerOf(paper.timeTicks));
    m_plot->xAxis->setRange(paper.xRange.first, paper.xRange.second);
    m_plot->yAxis->setRange(paper.yRange.first, paper.yRange.second);
    // The accessible description counts failure points, not lamps.
    QString description = QString("%1 failures on Weibull paper, hours on a log scale against percent failed")
                              .arg(points.size());
    if (m_fit)
        description += QString(", with the fitted line and %1, %2")
                           .arg(lifeWithBounds("B10", m_fit->b10, m_fit->b10Bounds),
                                lifeWithBounds("B50", m_fit->b50, m_fit->b50Bounds));
    m_plot->setAccessibleDescription(description);
    m_plot->replot();
}

// Before the first layout the height or span can be 0; the negated test also turns away NaN.
void LifeWindow::fitPercentLabels() {
    const double height = m_plot->axisRect()->height();
    const double span = m_plot->yAxis->range().size();
    if (!(height > 0) || !(span > 0))
        return;
    // The labels are digits, which reach no lower than the baseline: the ascent and a pixel apart
    // keeps their ink apart.
    const double labelHeight = QFontMetricsF(m_plot->yAxis->tickLabelFont()).ascent() + 1;
    // The label height is converted from pixels to axis units: with 13 px labels, a 400 px axis
    // and a span of 100, the ticks must be at least 3.25 apart.
    const auto ticks = WeibullPaper::percentTicks(labelHeight * span / height);
    // The ticker is replaced only when the tick count changes. The count starts at -1, so the
    // first pass always sets one. The queued replot brings afterLayout again, and an unchanged
    // count then ends the cycle.
    if (static_cast<int>(ticks.size()) != m_percentTickCount) {
        m_percentTickCount = static_cast<int>(ticks.size());
        m_plot->yAxis->setTicker(tickerOf(ticks));
        // The ticks of this pass were made before the height was known.
        m_plot->replot(QCustomPlot::rpQueuedReplot);
    }
}

// Unlike saveCsv, the fit's rows go to the clipboard together with the table.
void LifeWindow::copyTable() {
    QGuiApplication::clipboard()->setText(
        LifeTableText::tabSeparated(LifeTableText::allRows(m_lamps, m_fit)));
}

namespace {

// Writes UTF-8 into a truncated file. A failed open, a short write or a failed flush throws, with
// the path and Qt's error text.
void writeText(const QString& path, const QString& text) {
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush())
        throw KandeloError(QString("Unable to write to %1: %2").arg(path, file.errorString()));
}

} // namespace

// A cancelled question writes nothing. The table is written first, so if it throws, the fit file
// is not written either.
void LifeWindow::saveCsv() {
    FileDialogSpec spec;
    spec.caption = "Save as CSV";
    spec.filter = "CSV File (*.csv)";
    spec.defaultSuffix = "csv";
    spec.overwritePrompt = true;
    const std::optional<FileDialogAnswer> answer = m_prompts.saveFile(spec);
    if (!answer)
        return;
    // A CSV reader takes every line of a file for a row of one table, so the fit, whose rows have
    // other columns, goes to a file of its own beside the table.
    writeText(answer->path, LifeTableText::commaSeparated(LifeTableText::tableRows(m_lamps)));
    writeText(LifeTableText::fitCsvPath(answer->path),
              LifeTableText::commaSeparated(LifeTableText::fitRows(m_fit, m_lamps)));
}
