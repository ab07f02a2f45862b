#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A Firebird server of the test's own, on loopback only: its root, configuration, security database
// and lock folder live in a temporary folder, and it runs as a child process, never as a system
// service. The user the program logs in with is created in its security database with the right
// to create databases. Stopped (SIGTERM) when it goes.
class FirebirdServer {
public:
    // Prepares the folder and the security database; isReady() says whether that worked.
    FirebirdServer(const QString& user, const QString& password);
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    bool isReady() const { return m_ready; }
    // Another user who may log in, without rights on anyone's files; only while the server is
    // stopped. True when it worked.
    bool addUser(const QString& user, const QString& password);
    // Starts the server and waits until it listens; true when it does.
    bool start();
    // SIGTERM, then waits for it to end; SIGKILL when it has not ended after 15 s.
    void stop();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Freezes the server (SIGSTOP): connections are neither refused nor answered, as with a hung
    // server or a network that drops what is sent. resume() lets it go on (SIGCONT).
    void freeze();
    void resume();

    int port() const { return m_port; }
    // A folder for database files that the server may write.
    QString dataFolder() const;
    // "127.0.0.1/PORT:path" for a database file path.
    QString connectionString(const QString& path) const;
    // What went wrong while preparing or starting, for a test's failure message.
    const QString& problem() const { return m_problem; }

private:
    bool prepare(const QString& user, const QString& password);
    // Runs statements in isql-fb as SYSDBA through the embedded engine, on database when given.
    bool runIsql(const QByteArray& statements, const QString& database = QString());
    QProcessEnvironment serverEnvironment() const;
    bool listening() const;

    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
    QString m_problem;
};
