#pragma once

#include "datafile/DbCredentials.h"
#include "datafile/SignalRows.h"
#include "session/JournalingRecorder.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The journaling recorders of the window, one a data file, each over its journal in one folder. A
// run on a server file records through one; a journal left by a crash gets one at start-up that
// writes it in the background. What the recorders' worker threads report arrives here on the
// window's thread, as signals. A recorder no run uses goes once its journal is empty.
class ServerJournals : public QObject {
    Q_OBJECT
public:
    // A journal found in the folder with readings the file may not have yet.
    struct LeftBehind {
        QString dataFile; // empty when the journal does not name its file
        QString journal;
        long readings = 0;
    };

    // credentials are read when a recorder is made, so that a changed setting counts.
    ServerJournals(const QString& journalFolder, std::function<DbCredentials()> credentials,
                   QObject* parent = nullptr);
    // Stops every recorder; what waits stays in its journal for the next start.
    ~ServerJournals() override;

    // The recorder of dataFile for a run, made when there is none.
    JournalingRecorder& acquire(const QString& dataFile);
    // The run is over: the recorder goes once its journal is empty.
    void release(const QString& dataFile);
    // The recorder of dataFile, or null.
    JournalingRecorder* find(const QString& dataFile) const;

    // Journals in the folder that hold readings and that no recorder here has open.
    std::vector<LeftBehind> leftBehind() const;
    // Writes the journal of dataFile in the background, retrying while the file cannot be reached.
    void resume(const QString& dataFile);

    // What a page attached to a file says of its recorder's status: while the file cannot be
    // reached, and after that until the readings that waited are written (alarmShown: the page
    // says so already); empty when there is nothing to say.
    static QString alarmText(const RecorderStatus& status, bool alarmShown);

signals:
    // The recorder of dataFile changed its status.
    void statusChanged(const QString& dataFile, const RecorderStatus& status);
    // The recorder of dataFile committed these rows to the file, in order.
    void rowsWritten(const QString& dataFile, const std::vector<SignalRow>& rows);

private:
    struct Entry {
        std::unique_ptr<JournalingRecorder> recorder;
        bool inRun = false;
        RecorderStatus shown;
    };
    Entry& entryFor(const QString& dataFile);
    void onStatus(const QString& dataFile, const RecorderStatus& status);
    void dropIfDone(const QString& dataFile);
    // While a file is out of reach its recorder reports only at each attempt; the count of
    // readings waiting is looked at more often, so that the operator sees it grow.
    void refreshWaiting();

    const QString m_folder;
    const std::function<DbCredentials()> m_credentials;
    std::map<QString, Entry> m_entries;
    QTimer* m_refreshTimer = nullptr;
};
