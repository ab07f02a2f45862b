#pragma once

#include "acquisition/SerialTty.h"
#include "acquisition/UsbPortRescan.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class PortMap;
class Prompts;
class QSocketNotifier;
struct udev;
struct udev_monitor;

// Watches serial ttys come and go, keeps a snapshot of the USB serial ports by their COM names,
// and tells its owner which ports appeared or went away. udev's notifications are read on the
// GUI thread: the monitor's socket sits in the Qt event loop.
class UsbMonitor : public QObject {
    Q_OBJECT
public:
    // monitor, the USB device's description (vendor and product), the storage description and
    // storage name (a serial adapter has none: both empty), and the ports concerned. comPorts is a
    // copy the receiver may keep. An error from a handler or from the rescan (an unwritable
    // configuration) is shown through prompts, as for any command woken by the event loop.
    using ChangeHandler =
        std::function<void(UsbMonitor* monitor, const QString& deviceType, const QString& driverName,
                           const QString& friendlyName, const QStringList& comPorts)>;

    // Takes the first snapshot, which is never reported; an error in it is shown and the monitor
    // starts with an empty snapshot. listTtys defaults to udev's listing.
    UsbMonitor(PortMap& map, Prompts& prompts, SerialTtyLister listTtys = {}, QObject* parent = nullptr);
    ~UsbMonitor() override;

    ChangeHandler onInsertion;
    ChangeHandler onRemoval;
    // Notifications are acted on only while the monitor is active; until then they leave the
    // snapshot alone.
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }

    // The ports of the last rescan.
    const QStringList& usbComPorts() const { return m_usbComPorts; }
    // Whether udev notifications reach the monitor at all.
    bool isWatching() const { return m_notifier != nullptr; }

private:
    bool m_active = false;
    void startWatching();
    void onMonitorReadable();
    void handleDeviceChange(UsbChange change, const QString& sysPath);
    bool rescanUsbComPorts(UsbChange change);
    // The USB description of a tty seen in the last scans.
    QString readDeviceInfo(const QString& sysPath) const;

    PortMap& m_map;
    Prompts& m_prompts;
    SerialTtyLister m_listTtys;
    std::unique_ptr<udev, udev* (*)(udev*)> m_udev;
    std::unique_ptr<udev_monitor, udev_monitor* (*)(udev_monitor*)> m_monitor;
    std::unique_ptr<QSocketNotifier> m_notifier;

    QStringList m_removedPorts;
    QStringList m_insertedPorts;
    QStringList m_usbComPorts;
    // The ttys of the last two scans: a removed device is described from the one before.
    QList<SerialTty> m_ttys;
    QList<SerialTty> m_previousTtys;
};
