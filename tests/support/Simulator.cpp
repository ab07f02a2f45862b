#include "Simulator.h"

#include "WaitUntil.h"

#include <QRegularExpression>
#include <csignal>

Simulator::Simulator(const QString& program, const QStringList& arguments) {
    m_process.start(program, arguments);
    if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000))
        m_ptyPath = QString::fromLocal8Bit(m_process.readLine()).trimmed();
}

Simulator::~Simulator() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

void Simulator::toggle() {
    ::kill(static_cast<pid_t>(m_process.processId()), SIGUSR1);
}

bool Simulator::waitForEnd(int timeoutMs) {
    // The event loop keeps running meanwhile, so a receiver in this process keeps reading.
    if (!waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, timeoutMs))
        return false;
    const QString output = QString::fromLocal8Bit(m_process.readAll());
    static const QRegularExpression counts(R"(sent (\d+) lines, (\d+) recordable)");
    auto match = counts.match(output);
    if (!match.hasMatch())
        return false;
    m_sent = match.captured(1).toLong();
    m_recordable = match.captured(2).toLong();
    return true;
}
