#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// A folder standing in for /dev: a "character device" here is a link to /dev/null, since an
// unprivileged test cannot make device nodes.
class DeviceFolder {
public:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString addCharDevice(const QString& name) {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile::link(QStringLiteral("/dev/null"), path(name));
        return path(name);
    }
    QString addPlainFile(const QString& name) {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
        return path(name);
    }
    void remove(const QString& name) { QFile::remove(path(name)); }
    QString configFile() const { return path(QStringLiteral("Config.ini")); }

private:
    QTemporaryDir m_dir;
};
