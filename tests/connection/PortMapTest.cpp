/*
 * Checks how the port map turns COM numbers into device paths: board defaults, entries in the
 * config's [Ports] section, and numbers handed to adapters and saved there. A port counts as
 * present only when its path is a character device, which the device folder fakes with links to
 * /dev/null.
 */
#include "acquisition/PortMap.h"
#include "DeviceFolder.h"
#include "util/IniFile.h"
#include "util/KandeloError.h"

#include "QtPrinting.h"
#include <gtest/gtest.h>

namespace {

// Used only as a key string; no test needs this path to exist.
const QString ById = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");

TEST(PortMap, DefaultsAreTheBoardPortsAndOnlyCharacterDevicesArePresent) {
    DeviceFolder dev;
    dev.addCharDevice("ttyS0");
    dev.addPlainFile("ttyS2");
    IniFile config(dev.configFile());
    PortMap map(config, dev.path(""));

    // COM1 to COM4 default to ttyS0 to ttyS3 in the folder; COM5 and COM0 map to nothing.
    EXPECT_EQ(map.deviceName(1), dev.path("ttyS0"));
    EXPECT_EQ(map.deviceName(4), dev.path("ttyS3"));
    EXPECT_EQ(map.deviceName(5), QString());
    EXPECT_EQ(map.deviceName(0), QString());
    EXPECT_TRUE(map.isPortPresent(1));
    EXPECT_FALSE(map.isPortPresent(2)) << "missing node";
    EXPECT_FALSE(map.isPortPresent(3)) << "a plain file is no port";
    EXPECT_FALSE(map.isPortPresent(5)) << "unmapped number";
    EXPECT_FALSE(map.isPortPresent(0));
}

TEST(PortMap, OpeningANumberWithoutEntryNamesTheMissingEntry) {
    DeviceFolder dev;
    IniFile config(dev.configFile());
    config.writeString("Ports", "COM5", "/dev/pts/3");
    PortMap map(config, dev.path(""));

    // requireDevice returns a mapped path without checking it exists, as /dev/pts/3 shows; only an
    // unmapped number throws, naming the config file and the entry to add.
    EXPECT_EQ(map.requireDevice(2), dev.path("ttyS1")) << "a board port needs no entry";
    EXPECT_EQ(map.requireDevice(5), "/dev/pts/3");
    try {
        map.requireDevice(9);
        FAIL() << "COM9 has no entry";
    } catch (const KandeloError& error) {
        EXPECT_EQ(QString(error.what()), "COM9 has no device: " + dev.configFile() +
                                             " has no entry COM9 in its section [Ports] naming the "
                                             "serial device, such as COM9=/dev/ttyUSB0.");
    }
}

TEST(PortMap, ExplicitEntriesWinOverDefaultsAndNumberZeroStaysAbsent) {
    DeviceFolder dev;
    dev.addCharDevice("ttyS0");
    IniFile config(dev.configFile());
    config.writeString("Ports", "COM1", dev.addCharDevice("pts/7"));
    // Section and key names match regardless of case.
    config.writeString("ports", "com12", dev.addCharDevice("pts/8"));
    // A COM0 entry is ignored, so number zero never maps.
    config.writeString("Ports", "COM0", dev.path("ttyS0"));
    PortMap map(config, dev.path(""));

    EXPECT_EQ(map.deviceName(1), dev.path("pts/7"));
    EXPECT_EQ(map.deviceName(12), dev.path("pts/8"));
    EXPECT_TRUE(map.isPortPresent(12));
    EXPECT_EQ(map.deviceName(0), QString());
    EXPECT_FALSE(map.isPortPresent(0));
}

TEST(PortMap, AdaptersGetTheLowestFreeNumberFromFiveAndKeepItAcrossReplugAndRestart) {
    DeviceFolder dev;
    IniFile config(dev.configFile());
    config.writeString("Ports", "COM5", "/dev/pts/3");
    config.writeString("Ports", "COM7", "/dev/pts/4");
    {
        PortMap map(config, dev.path(""));
        // Free numbers start at 5; entries take 5 and 7, so the first adapter gets 6 and the next
        // 8.
        EXPECT_EQ(map.adapterNumber("/dev/ttyUSB0", ById), 6);
        EXPECT_EQ(map.adapterNumber("/dev/ttyACM0", ""), 8) << "no by-id link: known by its node";
        // Replugged, the kernel may hand out another node; the by-id link stays.
        EXPECT_EQ(map.adapterNumber("/dev/ttyUSB3", ById), 6);
        EXPECT_EQ(map.adapterNumber("/dev/ttyACM0", ""), 8);
    }
    // Numbers are written to the config as they are handed out, keyed by the by-id link or else
    // the node.
    EXPECT_EQ(config.readString("Ports", "COM6", ""), ById);
    EXPECT_EQ(config.readString("Ports", "COM8", ""), "/dev/ttyACM0");

    IniFile reread(dev.configFile());
    PortMap restarted(reread, dev.path(""));
    EXPECT_EQ(restarted.adapterNumber("/dev/ttyUSB1", ById), 6);
    // An unseen by-id link gets 9 though ttyUSB0 once had 6: the link, not the node, decides.
    EXPECT_EQ(restarted.adapterNumber("/dev/ttyUSB0", "/dev/serial/by-id/usb-other"), 9);
    EXPECT_EQ(restarted.deviceName(6), ById);
}

TEST(PortMap, AnEntryWhoseDeviceIsGoneIsKeptAndItsNumberStaysTaken) {
    DeviceFolder dev;
    IniFile config(dev.configFile());
    PortMap map(config, dev.path(""));
    QString adapter = dev.addCharDevice("serial/by-id/usb-one");
    ASSERT_EQ(map.adapterNumber(dev.path("ttyUSB0"), adapter), 5);
    EXPECT_TRUE(map.isPortPresent(5));

    dev.remove("serial/by-id/usb-one");
    // Removing the link makes COM5 absent but keeps its entry, so the next adapter gets 6.
    EXPECT_FALSE(map.isPortPresent(5));
    EXPECT_EQ(map.deviceName(5), adapter);
    EXPECT_EQ(map.adapterNumber(dev.path("ttyUSB0"), dev.path("serial/by-id/usb-two")), 6);
}

} // namespace
