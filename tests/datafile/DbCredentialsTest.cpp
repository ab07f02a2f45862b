#include "datafile/DbCredentials.h"
#include "util/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DbCredentials, EnvironmentBeforeConfigBeforeDefaultsAndNothingIsWritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Config.ini");
    IniFile config(path);
    qunsetenv("KANDELO_DB_USER");
    qunsetenv("KANDELO_DB_PASSWORD");

    DbCredentials credentials = DbCredentials::fromSettings(&config);
    EXPECT_EQ(credentials.user, "ORVANE");
    EXPECT_EQ(credentials.password, "quillbrow");
    EXPECT_FALSE(QFile::exists(path));

    config.writeString("database", "user", "LAB7");
    config.writeString("Database", "Password", "s3cret");
    const QByteArray written = contents(path);
    credentials = DbCredentials::fromSettings(&config);
    EXPECT_EQ(credentials.user, "LAB7");
    EXPECT_EQ(credentials.password, "s3cret");

    qputenv("KANDELO_DB_USER", "");
    qputenv("KANDELO_DB_PASSWORD", "from-env");
    credentials = DbCredentials::fromSettings(&config);
    EXPECT_EQ(credentials.user, "LAB7");
    EXPECT_EQ(credentials.password, "from-env");
    EXPECT_EQ(DbCredentials::fromSettings(nullptr).user, "ORVANE");
    EXPECT_EQ(contents(path), written);
    qunsetenv("KANDELO_DB_USER");
    qunsetenv("KANDELO_DB_PASSWORD");
}
