#pragma once

#include "acquisition/SerialTty.h"

#include <QStringList>

class PortMap;

enum class UsbChange { Arrival, Removal };

// The COM names of the USB serial ports among ttys, in listing order. An adapter seen for the
// first time gets its number here. Other ttys are left out.
QStringList usbComPorts(const QList<SerialTty>& ttys, PortMap& map);

// The ports a rescan reports, from the snapshot before it and the one it took. An arrival reports
// the ports not there before, or the whole new snapshot when either snapshot is empty; a removal
// reports the ports no longer there, or the whole old snapshot when the new one is empty. Names
// match without regard to letter case.
QStringList rescanUsbComPorts(UsbChange change, const QStringList& before, const QStringList& now);
