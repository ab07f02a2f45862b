#pragma once

#include <QString>

class IniFile;

// Serial ports are known by number, as the operator knows them ("COM5"); this map turns a number
// into the device the port stands for. An entry "COM<n>" in the section "Ports" of the program's
// configuration names the device explicitly; without one, "COM1" to "COM4" are the board's ttyS0 to
// ttyS3. A USB serial adapter gets the lowest free number from COM5 on when it is first seen and
// keeps it: the number is stored under the adapter's stable by-id path, so it survives
// unplugging, replugging and restarts. Entries whose device is missing stay in the map.
class PortMap {
public:
    static constexpr int FirstUsbNumber = 5;
    static inline const QString Section = QStringLiteral("Ports");

    // deviceDir holds the default nodes ttyS0 to ttyS3; tests point it at a folder of their own.
    explicit PortMap(IniFile& config, QString deviceDir = QStringLiteral("/dev"));

    // Device path of port n; empty when n is 0 or has no device.
    QString deviceName(int n) const;
    // Device path of port n for opening it; throws, naming the configuration entry that is
    // missing, when the map has none for n.
    QString requireDevice(int n) const;
    // Whether the device of port n exists and is a character device. The port is never opened,
    // so a port another program holds counts as present. Number 0 is never present.
    bool isPortPresent(int n) const;

    // The number of a USB serial adapter, given a new one (and stored) on first sight.
    // stablePath is its /dev/serial/by-id link, empty when it has none.
    int adapterNumber(const QString& devicePath, const QString& stablePath);

    static QString comName(int n) { return QStringLiteral("COM%1").arg(n); }
    // A port number as a setting gives it, wrapped round as the program has always read it (70000
    // is 4464); settingIsImpossible: no port can have the setting's number, and it is written back
    // as 0 while the port is not changed.
    static quint16 numberFromSetting(int value) { return static_cast<quint16>(value); }
    static bool settingIsImpossible(int value) { return value < 0 || value > 0xFFFF; }

private:
    int numberOfEntry(const QString& device) const;

    IniFile& m_config;
    QString m_deviceDir;
};
