#include "acquisition/UsbPortRescan.h"
#include "DeviceFolder.h"
#include "acquisition/PortMap.h"
#include "util/IniFile.h"

#include "QtPrinting.h"
#include <gtest/gtest.h>

namespace {

struct RescanCase {
    const char* name;
    UsbChange change;
    QStringList before;
    QStringList now;
    QStringList reported;
};

class RescanRules : public testing::TestWithParam<RescanCase> {};

TEST_P(RescanRules, ReportThePortsThatChanged) {
    const RescanCase& row = GetParam();
    EXPECT_EQ(rescanUsbComPorts(row.change, row.before, row.now), row.reported);
}

const UsbChange In = UsbChange::Arrival;
const UsbChange Out = UsbChange::Removal;

INSTANTIATE_TEST_SUITE_P(
    Table, RescanRules,
    testing::Values(
        RescanCase{"ArrivalAfterEmptySnapshotReportsAll", In, {}, {"COM5", "COM6"}, {"COM5", "COM6"}},
        RescanCase{"ArrivalReportsOnlyNewPortsInSnapshotOrder",
                   In,
                   {"COM6"},
                   {"COM7", "COM6", "COM5"},
                   {"COM7", "COM5"}},
        RescanCase{"ArrivalWithEmptyNewSnapshotReportsNothing", In, {"COM5"}, {}, {}},
        RescanCase{"ArrivalOfAnUnrelatedDeviceReportsNothing", In, {"COM5"}, {"COM5"}, {}},
        RescanCase{"ArrivalMatchesWithoutCase", In, {"com5"}, {"COM5"}, {}},
        RescanCase{"ArrivalLetsAVanishedPortGoSilently", In, {"COM5"}, {"COM6"}, {"COM6"}},
        RescanCase{
            "RemovalReportsGonePortsInOldOrder", Out, {"COM7", "COM5", "COM6"}, {"COM5"}, {"COM7", "COM6"}},
        RescanCase{"RemovalToEmptySnapshotReportsAllOld", Out, {"COM5", "COM6"}, {}, {"COM5", "COM6"}},
        RescanCase{"RemovalAfterEmptySnapshotReportsNothing", Out, {}, {"COM5"}, {}},
        RescanCase{"RemovalWithBothEmptyReportsNothing", Out, {}, {}, {}},
        RescanCase{"RemovalMatchesWithoutCase", Out, {"COM5"}, {"com5"}, {}}),
    [](const testing::TestParamInfo<RescanCase>& info) { return std::string(info.param.name); });

TEST(UsbComPorts, NameOnlyUsbTtysAndNumberNewAdaptersInListingOrder) {
    DeviceFolder dev;
    IniFile config(dev.configFile());
    config.writeString("Ports", "COM5", "/dev/serial/by-id/usb-known");
    PortMap map(config, dev.path(""));
    QList<SerialTty> ttys{
        {"/sys/devices/pnp0/00:04/tty/ttyS0", "/dev/ttyS0", "", false, "", "", ""},
        {"/sys/devices/usb1/1-2/ttyUSB0", "/dev/ttyUSB0", "/dev/serial/by-id/usb-new", true, "FTDI", "", ""},
        {"/sys/devices/usb1/1-1/ttyUSB1", "/dev/ttyUSB1", "/dev/serial/by-id/usb-known", true, "FTDI", "",
         ""},
        {"/sys/devices/virtual/tty/ttyS9", "/dev/ttyS9", "", false, "", "", ""},
    };
    EXPECT_EQ(usbComPorts(ttys, map), (QStringList{"COM6", "COM5"}));
}

} // namespace
