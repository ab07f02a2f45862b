#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The instrument simulator as a child process on its own pty.
class Simulator {
public:
    Simulator(const QString& program, const QStringList& arguments);
    ~Simulator();

    const QString& ptyPath() const { return m_ptyPath; }
    // Pauses or resumes sending.
    void toggle();
    // Waits for the simulator to end by itself and returns its closing line's counts.
    bool waitForEnd(int timeoutMs);
    long sent() const { return m_sent; }
    long recordable() const { return m_recordable; }

private:
    QProcess m_process;
    QString m_ptyPath;
    long m_sent = -1;
    long m_recordable = -1;
};
