#include "UsbBed.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <umockdev.h>
#include <vector>

UsbBed::UsbBed() : m_bed(umockdev_testbed_new()) {}

UsbBed::~UsbBed() {
    g_object_unref(m_bed);
}

QString UsbBed::plugAdapter(const QString& name, const QString& serial, int usbPort) {
    const QString usb = addDevice("usb", QStringLiteral("1-%1").arg(usbPort), QString(),
                                  {"idVendor", "0403", "idProduct", "6001", "manufacturer", "FTDI", "product",
                                   "FT232R USB UART", "serial", serial},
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

void UsbBed::pull(const QString& sysPath, const QString& serial) {
    umockdev_testbed_uevent(m_bed, sysPath.toUtf8().constData(), "remove");
    umockdev_testbed_remove_device(m_bed, sysPath.toUtf8().constData());
    // The bed leaves the device node behind; the kernel would not, and a replug needs the name.
    QFile::remove(root() + "/dev/" + sysPath.section('/', -1));
    QFile::remove(root() + byIdPath(serial));
}

void UsbBed::plugBoardTty(const QString& name) {
    const QString platform = addDevice("platform", "serial8250", QString(), {}, {});
    umockdev_testbed_uevent(m_bed, addTty(platform, name, QString()).toUtf8().constData(), "add");
}

void UsbBed::plugMemoryStick() {
    const QString usb = addDevice("usb", "2-1", QString(),
                                  {"idVendor", "0781", "idProduct", "5567", "product", "Cruzer Blade"},
                                  {"DEVTYPE", "usb_device"});
    const QString disk = addDevice("block", "sdb", usb, {"size", "31266816"}, {"DEVTYPE", "disk"});
    umockdev_testbed_uevent(m_bed, usb.toUtf8().constData(), "add");
    umockdev_testbed_uevent(m_bed, disk.toUtf8().constData(), "add");
}

int UsbBed::lineOf(const QString& name) const {
    return umockdev_testbed_get_dev_fd(m_bed, ("/dev/" + name).toUtf8().constData());
}

QString UsbBed::byIdPath(const QString& serial) {
    return "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_" + serial + "-if00-port0";
}

QString UsbBed::root() const {
    gchar* dir = umockdev_testbed_get_root_dir(m_bed);
    QString result = QString::fromUtf8(dir);
    g_free(dir);
    return result;
}

QString UsbBed::addDevice(const char* subsystem, const QString& name, const QString& parent,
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
QString UsbBed::addTty(const QString& parent, const QString& name, const QString& byId) {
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
