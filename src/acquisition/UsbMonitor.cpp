/*
 * Keeps a snapshot of the USB serial ports by COM name and reports changes to it. The constructor
 * installs the lister, opens a netlink monitor and takes the first snapshot directly, so no
 * handler hears of it. Later, the socket notifier calls onMonitorReadable, which goes on to
 * handleDeviceChange, then rescanUsbComPorts, then the handler. Each rescan shifts m_ttys into
 * m_previousTtys, so that a removed device can still be described.
 */
#include "acquisition/UsbMonitor.h"

#include "acquisition/PortMap.h"
#include "acquisition/UdevSerialTtys.h"
#include "util/ErrorGuard.h"

#include <QSocketNotifier>
#include <libudev.h>
#include <memory>

UsbMonitor::UsbMonitor(PortMap& map, Prompts& prompts, SerialTtyLister listTtys, QObject* parent)
    : QObject(parent), m_map(map), m_prompts(prompts), m_listTtys(std::move(listTtys)),
      m_udev(udev_new(), &udev_unref), m_monitor(nullptr, &udev_monitor_unref) {
    // The default lister reads m_udev, which the member initialisers have already set.
    if (!m_listTtys)
        m_listTtys = [this] { return m_udev ? listSerialTtys(m_udev.get()) : QList<SerialTty>(); };
    startWatching();
    // A configuration that cannot take a new adapter's number must not keep the program from starting.
    guarded(m_prompts, [this] { rescanUsbComPorts(UsbChange::Arrival); });
}

UsbMonitor::~UsbMonitor() = default;

// Without udev (no netlink socket) the monitor stays silent; the ports still work.
void UsbMonitor::startWatching() {
    if (!m_udev)
        return;
    // The "udev" source delivers events after udev has processed them, so their properties and
    // links are already set.
    m_monitor.reset(udev_monitor_new_from_netlink(m_udev.get(), "udev"));
    if (!m_monitor)
        return;
    // Only the tty subsystem is matched, with any devtype. On either failure the monitor is
    // dropped, so isWatching stays false.
    if (udev_monitor_filter_add_match_subsystem_devtype(m_monitor.get(), "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(m_monitor.get()) < 0) {
        m_monitor.reset();
        return;
    }
    // m_notifier is declared after m_monitor, so it is destroyed first and never watches a closed
    // descriptor.
    m_notifier =
        std::make_unique<QSocketNotifier>(udev_monitor_get_fd(m_monitor.get()), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this,
            [this] { guarded(m_prompts, [this] { onMonitorReadable(); }); });
}

void UsbMonitor::onMonitorReadable() {
    // Always take the message off the socket, or the notifier would fire without end.
    std::unique_ptr<udev_device, decltype(&udev_device_unref)> device(
        udev_monitor_receive_device(m_monitor.get()), &udev_device_unref);
    // While the monitor is inactive, the message is read and thrown away, and the snapshot is left
    // as it was.
    if (!device || !m_active)
        return;
    const QString action = QString::fromUtf8(udev_device_get_action(device.get()));
    const QString sysPath = QString::fromUtf8(udev_device_get_syspath(device.get()));
    // The udev device is released before the handlers run, because they may spin a nested event
    // loop.
    device.reset();
    if (action == QLatin1String("add"))
        handleDeviceChange(UsbChange::Arrival, sysPath);
    else if (action == QLatin1String("remove"))
        handleDeviceChange(UsbChange::Removal, sysPath);
}

void UsbMonitor::handleDeviceChange(UsbChange change, const QString& sysPath) {
    // When no handler is set for this change, even the rescan is skipped, so the snapshot waits
    // for the next event.
    const ChangeHandler& handler = change == UsbChange::Arrival ? onInsertion : onRemoval;
    if (!handler || !rescanUsbComPorts(change))
        return;
    // The handler gets copies: a nested rescan inside one of its message boxes refills the lists.
    const QStringList ports = change == UsbChange::Arrival ? m_insertedPorts : m_removedPorts;
    // The running handler is a copy, so assigning onInsertion or onRemoval from inside it cannot
    // destroy it mid-call.
    const ChangeHandler call = handler;
    call(this, readDeviceInfo(sysPath), QString(), QString(), ports);
}

bool UsbMonitor::rescanUsbComPorts(UsbChange change) {
    const QStringList before = m_usbComPorts;
    // The previous scan is kept because a removed tty no longer appears in the new one.
    m_previousTtys = m_ttys;
    m_ttys = m_listTtys();
    m_usbComPorts = ::usbComPorts(m_ttys, m_map);
    QStringList& reported = change == UsbChange::Arrival ? m_insertedPorts : m_removedPorts;
    reported = ::rescanUsbComPorts(change, before, m_usbComPorts);
    return !reported.isEmpty();
}

QString UsbMonitor::readDeviceInfo(const QString& sysPath) const {
    // The newest scan is searched first. For example, empty vendor and product "USB Serial" give
    // "USB Serial" after the trim.
    for (const QList<SerialTty>* scan : {&m_ttys, &m_previousTtys}) {
        for (const SerialTty& tty : *scan) {
            if (tty.sysPath == sysPath && tty.onUsb)
                return QStringList{tty.vendor, tty.product}.join(QLatin1Char(' ')).trimmed();
        }
    }
    return {};
}
