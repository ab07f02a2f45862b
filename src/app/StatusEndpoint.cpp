// The main window's part in the status endpoint: the figures of every tester page's session for
// the tools that watch the test from elsewhere.
#include "app/MainWindow.h"

#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "session/Lab.h"
#include "session/ServerJournals.h"
#include "session/TesterSession.h"
#include "session/TesterStatus.h"
#include "status/StatusListener.h"
#include "util/IniFile.h"
#include "util/Prompts.h"

#include <stdexcept>

namespace {

const char* const kStatusSection = "Status";
const char* const kListenKey = "Listen";

std::vector<TesterStatus> testerStatuses(const MainWindow& window) {
    std::vector<TesterStatus> testers;
    // The lab's sessions are the pages' in their order.
    for (int n = 1; n <= window.lab().sessionCount(); ++n) {
        const TesterSession& session = window.lab().session(n);
        // A run on a file on a server records through the file's journal.
        const QString file = session.connection()->database();
        const JournalingRecorder* journal =
            DataFileName::isOnServer(file) ? window.lab().serverJournals().find(file) : nullptr;
        const RecorderStatus journalStatus = journal ? journal->status() : RecorderStatus();
        testers.push_back(TesterStatus::of(n, session, journal ? &journalStatus : nullptr));
    }
    return testers;
}

} // namespace

void MainWindow::startStatusListener() {
    const IniFile config(configFileName());
    const QString setting = config.readString(kStatusSection, kListenKey, QString());
    if (setting.trimmed().isEmpty())
        return;
    QString problem;
    try {
        const ListenAddress address = ListenAddress::parse(setting);
        m_statusListener = std::make_unique<StatusListener>([this] { return testerStatuses(*this); });
        problem = m_statusListener->start(address);
    } catch (const std::invalid_argument& error) {
        problem = QString("[%1] %2 in Config.ini: %3. The program goes on without the status endpoint.")
                      .arg(kStatusSection, kListenKey, error.what());
    }
    // Said once, at start; the window records on without the endpoint.
    if (!problem.isEmpty()) {
        m_statusListener.reset();
        m_prompts.errorBox(problem);
    }
}
