#pragma once

// A umockdev test bed: the /sys, /dev and udev that a process started under umockdev-wrapper sees.
// GLib stays inside UsbBed.cpp, so tests that include this may use Qt's keywords.
#include <QString>
#include <QStringList>

struct _UMockdevTestbed;

// The test bed with helpers to plug and pull FTDI-style serial adapters and a memory stick.
class UsbBed {
public:
    UsbBed();
    ~UsbBed();
    UsbBed(const UsbBed&) = delete;
    UsbBed& operator=(const UsbBed&) = delete;

    // Returns the tty's sysfs path. The bed cannot make a pulled tty's name again: plug an
    // adapter back under another name, as the kernel does while the old node is still held open.
    QString plugAdapter(const QString& name, const QString& serial, int usbPort);
    void pull(const QString& sysPath, const QString& serial);
    // A board serial port: a tty with no USB device above it.
    void plugBoardTty(const QString& name);
    // A memory stick: USB device, SCSI disk and block device, no tty.
    void plugMemoryStick();

    // The far end of a tty's device node (/dev/name is a pty in the bed): what is written here
    // arrives at whoever opened /dev/name. Owned by the bed; -1 when there is no such node.
    int lineOf(const QString& name) const;

    static QString byIdPath(const QString& serial);

private:
    QString root() const;
    QString addDevice(const char* subsystem, const QString& name, const QString& parent,
                      QStringList attributes, QStringList properties);
    QString addTty(const QString& parent, const QString& name, const QString& byId);

    _UMockdevTestbed* m_bed;
};
