#include "Isql.h"

#include <QProcess>
#include <gtest/gtest.h>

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
