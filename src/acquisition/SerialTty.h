#pragma once

#include <QList>
#include <QString>
#include <functional>

// A serial tty as the system lists it, with what the operator may need to tell adapters apart.
struct SerialTty {
    QString sysPath;
    QString devicePath; // the node, e.g. /dev/ttyUSB0
    QString stablePath; // its /dev/serial/by-id link; empty when it has none
    bool onUsb = false; // the tty's device sits on the USB bus
    QString vendor;     // of the USB device
    QString product;
    QString serial;
};

using SerialTtyLister = std::function<QList<SerialTty>()>;
