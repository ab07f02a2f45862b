#include "app/LifeWindow.h"

#include "app/MainWindowDialogs.h"
#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "life/LampStateText.h"
#include "life/LifeTableText.h"
#include "life/WeibullPaper.h"
#include "util/ErrorGuard.h"
#include "util/KandeloError.h"
#include "util/Prompts.h"
#include "util/WorkProgress.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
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
    connect(&m_job, &BackgroundJob::finished, this, [this] { guarded(m_prompts, [&] { onFileRead(); }); });
    setObjectName("lifeWindow");
    setWindowTitle("Lamp Life");
    resize(900, 640);

    m_table = new QTableWidget(0, LifeTableText::lampHeader().size(), this);
    m_table->setObjectName("lifeTable");
    m_table->setAccessibleName("Lamps");
    m_table->setHorizontalHeaderLabels(LifeTableText::lampHeader());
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
    m_plot->xAxis->setLabel("ln(hours)");
    m_plot->yAxis->setLabel("ln(-ln(1 - F))");
    m_plot->addGraph(); // the failures
    m_plot->graph(0)->setLineStyle(QCPGraph::lsNone);
    m_plot->graph(0)->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, Qt::blue, Qt::white, 7));
    m_plot->addGraph(); // the fitted line
    m_plot->graph(1)->setPen(QPen(Qt::red, 2));
    m_plot->setMinimumHeight(220);

    m_addButton = new QPushButton("&Add File...", this);
    m_copyButton = new QPushButton("&Copy", this);
    m_saveButton = new QPushButton("Save as &CSV...", this);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setAccessibleName("Reading");
    m_progress->hide();
    m_cancelButton = new QPushButton("Cancel", this);
    m_cancelButton->setAccessibleName("Cancel reading");
    m_cancelButton->hide();
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelReading(); });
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
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_fitLabel);
    showLamps();
}

LifeWindow::~LifeWindow() {
    // A file of millions of readings would otherwise keep the closing window waiting.
    m_job.disconnect(this);
    m_job.cancel();
}

void LifeWindow::chooseFile() {
    FileDialogSpec spec = MainWindowDialogs::openDataFile(m_dataFolder);
    spec.caption = "Add Data File";
    const std::optional<FileDialogAnswer> answer = m_prompts.openFile(spec);
    if (answer)
        addFile(answer->path);
}

void LifeWindow::addFile(const QString& path) {
    // A file on a server is named by its connection string, which no local folder may change.
    const QString file = DataFileName::isOnServer(path) ? path : QFileInfo(path).absoluteFilePath();
    if (m_files.contains(file) || m_queue.contains(file))
        return;
    m_queue.append(file);
    if (m_readingFile.isEmpty())
        readNext();
}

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
    m_readLamps.clear();
    m_job.start([this, path, settings = m_settings, credentials = m_credentials](WorkProgress& progress) {
        // Only m_readLamps and the progress are touched here; the window reads the lamps once the
        // job has finished.
        DbConnection connection;
        connection.setDatabase(path);
        connection.setCredentials(credentials);
        connection.connectDatabase();
        DataFileLife::requireDataFile(connection);
        progress.setTotal(DataFileLife::readingCount(connection));
        m_readLamps = DataFileLife::readLamps(connection, settings, &progress);
    });
    showReadingProgress();
    m_progressTimer->start();
}

void LifeWindow::onFileRead() {
    const QString path = std::exchange(m_readingFile, QString());
    QString error;
    try {
        m_job.rethrowFailure();
    } catch (const std::exception& failure) {
        error = errorMessage(failure);
    }
    if (m_job.outcome() == BackgroundJob::Outcome::Completed) {
        m_files.append(path);
        m_lamps.insert(m_lamps.end(), m_readLamps.begin(), m_readLamps.end());
        showLamps();
    }
    readNext();
    emit lampsShown();
    if (!error.isEmpty())
        m_prompts.errorBox(error);
}

void LifeWindow::cancelReading() {
    m_queue.clear();
    m_job.cancel();
    m_cancelButton->setEnabled(false);
}

void LifeWindow::showReadingProgress() {
    if (m_readingFile.isEmpty())
        return;
    const qint64 total = m_job.progress().total();
    const qint64 done = m_job.progress().done();
    m_progress->setValue(total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0);
    m_progress->setFormat(QStringLiteral("%1: %p%, %2 readings")
                              .arg(QFileInfo(m_readingFile).fileName(), QLocale().toString(done)));
}

void LifeWindow::showLamps() {
    m_fit = fitWeibull(DataFileLife::observationsInHours(m_lamps));
    m_table->setRowCount(static_cast<int>(m_lamps.size()));
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QStringList cells = LifeTableText::lampRow(m_lamps[static_cast<std::size_t>(row)]);
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    m_table->resizeColumnsToContents();
    showFit();
    plotFailures();
}

void LifeWindow::showFit() {
    if (!m_fit) {
        double burnSeconds = 0;
        for (const FileLamp& lamp : m_lamps)
            burnSeconds += lamp.life.burnSeconds;
        m_fitLabel->setText(
            QString("%1. Burn hours: %2")
                .arg(LifeTableText::noFitText(m_lamps), LampStateText::hoursText(burnSeconds)));
        return;
    }
    const auto bounds = [](const std::pair<double, double>& range) {
        return QString("%1 to %2").arg(range.first, 0, 'f', 1).arg(range.second, 0, 'f', 1);
    };
    m_fitLabel->setText(QString("Weibull fit over %1 failures and %2 suspensions: shape %3, scale %4 h, "
                                "B10 %5 h (90 %: %6), B50 %7 h (90 %: %8)")
                            .arg(m_fit->failures)
                            .arg(m_fit->suspensions)
                            .arg(m_fit->shape, 0, 'f', 3)
                            .arg(m_fit->scale, 0, 'f', 1)
                            .arg(m_fit->b10, 0, 'f', 1)
                            .arg(bounds(m_fit->b10Bounds))
                            .arg(m_fit->b50, 0, 'f', 1)
                            .arg(bounds(m_fit->b50Bounds)));
}

void LifeWindow::plotFailures() {
    const auto points = WeibullPaper::failurePoints(DataFileLife::observationsInHours(m_lamps));
    QVector<double> xs;
    QVector<double> ys;
    for (const WeibullPaper::Point& point : points) {
        xs.append(point.x);
        ys.append(point.y);
    }
    m_plot->graph(0)->setData(xs, ys);
    QVector<double> lineXs;
    QVector<double> lineYs;
    if (m_fit && !xs.isEmpty()) {
        const auto [lowest, highest] = std::minmax_element(xs.begin(), xs.end());
        // From 1 % to 99 % failed, or wider where the points lie wider.
        const double first =
            std::min(*lowest, std::log(m_fit->scale) + WeibullPaper::paperY(0.01) / m_fit->shape);
        const double last =
            std::max(*highest, std::log(m_fit->scale) + WeibullPaper::paperY(0.99) / m_fit->shape);
        lineXs = {first, last};
        lineYs = {WeibullPaper::fittedY(*m_fit, first), WeibullPaper::fittedY(*m_fit, last)};
    }
    m_plot->graph(1)->setData(lineXs, lineYs);
    m_plot->rescaleAxes();
    m_plot->xAxis->scaleRange(1.1);
    m_plot->yAxis->scaleRange(1.1);
    m_plot->setAccessibleDescription(QString("%1 failures on Weibull paper%2")
                                         .arg(points.size())
                                         .arg(m_fit ? " with the fitted line" : ""));
    m_plot->replot();
}

void LifeWindow::copyTable() {
    QGuiApplication::clipboard()->setText(
        LifeTableText::tabSeparated(LifeTableText::allRows(m_lamps, m_fit)));
}

void LifeWindow::saveCsv() {
    FileDialogSpec spec;
    spec.caption = "Save as CSV";
    spec.filter = "CSV File (*.csv)";
    spec.defaultSuffix = "csv";
    spec.overwritePrompt = true;
    const std::optional<FileDialogAnswer> answer = m_prompts.saveFile(spec);
    if (!answer)
        return;
    QFile file(answer->path);
    const QByteArray text = LifeTableText::commaSeparated(LifeTableText::allRows(m_lamps, m_fit)).toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() ||
        !file.flush())
        throw KandeloError(QString("Unable to write to %1: %2").arg(answer->path, file.errorString()));
}
