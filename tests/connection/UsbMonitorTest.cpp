// Runs under umockdev-wrapper: the test bed is the /sys, /dev and udev the monitor sees.
#include "acquisition/UsbMonitor.h"
#include "DeviceFolder.h"
#include "QtPrinting.h"
#include "ScriptedPrompts.h"
#include "UsbBed.h"
#include "WaitUntil.h"
#include "acquisition/PortMap.h"
#include "util/IniFile.h"
#include "util/KandeloError.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

namespace {

struct Event {
    QString kind;
    QString devType;
    QString driverName;
    QString friendlyName;
    QStringList ports;
};

class UsbMonitorTest : public testing::Test {
protected:
    void watch(UsbMonitor& monitor) {
        auto record = [this](const char* kind) {
            return [this, kind](UsbMonitor*, const QString& devType, const QString& driverName,
                                const QString& friendlyName, const QStringList& ports) {
                events.append({kind, devType, driverName, friendlyName, ports});
            };
        };
        monitor.onInsertion = record("inserted");
        monitor.onRemoval = record("removed");
        monitor.setActive(true);
    }
    void waitForEvents(int count) {
        waitUntil([&] { return events.size() >= count; }, 2000);
    }
    // Gives the monitor time to take in whatever udev has sent.
    static void settle() {
        waitUntil([] { return false; }, 300);
    }
    QStringList kindsAndPorts() const {
        QStringList result;
        for (const Event& event : events)
            result.append(event.kind + " " + event.ports.join(","));
        return result;
    }

    UsbBed bed;
    DeviceFolder folder;
    IniFile config{folder.configFile()};
    PortMap map{config};
    ScriptedPrompts prompts;
    QList<Event> events;
};

TEST_F(UsbMonitorTest, ReportsAdaptersComingAndGoingByTheirComNames) {
    const QString first = bed.plugAdapter("ttyUSB0", "A50285BI", 1);
    UsbMonitor monitor(map, prompts);
    ASSERT_TRUE(monitor.isWatching());
    EXPECT_EQ(monitor.usbComPorts(), QStringList{"COM5"}) << "the first snapshot is taken, never reported";
    EXPECT_TRUE(map.isPortPresent(5));
    watch(monitor);

    bed.plugMemoryStick();
    bed.plugBoardTty("ttyS4");
    settle();
    EXPECT_TRUE(events.isEmpty()) << "a memory stick or a board port is no adapter";
    const QString second = bed.plugAdapter("ttyUSB1", "FT0XK2Q9", 2);
    waitForEvents(1);
    bed.pull(first, "A50285BI");
    waitForEvents(2);

    EXPECT_EQ(kindsAndPorts(), (QStringList{"inserted COM6", "removed COM5"}));
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].devType, "FTDI FT232R USB UART");
    EXPECT_EQ(events[1].devType, "FTDI FT232R USB UART") << "a removed adapter is described as it was seen";
    EXPECT_EQ(events[0].driverName, "");
    EXPECT_EQ(events[0].friendlyName, "");
    EXPECT_FALSE(map.isPortPresent(5));
    EXPECT_EQ(config.readString("Ports", "COM6", ""), UsbBed::byIdPath("FT0XK2Q9"));

    // Plugged in again, even on another USB socket, it is COM5 once more.
    bed.plugAdapter("ttyUSB2", "A50285BI", 3);
    waitForEvents(3);
    EXPECT_EQ(kindsAndPorts().value(2), "inserted COM5");
    EXPECT_EQ(monitor.usbComPorts(), (QStringList{"COM6", "COM5"}));
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(UsbMonitorTest, AnInactiveMonitorLeavesItsSnapshotAlone) {
    UsbMonitor monitor(map, prompts);
    ASSERT_TRUE(monitor.isWatching());
    EXPECT_TRUE(monitor.usbComPorts().isEmpty());
    bed.plugAdapter("ttyUSB0", "A50285BI", 1);
    settle();
    EXPECT_TRUE(monitor.usbComPorts().isEmpty());

    // Once active, the adapter is news at the next arrival, together with the one that brings it.
    watch(monitor);
    bed.plugAdapter("ttyUSB1", "FT0XK2Q9", 2);
    waitForEvents(1);
    EXPECT_EQ(kindsAndPorts(), QStringList{"inserted COM5,COM6"});
}

TEST_F(UsbMonitorTest, AnErrorInAHandlerIsShownAndTheMonitorGoesOn) {
    UsbMonitor monitor(map, prompts);
    watch(monitor);
    monitor.onInsertion = [](UsbMonitor*, const QString&, const QString&, const QString&,
                             const QStringList&) { throw KandeloError("Cannot open /dev/ttyUSB0"); };
    const QString adapter = bed.plugAdapter("ttyUSB0", "A50285BI", 1);
    waitUntil([&] { return !prompts.errors.isEmpty(); }, 2000);
    bed.pull(adapter, "A50285BI");
    waitForEvents(1);

    EXPECT_EQ(prompts.errors, QStringList{"Cannot open /dev/ttyUSB0"});
    EXPECT_EQ(kindsAndPorts(), QStringList{"removed COM5"});
}

TEST_F(UsbMonitorTest, AConfigurationThatCannotTakeANumberIsReportedWithoutStoppingTheStart) {
    const QString unwritable = folder.path("Locked.ini");
    QDir().mkpath(unwritable); // a folder where the file should be: every write fails, even for root
    IniFile locked(unwritable);
    PortMap lockedMap(locked);
    bed.plugAdapter("ttyUSB0", "A50285BI", 1);

    UsbMonitor monitor(lockedMap, prompts);

    ASSERT_EQ(prompts.errors.size(), 1);
    EXPECT_TRUE(prompts.errors[0].startsWith("Unable to write to ")) << prompts.errors[0].toStdString();
    EXPECT_TRUE(monitor.usbComPorts().isEmpty());
}

} // namespace
