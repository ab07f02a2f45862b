#pragma once

#include "datafile/DbCredentials.h"
#include "life/DataFileLife.h"
#include "life/LifeSettings.h"
#include "session/BackgroundJob.h"

#include <QList>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class Prompts;
class QCPErrorBars;
class QCPItemText;
class QCustomPlot;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QThreadPool;
class QTimer;
class WorkProgress;

// Lamp life over one or several data files: the lamps, the Weibull fit and the failures on
// Weibull paper. Files are read one after another on a thread of their own, each through an
// attachment of its own, so the window and the pages go on while a large file is read; the bar
// shows how far, and Cancel (or closing the window) stops it.
class LifeWindow : public QWidget {
    Q_OBJECT
public:
    // dataFolder: where the file question starts, with a trailing separator.
    LifeWindow(QWidget* parent, Prompts& prompts, QThreadPool& pool, const LifeSettings& settings,
               const DbCredentials& credentials, const QString& dataFolder);
    ~LifeWindow() override;

    // Reads the file and adds its lamps; a file already shown is not added twice.
    void addFile(const QString& path);
    // Asks for a data file to add.
    void chooseFile();
    // The table, then the fit in a block of its own, tab-separated for a spreadsheet.
    void copyTable();
    // The table alone to the chosen file, and the fit to NAME-fit.csv beside it.
    void saveCsv();

    bool reading() const { return !m_readingFile.isEmpty(); }
    const std::vector<FileLamp>& lamps() const { return m_lamps; }
    const std::optional<WeibullEstimate>& fit() const { return m_fit; }

    QTableWidget* table() const { return m_table; }
    QLabel* fitLabel() const { return m_fitLabel; }
    QCustomPlot* plot() const { return m_plot; }
    // B10 and B50 with their bounds on the plot.
    QCPErrorBars* lifeBounds() const { return m_lifeBounds; }
    QPushButton* addButton() const { return m_addButton; }
    QPushButton* copyButton() const { return m_copyButton; }
    QPushButton* saveButton() const { return m_saveButton; }
    QProgressBar* progress() const { return m_progress; }
    // Stops the file being read and forgets the files waiting.
    QPushButton* cancelButton() const { return m_cancelButton; }

signals:
    // A file was read (or failed) and the window shows what is known now.
    void lampsShown();

private:
    QTableWidget* m_table = nullptr;
    QLabel* m_fitLabel = nullptr;
    QCustomPlot* m_plot = nullptr;
    QCPErrorBars* m_lifeBounds = nullptr;
    QList<QCPItemText*> m_lifeLabels;
    int m_percentTickCount = -1;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancelButton = nullptr;
    void cancelReading();
    void showReadingProgress();
    void readNext();
    void onFileRead();
    void showLamps();
    void showFit();
    void plotFailures();
    // Leaves out percent labels that the plot's height would make overlap.
    void fitPercentLabels();

    Prompts& m_prompts;
    LifeSettings m_settings;
    DbCredentials m_credentials;
    QString m_dataFolder;
    QStringList m_queue;
    QStringList m_files;
    QString m_readingFile;
    QTimer* m_progressTimer = nullptr;
    // The lamps of the file being read; written by the job, read once it has finished.
    std::vector<FileLamp> m_readLamps;
    // Last: the reading ends before anything it writes to goes.
    BackgroundJob m_job;
    std::vector<FileLamp> m_lamps;
    std::optional<WeibullEstimate> m_fit;
};
