#pragma once

#include "acquisition/SerialPort.h"
#include "datafile/DbCredentials.h"

#include <QObject>
#include <QThreadPool>
#include <functional>
#include <memory>
#include <vector>

class Clock;
class ServerJournals;
class TesterSession;

// The testers of one program and what they share: a session a tester, and the journals through
// which runs record into files on servers. The window draws its sessions on pages.
class Lab : public QObject {
    Q_OBJECT
public:
    // journalFolder keeps the journals of files on servers; credentials are read whenever a
    // journal's recorder is made, so that a changed setting counts.
    Lab(const Clock& clock, SerialPort::DeviceResolver resolver, const QString& journalFolder,
        std::function<DbCredentials()> credentials, QObject* parent = nullptr);
    // The sessions go first: no reading is recorded once the journals stop.
    ~Lab() override;

    TesterSession& addSession();
    int sessionCount() const { return static_cast<int>(m_sessions.size()); }
    // Tester n counts from 1.
    TesterSession& session(int n) const { return *m_sessions[n - 1]; }
    ServerJournals& serverJournals() const { return *m_serverJournals; }
    // Where one-off jobs (exports, reports, reading files' lamps) run; joined when the lab goes.
    QThreadPool& jobPool() { return m_jobPool; }

private:
    const Clock& m_clock;
    SerialPort::DeviceResolver m_resolver;
    std::unique_ptr<ServerJournals> m_serverJournals;
    std::vector<std::unique_ptr<TesterSession>> m_sessions;
    // Last, so that it goes first: its threads are joined before anything else of the lab goes.
    QThreadPool m_jobPool;
};
