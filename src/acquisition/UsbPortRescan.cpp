/*
 * Maps USB ttys to COM names, and compares two such snapshots to find the ports a rescan should
 * report.
 */
#include "acquisition/UsbPortRescan.h"

#include "acquisition/PortMap.h"

QStringList usbComPorts(const QList<SerialTty>& ttys, PortMap& map) {
    QStringList names;
    for (const SerialTty& tty : ttys) {
        if (tty.onUsb)
            names.append(PortMap::comName(map.adapterNumber(tty.devicePath, tty.stablePath)));
    }
    return names;
}

namespace {
QStringList missingFrom(const QStringList& ports, const QStringList& others) {
    QStringList missing;
    for (const QString& port : ports) {
        if (!others.contains(port, Qt::CaseInsensitive))
            missing.append(port);
    }
    return missing;
}
} // namespace

QStringList rescanUsbComPorts(UsbChange change, const QStringList& before, const QStringList& now) {
    if (change == UsbChange::Arrival)
        return (now.isEmpty() || before.isEmpty()) ? now : missingFrom(now, before);
    // Before {COM3, COM5} and now {COM3} report {COM5}; now empty reports all of before.
    return now.isEmpty() ? before : missingFrom(before, now);
}
