#pragma once

#include "acquisition/SerialTty.h"

#include <QList>
#include <QString>

class PortMap;

// A present serial port as the port dialog offers it.
struct ComPortEntry {
    int number = 0;
    QString device;  // the mapped device path
    QString product; // USB adapters only
    QString serial;  // USB adapters only

    QString text() const { return QStringLiteral("COM%1").arg(number); }
    // What the operator reads beside the entry: the device, and for an adapter what it is.
    QString description() const;
};

// The serial ports present among "COM1" to "COM50", in ascending order of number.
class PortCatalog {
public:
    static constexpr int HighestListedPort = 50;

    PortCatalog(PortMap& map, SerialTtyLister listTtys);

    // Adapters plugged in but never seen get their numbers first, so they are offered too.
    // Probes every number without opening a port.
    QList<ComPortEntry> presentPorts();

    PortMap& map() { return m_map; }

private:
    PortMap& m_map;
    SerialTtyLister m_listTtys;
};
