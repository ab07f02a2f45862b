/*
 * Keeps one journaling recorder per data file in a map, made on demand for a run (acquire) or for
 * a left-behind journal (resume). Reports from the worker threads are posted back to this object's
 * thread, stored as the entry's shown status and re-emitted as signals. An entry stays while a run
 * holds it or its recorder still has readings waiting; dropIfDone erases it otherwise, and it is
 * called after release, after resume and after each status report. A timer polls the waiting count
 * of recorders that are not writing.
 */
#include "session/ServerJournals.h"

#include "util/SanitizerHandOver.h"

#include <QDir>
#include <QFileInfo>

namespace {
const int kRefreshMs = 500;
} // namespace

ServerJournals::ServerJournals(const QString& journalFolder, std::function<DbCredentials()> credentials,
                               QObject* parent)
    : QObject(parent), m_folder(journalFolder), m_credentials(std::move(credentials)) {
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(kRefreshMs);
    connect(m_refreshTimer, &QTimer::timeout, this, &ServerJournals::refreshWaiting);
    m_refreshTimer->start();
}

ServerJournals::~ServerJournals() {
    // The recorders go before the object their reports are posted to.
    m_entries.clear();
}

ServerJournals::Entry& ServerJournals::entryFor(const QString& dataFile) {
    // operator[] adds an empty entry when there is none. If making the recorder throws, the catch
    // erases it again, so no entry is left without the recorder that refreshWaiting and dropIfDone
    // dereference.
    Entry& entry = m_entries[dataFile];
    if (entry.recorder)
        return entry;
    QDir().mkpath(m_folder);
    // The workers report from their own thread; the reports are handed to this object's thread.
    // The destructor ends every worker first, so this outlives every report posted.
    auto reportStatus = [this, dataFile](const RecorderStatus& status) {
        const QueuedPost posting;
        QMetaObject::invokeMethod(this, handOver([this, dataFile, status] { onStatus(dataFile, status); }),
                                  Qt::QueuedConnection);
    };
    auto reportRows = [this, dataFile](const std::vector<SignalRow>& rows) {
        const QueuedPost posting;
        QMetaObject::invokeMethod(this,
                                  handOver([this, dataFile, rows] { emit rowsWritten(dataFile, rows); }),
                                  Qt::QueuedConnection);
    };
    try {
        entry.recorder = std::make_unique<JournalingRecorder>(
            dataFile, m_credentials(), JournalingRecorder::journalPath(m_folder, dataFile), reportStatus,
            reportRows);
    } catch (...) {
        m_entries.erase(dataFile);
        throw;
    }
    return entry;
}

JournalingRecorder& ServerJournals::acquire(const QString& dataFile) {
    Entry& entry = entryFor(dataFile);
    // inRun keeps dropIfDone from erasing the entry while the run lasts, even when nothing waits.
    entry.inRun = true;
    return *entry.recorder;
}

void ServerJournals::release(const QString& dataFile) {
    const auto found = m_entries.find(dataFile);
    if (found == m_entries.end())
        return;
    found->second.inRun = false;
    // While readings still wait, the entry stays; a later status report calls dropIfDone again.
    dropIfDone(dataFile);
}

JournalingRecorder* ServerJournals::find(const QString& dataFile) const {
    const auto found = m_entries.find(dataFile);
    return found == m_entries.end() ? nullptr : found->second.recorder.get();
}

std::vector<ServerJournals::LeftBehind> ServerJournals::leftBehind() const {
    std::vector<LeftBehind> found;
    QStringList open;
    for (const auto& [dataFile, entry] : m_entries)
        open.append(QFileInfo(JournalingRecorder::journalPath(m_folder, dataFile)).fileName());
    const QDir folder(m_folder);
    // Journals are taken in name order; ones with no summary or no readings are left out.
    for (const QString& name : folder.entryList({"*.journal"}, QDir::Files, QDir::Name)) {
        // A recorder of another process (kandelo-cli record) writes its own.
        if (open.contains(name) || JournalFile::inUse(folder.filePath(name)))
            continue;
        const auto summary = JournalFile::summary(folder.filePath(name));
        if (summary && summary->readings > 0)
            found.push_back({summary->dataFile, folder.filePath(name), summary->readings});
    }
    return found;
}

void ServerJournals::resume(const QString& dataFile) {
    entryFor(dataFile);
    dropIfDone(dataFile);
}

void ServerJournals::onStatus(const QString& dataFile, const RecorderStatus& status) {
    const auto found = m_entries.find(dataFile);
    // A report can arrive after its entry was erased; it is still emitted, but no entry is made
    // for it.
    if (found != m_entries.end())
        found->second.shown = status;
    emit statusChanged(dataFile, status);
    dropIfDone(dataFile);
}

void ServerJournals::refreshWaiting() {
    std::vector<std::pair<QString, RecorderStatus>> changed;
    for (auto& [dataFile, entry] : m_entries) {
        if (entry.shown.writing())
            continue;
        const long waiting = entry.recorder->status().waiting;
        if (waiting == entry.shown.waiting)
            continue;
        entry.shown.waiting = waiting;
        changed.emplace_back(dataFile, entry.shown);
    }
    // The signals go out after the loop, because a directly connected slot could acquire, release
    // or resume and change m_entries during the iteration.
    for (const auto& [dataFile, status] : changed)
        emit statusChanged(dataFile, status);
}

QString ServerJournals::alarmText(const RecorderStatus& status, bool alarmShown) {
    // Writing with readings still waiting gives the notice only when the page already shows it, so
    // a backlog alone raises no new alarm. Example: writing, waiting 12, alarmShown false gives
    // empty.
    if (!status.writing() || (alarmShown && status.waiting > 0))
        return status.waitingNotice();
    return QString();
}

void ServerJournals::dropIfDone(const QString& dataFile) {
    const auto found = m_entries.find(dataFile);
    if (found == m_entries.end() || found->second.inRun || found->second.recorder->status().waiting > 0)
        return;
    // Nothing waits, so its worker is idle and ends at once; its empty journal goes with it.
    m_entries.erase(found);
}
