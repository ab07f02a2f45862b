#include "FirebirdServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <unistd.h>

namespace {

const char* const kServerProgram = "/usr/sbin/firebird";
const char* const kSecurityScript = "/usr/share/firebird/3.0/security.sql";
const char* const kPluginsConf = "/etc/firebird/3.0/plugins.conf";
const char* const kMessages = "/usr/lib/x86_64-linux-gnu/firebird/3.0/firebird.msg";
// Below the ephemeral range, so that a client retrying while the server is down can never be
// handed this port as its own source port and connect to itself.
const int kFirstPort = 20000;
const int kPortSpan = 10000;
const int kStartTimeoutMs = 15000;
const int kStopTimeoutMs = 15000;

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A listening socket on 127.0.0.1:port in the kernel's table.
bool portListening(int port) {
    QFile table("/proc/net/tcp");
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local =
        QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
            return true;
    }
    return false;
}

} // namespace

FirebirdServer::FirebirdServer(const QString& user, const QString& password) {
    m_ready = prepare(user, password);
}

FirebirdServer::~FirebirdServer() {
    stop();
}

QString FirebirdServer::dataFolder() const {
    return m_root.filePath("data");
}

QString FirebirdServer::connectionString(const QString& path) const {
    return QString("127.0.0.1/%1:%2").arg(m_port).arg(path);
}

bool FirebirdServer::prepare(const QString& user, const QString& password) {
    if (!m_root.isValid())
        return m_problem = "no temporary folder", false;
    const QDir root(m_root.path());
    for (const char* folder : {"lock", "tmp", "data"})
        root.mkpath(folder);
    m_port = kFirstPort + static_cast<int>(getpid()) % kPortSpan;
    while (portListening(m_port))
        ++m_port;
    const QByteArray config = QString("RemoteServicePort = %1\n"
                                      "RemoteBindAddress = 127.0.0.1\n"
                                      "SecurityDatabase = %2\n"
                                      "ServerMode = Super\n"
                                      "AuthServer = Srp\n"
                                      "UserManager = Srp\n"
                                      "TempDirectories = %3\n")
                                  .arg(m_port)
                                  .arg(root.filePath("security3.fdb"), root.filePath("tmp"))
                                  .toLocal8Bit();
    if (!writeFile(root.filePath("firebird.conf"), config) ||
        !writeFile(root.filePath("databases.conf"), {}) ||
        !QFile::copy(kPluginsConf, root.filePath("plugins.conf")) ||
        !QFile::link(kMessages, root.filePath("firebird.msg")))
        return m_problem = "cannot write the server's configuration", false;

    QFile script(kSecurityScript);
    if (!script.open(QIODevice::ReadOnly))
        return m_problem = QString("%1 is missing: install firebird3.0-server").arg(kSecurityScript), false;
    // The security database is made by the embedded engine as SYSDBA: no server runs yet.
    const QByteArray statements =
        "CREATE DATABASE '" + QFile::encodeName(root.filePath("security3.fdb")) + "';\n" + script.readAll() +
        "\nCREATE USER " + user.toUtf8() + " PASSWORD '" + password.toUtf8() +
        "' USING PLUGIN Srp;\nGRANT CREATE DATABASE TO USER " + user.toUtf8() + ";\nCOMMIT;\n";
    if (!runIsql(statements) || !QFile::exists(root.filePath("security3.fdb")))
        return m_problem = "security database: " + m_problem, false;
    m_process.setProcessEnvironment(serverEnvironment());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    return true;
}

QProcessEnvironment FirebirdServer::serverEnvironment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("ISC_USER");
    environment.remove("ISC_PASSWORD");
    environment.insert("FIREBIRD", m_root.path());
    environment.insert("FIREBIRD_LOCK", m_root.filePath("lock"));
    return environment;
}

bool FirebirdServer::runIsql(const QByteArray& statements, const QString& database) {
    QProcess isql;
    isql.setProcessEnvironment(serverEnvironment());
    isql.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{"-q", "-user", "SYSDBA"};
    if (!database.isEmpty())
        arguments << database;
    isql.start("isql-fb", arguments);
    isql.write(statements);
    isql.closeWriteChannel();
    const bool finished = isql.waitForFinished(30000);
    const QByteArray output = isql.readAll();
    if (finished && isql.exitCode() == 0)
        return true;
    m_problem = QString::fromLocal8Bit(output);
    return false;
}

bool FirebirdServer::addUser(const QString& user, const QString& password) {
    if (!m_ready || isRunning())
        return m_problem = "users are added while the server is stopped", false;
    return runIsql("CREATE USER " + user.toUtf8() + " PASSWORD '" + password.toUtf8() +
                       "' USING PLUGIN Srp;\nCOMMIT;\n",
                   m_root.filePath("security3.fdb"));
}

bool FirebirdServer::start() {
    if (!m_ready)
        return false;
    if (isRunning())
        return listening();
    m_process.start(kServerProgram, {});
    if (!m_process.waitForStarted(5000))
        return m_problem = "cannot start " + QString(kServerProgram), false;
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!listening()) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
            m_problem = "the server did not listen: " + QString::fromLocal8Bit(m_process.readAll());
            stop();
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

void FirebirdServer::freeze() {
    if (isRunning())
        ::kill(static_cast<pid_t>(m_process.processId()), SIGSTOP);
}

void FirebirdServer::resume() {
    if (isRunning())
        ::kill(static_cast<pid_t>(m_process.processId()), SIGCONT);
}

void FirebirdServer::stop() {
    if (!isRunning())
        return;
    // A frozen server would not see SIGTERM.
    resume();
    ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
    // It usually ends within a fraction of a second; now and then it lets SIGTERM wait for good.
    if (!m_process.waitForFinished(kStopTimeoutMs)) {
        qWarning("the test server did not end on SIGTERM within %d ms: killed", kStopTimeoutMs);
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool FirebirdServer::listening() const {
    return portListening(m_port);
}
