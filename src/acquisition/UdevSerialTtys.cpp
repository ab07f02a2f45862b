/*
 * Turns udev's tty devices into SerialTty values. listSerialTtys lists the tty subsystem and opens
 * each device by its sysfs path. It keeps only those that have a device node and passes each one
 * to serialTtyOf. serialTtyOf fills in the paths, and also the vendor, product and serial when the
 * tty sits under a USB device. Every udev handle is held by a unique_ptr, so the result is plain
 * QStrings that point into nothing udev owns.
 */
#include "acquisition/UdevSerialTtys.h"

#include <QStringList>
#include <libudev.h>
#include <memory>

namespace {

QString text(const char* value) {
    return value ? QString::fromUtf8(value) : QString();
}

// DEVLINKS is a space-separated list of symlinks, and the first one under /dev/serial/by-id/ wins.
// A missing property splits into one empty string, which fails the prefix test, so the result is
// empty.
QString stableLinkOf(udev_device* device) {
    const QStringList links =
        text(udev_device_get_property_value(device, "DEVLINKS")).split(QLatin1Char(' '));
    for (const QString& link : links) {
        if (link.startsWith(QLatin1String("/dev/serial/by-id/")))
            return link;
    }
    return {};
}

// A sysfs attribute of the USB device, or else the udev property that carries it.
QString usbText(udev_device* usb, const char* attribute, udev_device* tty, const char* property) {
    // Trimming makes an attribute of only whitespace count as empty, so the udev property is used
    // instead.
    QString value = text(udev_device_get_sysattr_value(usb, attribute)).trimmed();
    return value.isEmpty() ? text(udev_device_get_property_value(tty, property)) : value;
}

} // namespace

SerialTty serialTtyOf(udev_device* device) {
    SerialTty tty;
    tty.sysPath = text(udev_device_get_syspath(device));
    tty.devicePath = text(udev_device_get_devnode(device));
    tty.stablePath = stableLinkOf(device);
    // The parent is owned by the child; it is not released here.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
    tty.onUsb = usb != nullptr;
    if (usb) {
        tty.vendor = usbText(usb, "manufacturer", device, "ID_VENDOR");
        tty.product = usbText(usb, "product", device, "ID_MODEL");
        tty.serial = usbText(usb, "serial", device, "ID_SERIAL_SHORT");
    }
    return tty;
}

QList<SerialTty> listSerialTtys(udev* context) {
    QList<SerialTty> ttys;
    // When the enumerator cannot be made, the empty list is returned; the deleter is never called
    // on null.
    std::unique_ptr<udev_enumerate, decltype(&udev_enumerate_unref)> enumerate(udev_enumerate_new(context),
                                                                               &udev_enumerate_unref);
    if (!enumerate)
        return ttys;
    udev_enumerate_add_match_subsystem(enumerate.get(), "tty");
    udev_enumerate_scan_devices(enumerate.get());
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        std::unique_ptr<udev_device, decltype(&udev_device_unref)> device(
            udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)), &udev_device_unref);
        // A tty entry that has no /dev node is left out, as is any entry whose device can no
        // longer be opened by its path.
        if (device && udev_device_get_devnode(device.get()))
            ttys.append(serialTtyOf(device.get()));
    }
    return ttys;
}

QList<SerialTty> listSerialTtys() {
    std::unique_ptr<udev, decltype(&udev_unref)> context(udev_new(), &udev_unref);
    // The context lives only for this call; the listed values are already copied into QStrings
    // when it is released.
    return context ? listSerialTtys(context.get()) : QList<SerialTty>();
}
