/*
 * Holds the lab's tester sessions, each built with the shared clock and device resolver, beside
 * the server journals.
 */
#include "session/Lab.h"

#include "session/ServerJournals.h"
#include "session/TesterSession.h"

Lab::Lab(const Clock& clock, SerialPort::DeviceResolver resolver, const QString& journalFolder,
         std::function<DbCredentials()> credentials, QObject* parent)
    : QObject(parent), m_clock(clock), m_resolver(std::move(resolver)),
      m_serverJournals(std::make_unique<ServerJournals>(journalFolder, std::move(credentials))) {}

Lab::~Lab() {
    for (const auto& session : m_sessions)
        session->setRecorder(nullptr);
    m_sessions.clear();
}

TesterSession& Lab::addSession() {
    // Sessions live behind pointers, so the returned reference survives later additions.
    m_sessions.push_back(std::make_unique<TesterSession>(m_clock, m_resolver));
    return *m_sessions.back();
}
