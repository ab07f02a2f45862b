#pragma once

#include <QString>
#include <QStringList>

class IniFile;

// The connection strings of data files on servers that the operator chose last, newest first, kept
// in Config.ini so that the server question can offer them again. Connection strings carry no
// credentials, so nothing secret is written.
namespace RecentServers {

extern const char* const kSection;
constexpr int kMaxKept = 8;

QStringList read(const IniFile& config);
// Puts name first; an earlier entry of the same name goes, and the oldest beyond kMaxKept.
void remember(IniFile& config, const QString& name);

} // namespace RecentServers
