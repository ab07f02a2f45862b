#pragma once

#include "session/RunRecord.h"

#include <QObject>
#include <QString>
#include <optional>

class QTimer;
class TesterSession;

// Keeps a session's run record at path while it records: written when the run starts, its last
// reading's time brought up to date every few seconds (not per reading), removed at Stop. A
// program that ends otherwise (a crash, a power cut, a shutdown) leaves it for the next start.
class RunRecordKeeper : public QObject {
    Q_OBJECT
public:
    // How often, at most, the last reading's time is written while readings come.
    static constexpr int kUpdateMs = 5000;

    RunRecordKeeper(TesterSession& session, const QString& path, QObject* parent = nullptr);

    const QString& path() const { return m_path; }
    // The session's next run goes on with this run: its start and lamps are kept.
    void expectResume(const RunRecord& record);
    // The program ends without Stop: the record is brought up to date and left, whatever the
    // session does from now on.
    void keepForNextStart();

signals:
    // The record could not be written; said once until a write succeeds. Recording goes on.
    void problem(const QString& message);

private:
    void onRunStateChanged(bool running);
    void update();
    void write(RunRecord::Sync sync = RunRecord::Sync::Synced);

    TesterSession& m_session;
    QString m_path;
    QTimer* m_timer;
    std::optional<RunRecord> m_record;
    std::optional<RunRecord> m_resumed;
    bool m_problemShown = false;
};
