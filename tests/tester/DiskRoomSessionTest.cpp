#include "FakeClock.h"

#include "session/ReadingRecorder.h"
#include "session/TesterSession.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Keeps its readings in a file of its own on this machine, as the journal does.
class FileRecorder final : public ReadingRecorder {
public:
    explicit FileRecorder(const QString& path) : m_file(path) { m_file.open(QIODevice::WriteOnly); }
    void appendReading(double, const std::array<QString, 5>&) override {
        m_file.write(QByteArray(64 * 1024, 'x'));
        m_file.flush();
    }
    QString localFile() const override { return m_file.fileName(); }

private:
    QFile m_file;
};

QString mountPointOf(const QString& path) {
    QProcess df;
    df.start("df", {"--output=target", path});
    df.waitForFinished();
    return QString::fromLocal8Bit(df.readAllStandardOutput()).split('\n').value(1).trimmed();
}

} // namespace

TEST(DiskRoomSession, ARunWatchesTheRoomOfItsRecordersFileUntilItStops) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString mountPoint = mountPointOf(folder.path());
    ASSERT_FALSE(mountPoint.isEmpty());
    for (const double warnDays : {1e12, 0.0}) {
        FakeClock clock;
        FileRecorder recorder(folder.filePath(QString("journal-%1").arg(warnDays)));
        TesterSession session(clock, [](int) { return QString(); });
        session.setChartDrawn(false);
        session.setRecorder(&recorder);
        session.setDiskDaysWarn(warnDays);
        session.beginRecording();
        session.checkLife();
        for (int n = 0; n < 20; ++n)
            session.processReading("0001,0002,0003,0004,0005");
        // Measured once a minute, and a figure only after some minutes of the run.
        clock.ticks = 40 * 60 * 1000;
        session.checkLife();
        const QString text = session.alarms().text(PageAlarms::Kind::DiskLow);
        if (warnDays == 0) {
            EXPECT_EQ(text, "");
            continue;
        }
        EXPECT_TRUE(text.startsWith("room for ") && text.endsWith(" days of recording on " + mountPoint))
            << qPrintable(text);
        session.stopRun();
        EXPECT_FALSE(session.alarms().isActive(PageAlarms::Kind::DiskLow));
    }
}
