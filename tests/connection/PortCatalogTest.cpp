/*
 * Checks which ports the catalog offers and how it numbers adapters reported by its enumeration
 * callback, using a temporary device folder and config file.
 */
#include "acquisition/PortCatalog.h"
#include "DeviceFolder.h"
#include "acquisition/PortMap.h"
#include "util/IniFile.h"

#include "QtPrinting.h"
#include <gtest/gtest.h>

namespace {

// Reduces entries to their COM names for comparison.
QStringList texts(const QList<ComPortEntry>& entries) {
    QStringList result;
    for (const ComPortEntry& entry : entries)
        result.append(entry.text());
    return result;
}

TEST(PortCatalog, ListsPresentPortsUpToFiftyInNumericOrder) {
    DeviceFolder dev;
    IniFile config(dev.configFile());
    config.writeString("Ports", "COM10", dev.addCharDevice("pts/10"));
    config.writeString("Ports", "COM3", dev.addCharDevice("pts/3"));
    config.writeString("Ports", "COM50", dev.addCharDevice("pts/50"));
    // COM51 is a working device but lies past 50, so it is left out.
    config.writeString("Ports", "COM51", dev.addCharDevice("pts/51"));
    // A plain file and a path that does not exist are no ports and are left out too.
    config.writeString("Ports", "COM2", dev.addPlainFile("notatty"));
    config.writeString("Ports", "COM9", dev.path("missing"));
    PortMap map(config, dev.path(""));
    PortCatalog catalog(map, {});

    EXPECT_EQ(texts(catalog.presentPorts()), (QStringList{"COM3", "COM10", "COM50"}));
}

TEST(PortCatalog, NumbersUnseenAdaptersAndDescribesThem) {
    DeviceFolder dev;
    IniFile config(dev.configFile());
    PortMap map(config, dev.path(""));
    const QString byId = dev.addCharDevice("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    // The callback reports one adapter with no entry yet: it gets the first free number, COM5, its
    // by-id link is written to the config, and its description joins that link with the product
    // and serial number.
    PortCatalog catalog(map, [&] {
        return QList<SerialTty>{
            {"/sys/x/ttyUSB0", dev.path("ttyUSB0"), byId, true, "FTDI", "FT232R USB UART", "A50285BI"}};
    });

    QList<ComPortEntry> entries = catalog.presentPorts();
    ASSERT_EQ(texts(entries), QStringList{"COM5"});
    EXPECT_EQ(entries[0].description(), byId + "\nFT232R USB UART, serial number A50285BI");
    EXPECT_EQ(config.readString("Ports", "COM5", ""), byId);
}

} // namespace
