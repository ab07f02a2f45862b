#include "DataFileFixture.h"

#include "datafile/DataFileFormat.h"

#include <QProcess>

QStringList isql(const QString& path, const QString& statements) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("isql-fb", {"-q", "-user", "ORVANE", path});
    process.write(("SET HEADING OFF;\n" + statements + "\n").toUtf8());
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(30000));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(process.readAll()).split('\n')) {
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return lines;
}

std::unique_ptr<DbConnection> DataFileTest::connectTo(const QString& path) {
    auto connection = std::make_unique<DbConnection>();
    connection->setDatabase(path);
    connection->setCredentials(m_credentials);
    connection->connectDatabase();
    return connection;
}

std::unique_ptr<DbConnection> DataFileTest::newDataFile(const QString& name) {
    DataFileFormat::CreateDataFile(pathOf(name), m_credentials);
    auto connection = connectTo(pathOf(name));
    DataFileFormat::createTables(*connection);
    return connection;
}
