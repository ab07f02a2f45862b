// Runs under umockdev-wrapper: the test bed below is the /sys, /dev and udev the monitor sees.
#include "DeviceFolder.h"
#include "QtPrinting.h"
#include "ScriptedPrompts.h"
#include "connection/TUsbMonitor.h"
#include "platform/PortMap.h"
#include "util/IniFile.h"
#include "util/KandeloError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <umockdev.h>

namespace {

struct Event {
    QString kind;
    QString devType;
    QString driverName;
    QString friendlyName;
    QStringList ports;
};

// The test bed with helpers to plug and pull FTDI-style serial adapters and a memory stick.
class UsbBed {
public:
    UsbBed() : m_bed(umockdev_testbed_new()) {}
    ~UsbBed() { g_object_unref(m_bed); }

    // Returns the tty's sysfs path.
    QString plugAdapter(const QString& name, const QString& serial, int usbPort) {
        const QString usb = addDevice("usb", QStringLiteral("1-%1").arg(usbPort), QString(),
                                      {"idVendor", "0403", "idProduct", "6001", "manufacturer", "FTDI",
                                       "product", "FT232R USB UART", "serial", serial},
                                      {"DEVTYPE", "usb_device"});
        const QString iface =
            addDevice("usb", QStringLiteral("1-%1:1.0").arg(usbPort), usb, {}, {"DEVTYPE", "usb_interface"});
        const QString byId = byIdPath(serial);
        const QString tty = addTty(iface, name, byId);
        // Links are not made by the test bed; make the adapter's by-id link as udev would.
        QDir().mkpath(root() + "/dev/serial/by-id");
        QFile::link("../../" + name, root() + byId);
        umockdev_testbed_uevent(m_bed, tty.toUtf8().constData(), "add");
        return tty;
    }

    void pull(const QString& sysPath, const QString& serial) {
        umockdev_testbed_uevent(m_bed, sysPath.toUtf8().constData(), "remove");
        umockdev_testbed_remove_device(m_bed, sysPath.toUtf8().constData());
        QFile::remove(root() + byIdPath(serial));
    }

    // A board serial port: a tty with no USB device above it.
    void plugBoardTty(const QString& name) {
        const QString platform = addDevice("platform", "serial8250", QString(), {}, {});
        umockdev_testbed_uevent(m_bed, addTty(platform, name, QString()).toUtf8().constData(), "add");
    }

    // A memory stick: USB device, SCSI disk and block device, no tty.
    void plugMemoryStick() {
        const QString usb = addDevice("usb", "2-1", QString(),
                                      {"idVendor", "0781", "idProduct", "5567", "product", "Cruzer Blade"},
                                      {"DEVTYPE", "usb_device"});
        const QString disk = addDevice("block", "sdb", usb, {"size", "31266816"}, {"DEVTYPE", "disk"});
        umockdev_testbed_uevent(m_bed, usb.toUtf8().constData(), "add");
        umockdev_testbed_uevent(m_bed, disk.toUtf8().constData(), "add");
    }

    static QString byIdPath(const QString& serial) {
        return "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_" + serial + "-if00-port0";
    }

private:
    QString root() const {
        gchar* dir = umockdev_testbed_get_root_dir(m_bed);
        QString result = QString::fromUtf8(dir);
        g_free(dir);
        return result;
    }

    QString addDevice(const char* subsystem, const QString& name, const QString& parent,
                      QStringList attributes, QStringList properties) {
        std::vector<QByteArray> bytes;
        auto terminated = [&bytes](const QStringList& list) {
            std::vector<gchar*> pointers;
            for (const QString& item : list) {
                bytes.push_back(item.toUtf8());
                pointers.push_back(bytes.back().data());
            }
            pointers.push_back(nullptr);
            return pointers;
        };
        bytes.reserve(attributes.size() + properties.size() + 1);
        auto attributePointers = terminated(attributes);
        auto propertyPointers = terminated(properties);
        QByteArray parentPath = parent.toUtf8();
        gchar* path = umockdev_testbed_add_devicev(m_bed, subsystem, name.toUtf8().constData(),
                                                   parent.isEmpty() ? nullptr : parentPath.constData(),
                                                   attributePointers.data(), propertyPointers.data());
        QString result = QString::fromUtf8(path);
        g_free(path);
        return result;
    }

    // A tty with a device node is only made from a description.
    QString addTty(const QString& parent, const QString& name, const QString& byId) {
        const QString sysPath = parent + "/" + name + "/tty/" + name;
        QString description =
            "P: " + sysPath.mid(4) + "\nN: " + name + "\nE: SUBSYSTEM=tty\nE: DEVNAME=/dev/" + name + "\n";
        if (!byId.isEmpty())
            description += "E: DEVLINKS=" + byId + "\n";
        GError* error = nullptr;
        EXPECT_TRUE(umockdev_testbed_add_from_string(m_bed, description.toUtf8().constData(), &error));
        if (error)
            g_error_free(error);
        return sysPath;
    }

    UMockdevTestbed* m_bed;
};

class UsbMonitor : public testing::Test {
protected:
    void watch(TUsbMonitor& monitor) {
        auto record = [this](const char* kind) {
            return [this, kind](TUsbMonitor*, const QString& devType, const QString& driverName,
                                const QString& friendlyName, const QStringList& ports) {
                events.append({kind, devType, driverName, friendlyName, ports});
            };
        };
        monitor.OnUsbInsertion = record("inserted");
        monitor.OnUsbRemoval = record("removed");
        monitor.FActive = true;
    }
    // Runs the event loop until done() holds or two seconds have passed.
    template <typename Condition> void waitUntil(Condition done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    void waitForEvents(int count) {
        waitUntil([&] { return events.size() >= count; });
    }
    // Gives the monitor time to take in whatever udev has sent.
    void settle() {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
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

TEST_F(UsbMonitor, ReportsAdaptersComingAndGoingByTheirComNames) {
    const QString first = bed.plugAdapter("ttyUSB0", "A50285BI", 1);
    TUsbMonitor monitor(map, prompts);
    ASSERT_TRUE(monitor.isWatching());
    EXPECT_EQ(monitor.usbComPorts(), QStringList{"COM5"}) << "the first snapshot is taken, never reported";
    EXPECT_TRUE(map.IsPortPresent(5));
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
    EXPECT_FALSE(map.IsPortPresent(5));
    EXPECT_EQ(config.readString("Ports", "COM6", ""), UsbBed::byIdPath("FT0XK2Q9"));

    // Plugged in again, even on another USB socket, it is COM5 once more.
    bed.plugAdapter("ttyUSB2", "A50285BI", 3);
    waitForEvents(3);
    EXPECT_EQ(kindsAndPorts().value(2), "inserted COM5");
    EXPECT_EQ(monitor.usbComPorts(), (QStringList{"COM6", "COM5"}));
    EXPECT_TRUE(prompts.errors.isEmpty());
}

TEST_F(UsbMonitor, AnInactiveMonitorLeavesItsSnapshotAlone) {
    TUsbMonitor monitor(map, prompts);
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

TEST_F(UsbMonitor, AnErrorInAHandlerIsShownAndTheMonitorGoesOn) {
    TUsbMonitor monitor(map, prompts);
    watch(monitor);
    monitor.OnUsbInsertion = [](TUsbMonitor*, const QString&, const QString&, const QString&,
                                const QStringList&) { throw KandeloError("Cannot open /dev/ttyUSB0"); };
    const QString adapter = bed.plugAdapter("ttyUSB0", "A50285BI", 1);
    waitUntil([&] { return !prompts.errors.isEmpty(); });
    bed.pull(adapter, "A50285BI");
    waitForEvents(1);

    EXPECT_EQ(prompts.errors, QStringList{"Cannot open /dev/ttyUSB0"});
    EXPECT_EQ(kindsAndPorts(), QStringList{"removed COM5"});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
