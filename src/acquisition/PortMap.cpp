/*
 * Resolves port numbers to device paths from the configuration's "Ports" section, with ttyS
 * defaults below FirstUsbNumber. It probes devices with stat and hands USB adapters numbers that
 * are written back to the configuration.
 */
#include "acquisition/PortMap.h"

#include "util/IniFile.h"
#include "util/KandeloError.h"

#include <QFile>
#include <sys/stat.h>

PortMap::PortMap(IniFile& config, QString deviceDir) : m_config(config), m_deviceDir(std::move(deviceDir)) {}

QString PortMap::deviceName(int n) const {
    if (n <= 0)
        return {};
    // An explicit entry wins even for COM1 to COM4.
    QString explicitDevice = m_config.readString(Section, comName(n), QString());
    if (!explicitDevice.isEmpty())
        return explicitDevice;
    // For example, COM3 maps to deviceDir/ttyS2.
    if (n < FirstUsbNumber)
        return QStringLiteral("%1/ttyS%2").arg(m_deviceDir).arg(n - 1);
    return {};
}

QString PortMap::requireDevice(int n) const {
    const QString device = deviceName(n);
    if (device.isEmpty())
        throw KandeloError(QStringLiteral("%1 has no device: %2 has no entry %1 in its section [%3] "
                                          "naming the serial device, such as %1=/dev/ttyUSB0.")
                               .arg(comName(n), m_config.fileName(), Section));
    return device;
}

bool PortMap::isPortPresent(int n) const {
    QString device = deviceName(n);
    if (device.isEmpty())
        return false;
    // stat follows a by-id link to the node it names; nothing is opened.
    struct stat info {};
    if (::stat(QFile::encodeName(device).constData(), &info) != 0)
        return false;
    // A regular file or folder at the path counts as absent.
    return S_ISCHR(info.st_mode);
}

// The number whose entry names the device, or 0.
int PortMap::numberOfEntry(const QString& device) const {
    if (device.isEmpty())
        return 0;
    for (const QString& key : m_config.readSectionKeys(Section)) {
        // Keys match case-insensitively, so "com7" counts; "COMx" fails toInt and is skipped.
        if (!key.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
            continue;
        bool isNumber = false;
        int n = key.mid(3).toInt(&isNumber);
        // The first key, in the section's order, whose value equals the device wins.
        if (isNumber && n > 0 && m_config.readString(Section, key, QString()) == device)
            return n;
    }
    return 0;
}

int PortMap::adapterNumber(const QString& devicePath, const QString& stablePath) {
    // The by-id link is checked first, so a number stored under it survives the node being
    // renamed.
    if (int known = numberOfEntry(stablePath))
        return known;
    if (int known = numberOfEntry(devicePath))
        return known;
    // Numbers already holding entries, present or not, are skipped: with COM5 and COM6 taken this
    // gives 7.
    int n = FirstUsbNumber;
    while (!m_config.readString(Section, comName(n), QString()).isEmpty())
        ++n;
    // The by-id link is stored when there is one, so the number follows the adapter.
    m_config.writeString(Section, comName(n), stablePath.isEmpty() ? devicePath : stablePath);
    return n;
}
