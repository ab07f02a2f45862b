#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

// A stream of an OLE2 compound file; a stream inside a storage is named "Storage/Stream".
struct CompoundStream {
    std::string name;
    QByteArray bytes;
};

// Every stream of the compound file `path`, in directory order; throws KandeloError when the
// file cannot be read or is no compound file.
std::vector<CompoundStream> readCompoundFile(const QString& path);
