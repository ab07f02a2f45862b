#include "session/RunRecordKeeper.h"

#include "datafile/DbConnection.h"
#include "session/TesterSession.h"
#include "util/Clock.h"
#include "util/KandeloError.h"

#include <QTimer>

RunRecordKeeper::RunRecordKeeper(TesterSession& session, const QString& path, QObject* parent)
    : QObject(parent), m_session(session), m_path(path) {
    m_timer = new QTimer(this);
    m_timer->setInterval(kUpdateMs);
    connect(m_timer, &QTimer::timeout, this, &RunRecordKeeper::update);
    connect(&m_session, &TesterSession::runStateChanged, this, &RunRecordKeeper::onRunStateChanged);
}

void RunRecordKeeper::expectResume(const RunRecord& record) {
    m_resumed = record;
}

void RunRecordKeeper::keepForNextStart() {
    disconnect(&m_session, nullptr, this, nullptr);
    update();
    m_timer->stop();
    m_record.reset();
}

void RunRecordKeeper::onRunStateChanged(bool running) {
    if (!running) {
        m_timer->stop();
        m_record.reset();
        RunRecord::remove(m_path);
        return;
    }
    RunRecord record;
    record.dataFile = m_session.connection()->database();
    record.port = m_session.port()->comNumber();
    for (int lamp = 1; lamp <= RunRecord::kLamps; ++lamp)
        record.serialNumbers[lamp - 1] = m_session.serialNumber(lamp);
    record.runStart = m_session.clock().now();
    if (m_resumed && m_resumed->dataFile == record.dataFile) {
        record.runStart = m_resumed->runStart;
        record.lastReading = m_resumed->lastReading;
    }
    m_resumed.reset();
    m_record = record;
    write();
    m_timer->start();
}

void RunRecordKeeper::update() {
    // A reading of an earlier run of the session is not one of this run's.
    const double last = m_session.lastRecordedTime();
    if (!m_record || last <= m_record->lastReading || last < m_record->runStart)
        return;
    m_record->lastReading = last;
    // A sync to the disk every few seconds would hold up the readings on a busy disk; a power cut
    // loses no more than the last of these updates.
    write(RunRecord::Sync::Unsynced);
}

void RunRecordKeeper::write(RunRecord::Sync sync) {
    try {
        m_record->write(m_path, sync);
        m_problemShown = false;
    } catch (const KandeloError& error) {
        if (!m_problemShown)
            emit problem(errorMessage(error));
        m_problemShown = true;
    }
}
