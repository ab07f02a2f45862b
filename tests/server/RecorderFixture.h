#pragma once

#include "Isql.h"
#include "ServerFixture.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A file on the test's own server for kandelo-cli record, a Config.ini whose port kRecorderPort is
// the pty link the simulator makes in the test's folder, and a look into the file through isql-fb.
class RecorderTest : public ServerTest {
protected:
    static constexpr int kRecorderPort = 7;

    // The program brings its own login: nothing in its environment logs it in.
    static QProcessEnvironment programEnvironment() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"ISC_USER", "ISC_PASSWORD", "KANDELO_DB_USER", "KANDELO_DB_PASSWORD"})
            environment.remove(name);
        return environment;
    }

    void setUpRecording(const QString& fileName) {
        ServerTest::SetUp();
        m_file = newDataFile(fileName);
        m_config = m_folder.filePath("Config.ini");
        QFile config(m_config);
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(
            QString("[Ports]\nCOM%1=%2\n").arg(kRecorderPort).arg(m_folder.filePath("tester")).toUtf8());
    }
    // The values of the rows a statement selects with 'ROW' as its first column.
    QStringList query(const QString& statement) {
        QStringList rows;
        for (const QString& line : isql(m_file, statement, kServerCredentials.password)) {
            if (line.startsWith("ROW"))
                rows << line.mid(3).simplified();
        }
        return rows;
    }
    long signalRows() {
        const QStringList rows = query("SELECT 'ROW', COUNT(*) FROM SIGNALS;");
        return rows.isEmpty() ? -1 : rows.first().toLong();
    }
    // program: the recorder's executable, whose folder holds the Data folder with its journal.
    void startRecorder(QProcess& recorder, const QStringList& extra = {},
                       const QString& program = KANDELO_CLI) {
        recorder.setProcessEnvironment(programEnvironment());
        recorder.start(program, QStringList{"record", "--port", QString::number(kRecorderPort), "--file",
                                            m_file, "--config", m_config} +
                                    extra);
    }

    QTemporaryDir m_folder;
    QString m_file;
    QString m_config;
};
