#pragma once

#include <QString>
#include <memory>

class DbConnection;
struct DbCredentials;

// Attaches a data file named on the command line and checks that it is one of ours. Throws
// KandeloError naming the path: no such file, the engine's complaint, or not a data file. A file
// on a server is the server's to find.
std::unique_ptr<DbConnection> attachDataFile(const QString& path, const DbCredentials& credentials);
