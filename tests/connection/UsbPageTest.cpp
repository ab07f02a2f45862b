// Runs under umockdev-wrapper: the main window's own USB monitor watches the test bed, and the
// pages read their instruments from the bed's ttys.
#include "FakeClock.h"
#include "QtPrinting.h"
#include "ScriptedPrompts.h"
#include "UsbBed.h"
#include "WaitUntil.h"

#include "acquisition/SerialPort.h"
#include "acquisition/UsbMonitor.h"
#include "app/MainWindow.h"
#include "app/TesterPage.h"
#include "session/TesterSession.h"
#include "util/IniFile.h"
#include "widgets/LedNumber.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QByteArray kLine = "0834,0000,ABCD,0abc,1000\r"; // lamp 1 shows 2100
const QString kDisconnected = "Instrument disconnectded: please check USB Cable";
const QString kSerial = "A50285BI";

// The main window in a program folder of its own, started with an FTDI-style adapter (ttyUSB0)
// and a board port (ttyS4, mapped to "COM1") plugged in. The instruments on the bed's ttys send a
// line twenty times a second while they are fed.
class UsbPages : public testing::Test {
protected:
    UsbPages() {
        qputenv("XDG_DATA_HOME", dir.filePath("xdg").toLocal8Bit());
        adapter = bed.plugAdapter("ttyUSB0", kSerial, 1);
        bed.plugBoardTty("ttyS4");
        QObject::connect(&instruments, &QTimer::timeout, [this] {
            for (int line : fed)
                (void)::write(line, kLine.constData(), kLine.size());
        });
        instruments.start(50);
    }
    void start(const QString& setup) {
        QFile config(dir.filePath("Config.ini"));
        config.open(QIODevice::WriteOnly);
        config.write(setup.toUtf8());
        config.close();
        window = std::make_unique<MainWindow>(dir.filePath("kandelo"), QStringList{}, &prompts, &clock);
    }
    // Gives page n a data file of its own; New works on the page shown.
    void newFile(int n) {
        window->tabBar()->setCurrentIndex(n - 1);
        prompts.textAnswers.push_back(QString("run%1").arg(n));
        window->newAction()->trigger();
    }
    // The instrument on the bed's tty starts sending.
    void feed(const QString& tty) {
        const int line = bed.lineOf(tty);
        ASSERT_GE(line, 0) << tty.toStdString();
        fcntl(line, F_SETFL, fcntl(line, F_GETFL) | O_NONBLOCK);
        fed.append(line);
    }
    // The adapter is pulled out, and its instrument goes silent with it.
    void pullAdapter() {
        fed.removeAll(bed.lineOf("ttyUSB0"));
        bed.pull(adapter, kSerial);
    }
    static bool showsReadings(TesterPage* page) {
        return waitUntil([&] { return page->led(1)->text() == "2100"; }, 5000);
    }
    static QStringList ledTexts(TesterPage* page) {
        QStringList texts;
        for (int lamp = 1; lamp <= TesterPage::kLamps; ++lamp)
            texts.append(page->led(lamp)->text());
        return texts;
    }
    // Lets every notification of the bed reach the window.
    static void settle() {
        waitUntil([] { return false; }, 500);
    }

    UsbBed bed; // first: the window's monitor must see the bed
    QTemporaryDir dir;
    QString adapter;
    QList<int> fed;
    QTimer instruments;
    ScriptedPrompts prompts;
    FakeClock clock;
    std::unique_ptr<MainWindow> window;
};

TEST_F(UsbPages, PullingTheAdapterStopsARunOnAHiddenPageAndPluggingItInReopensThePort) {
    start("[Ports]\nCOM1=/dev/ttyS4\n[TestUnit]\nCount=2\n[Setup1]\nPort=5\n[Setup2]\nPort=1\n");
    EXPECT_EQ(IniFile(dir.filePath("Config.ini")).readString("Ports", "COM5", ""), UsbBed::byIdPath(kSerial))
        << "the adapter takes the first USB number";
    ASSERT_TRUE(window->usbMonitor()->isWatching());
    EXPECT_EQ(window->usbMonitor()->usbComPorts(), QStringList{"COM5"});
    TesterPage* first = window->tester(1);
    TesterPage* second = window->tester(2);
    newFile(2);
    newFile(1);
    first->startButton()->click();
    window->tabBar()->setCurrentIndex(1);
    second->startButton()->click();
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    feed("ttyUSB0");
    feed("ttyS4");
    ASSERT_TRUE(showsReadings(first));
    ASSERT_TRUE(showsReadings(second));

    bed.plugMemoryStick();
    settle();
    EXPECT_TRUE(prompts.errors.isEmpty()) << "a memory stick is no adapter";
    EXPECT_TRUE(first->session().isRunning());
    EXPECT_TRUE(first->session().port()->isOpen());

    pullAdapter();
    ASSERT_TRUE(waitUntil([&] { return !prompts.errors.isEmpty(); }, 5000));
    settle();
    EXPECT_EQ(prompts.errors, QStringList{kDisconnected}) << "one message for the one recording page";
    EXPECT_TRUE(window->usbMonitor()->usbComPorts().isEmpty());
    EXPECT_FALSE(first->session().isRunning());
    EXPECT_EQ(first->startButton()->text(), "&Start");
    EXPECT_EQ(ledTexts(first), QStringList(TesterPage::kLamps, QString()));
    EXPECT_FALSE(first->session().port()->isOpen());
    // The page on screen records on.
    EXPECT_EQ(window->pageStack()->currentIndex(), 1);
    EXPECT_TRUE(second->session().isRunning());
    EXPECT_TRUE(second->session().port()->isOpen());
    second->led(1)->setText("x");
    EXPECT_TRUE(showsReadings(second));

    // Back on another socket under another name, it keeps its number.
    bed.plugAdapter("ttyUSB1", kSerial, 2);
    ASSERT_TRUE(waitUntil([&] { return prompts.errors.size() >= 2; }, 5000));
    settle();
    EXPECT_EQ(prompts.errors, (QStringList{kDisconnected, "USB Inserted: COM5"}));
    EXPECT_TRUE(first->session().port()->isOpen());
    EXPECT_FALSE(first->session().isRunning()) << "the operator starts a new run";
    EXPECT_EQ(first->startButton()->text(), "&Start");
    // The reopened port reads the adapter plugged in now.
    feed("ttyUSB1");
    EXPECT_TRUE(showsReadings(first));
}

// A serial port is held by one page at a time, so of two pages on the adapter's port only the one
// that opened it can record; each page is still handled in page order, with its own message.
TEST_F(UsbPages, TwoPagesOnTheAdaptersPortAreEachHandled) {
    start("[TestUnit]\nCount=2\n[Setup1]\nPort=5\n[Setup2]\nPort=5\n");
    TesterPage* first = window->tester(1);
    TesterPage* second = window->tester(2);
    newFile(1);
    first->startButton()->click();
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    second->led(3)->setText("x");

    pullAdapter();
    ASSERT_TRUE(waitUntil([&] { return !prompts.errors.isEmpty(); }, 5000));
    settle();
    EXPECT_EQ(prompts.errors, QStringList{kDisconnected}) << "only the recording page had a run to stop";
    for (TesterPage* page : {first, second}) {
        EXPECT_FALSE(page->session().isRunning());
        EXPECT_FALSE(page->session().port()->isOpen());
        EXPECT_EQ(ledTexts(page), QStringList(TesterPage::kLamps, QString()));
    }

    prompts.errors.clear();
    bed.plugAdapter("ttyUSB1", kSerial, 2);
    ASSERT_TRUE(waitUntil([&] { return prompts.errors.size() >= 2; }, 5000));
    settle();
    ASSERT_EQ(prompts.errors.size(), 2);
    EXPECT_EQ(prompts.errors[0], "USB Inserted: COM5");
    // The second page finds the port taken: the serial component's error ends the handler.
    EXPECT_TRUE(prompts.errors[1].startsWith("Unable to open COM5")) << prompts.errors[1].toStdString();
    EXPECT_TRUE(first->session().port()->isOpen());
    EXPECT_FALSE(second->session().port()->isOpen());
}

// A device that fails while open (its line hangs up) gets no udev event here: the page handles it
// as a removal all the same, once, and stops reading it.
TEST_F(UsbPages, AnOpenPortWhoseDeviceFailsIsHandledAsARemoval) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_TRUE(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
    start(QString("[Ports]\nCOM2=%1\n[Setup1]\nPort=2\n").arg(ptsname(master)));
    TesterPage* page = window->tester(1);
    newFile(1);
    page->startButton()->click();
    ASSERT_TRUE(prompts.errors.isEmpty()) << prompts.errors.join('\n').toStdString();
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fed.append(master);
    ASSERT_TRUE(showsReadings(page));

    fed.removeAll(master);
    ::close(master);
    ASSERT_TRUE(waitUntil([&] { return !prompts.errors.isEmpty(); }, 5000));
    settle();
    EXPECT_EQ(prompts.errors, QStringList{kDisconnected});
    EXPECT_FALSE(page->session().isRunning());
    EXPECT_FALSE(page->session().port()->isOpen());
    EXPECT_EQ(ledTexts(page), QStringList(TesterPage::kLamps, QString()));
}

} // namespace
