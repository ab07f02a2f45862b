#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>
#include <gtest/gtest.h>

// A receiver of notifications from notify_receivers.py on loopback: an SMTP server that keeps each
// mail, or an HTTP server that keeps each POST it accepted. Stopped when it goes.
class Receiver {
public:
    // kind: "smtp" or "http"; port 0 takes a free one; failures: the HTTP POSTs answered with 500.
    Receiver(const QString& kind, const QString& folder, int port = 0, int failures = 0) : m_folder(folder) {
        QDir().mkpath(folder);
        QStringList arguments{RECEIVERS_SCRIPT, kind, QString::number(port), folder};
        if (kind == "http")
            arguments << QString::number(failures);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start("/usr/bin/python3", arguments);
        QDeadlineTimer deadline(15000);
        while (!m_process.canReadLine() && !deadline.hasExpired())
            m_process.waitForReadyRead(100);
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        if (line.startsWith("ready "))
            m_port = line.mid(6).toInt();
    }
    ~Receiver() { stop(); }

    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // 0 when it did not start.
    int port() const { return m_port; }

    // The files it kept of that prefix ("mail-", "post-") and suffix, in the order they came.
    QStringList kept(const QString& prefix, const QString& suffix) const {
        QStringList names;
        for (int n = 1; QFile::exists(file(prefix, n, suffix)); ++n)
            names << file(prefix, n, suffix);
        return names;
    }
    QString file(const QString& prefix, int n, const QString& suffix) const {
        return QDir(m_folder).filePath(QString("%1%2%3").arg(prefix).arg(n).arg(suffix));
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString m_folder;
    QProcess m_process;
    int m_port = 0;
};
