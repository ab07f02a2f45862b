#pragma once

#include <QString>
#include <optional>

// A data file's name: a local path, or a Firebird connection string naming a file on a server:
// "host:/path/file.fdb", "host/port:/path/file.fdb" or "host:alias". Pure text work: nothing is
// looked up or opened.
//
// Linux allows a colon anywhere in a file name, so the rule is narrow: a name is on a server only
// when it starts with a host (a host name or IPv4 address, or an IPv6 address in brackets), an
// optional "/" and port number, then a colon and something after it. Anything starting with "/"
// or ".", or whose part before the first colon is no host, is a local path.
struct ServerFileName {
    QString host;
    std::optional<int> port;
    QString file; // the path or alias on the server

    // The name as the engine takes it.
    QString connectionString() const;
};

namespace DataFileName {

// The server parts of name, or nullopt when name is a local path.
std::optional<ServerFileName> serverFile(const QString& name);
bool isOnServer(const QString& name);
// What the operator sees: a server file as "file on host:port", a local path as it is. Connection
// strings carry no credentials, and none are added.
QString displayForm(const QString& name);
// The name of a new local data file as the operator typed it, with ".fdb" added unless it ends so
// already (in any letter case).
QString withDataFileExtension(const QString& typed);
// A file name (no folder) made from name, for the local files kept for a data file such as its
// journal: only letters, digits, '.', '-' and '_', so no name can reach outside the folder it is
// put in, and different names give different results.
QString localFileStem(const QString& name);

} // namespace DataFileName
