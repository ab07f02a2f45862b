/*
 * Builds the port dialog's list: the system's ttys are listed, new USB adapters get numbers in the
 * map, then every number up to HighestListedPort is probed and present ones gain adapter details.
 */
#include "acquisition/PortCatalog.h"

#include "acquisition/PortMap.h"
#include "acquisition/UsbPortRescan.h"

QString ComPortEntry::description() const {
    QStringList adapter;
    if (!product.isEmpty())
        adapter.append(product);
    if (!serial.isEmpty())
        adapter.append(QStringLiteral("serial number %1").arg(serial));
    if (adapter.isEmpty())
        return device;
    return device + QLatin1Char('\n') + adapter.join(QStringLiteral(", "));
}

PortCatalog::PortCatalog(PortMap& map, SerialTtyLister listTtys)
    : m_map(map), m_listTtys(std::move(listTtys)) {}

QList<ComPortEntry> PortCatalog::presentPorts() {
    // Without a lister no tty is known, so entries carry no product or serial.
    const QList<SerialTty> ttys = m_listTtys ? m_listTtys() : QList<SerialTty>();
    // Runs before the probing loop, so adapters numbered here are found present below.
    usbComPorts(ttys, m_map);
    QList<ComPortEntry> entries;
    for (int n = 1; n <= HighestListedPort; ++n) {
        if (!m_map.isPortPresent(n))
            continue;
        ComPortEntry entry{n, m_map.deviceName(n), {}, {}};
        for (const SerialTty& tty : ttys) {
            // A tty matches through its by-id link or its node; a later matching tty overwrites an
            // earlier one.
            if (tty.onUsb && (entry.device == tty.stablePath || entry.device == tty.devicePath)) {
                entry.product = tty.product;
                entry.serial = tty.serial;
            }
        }
        entries.append(entry);
    }
    return entries;
}
