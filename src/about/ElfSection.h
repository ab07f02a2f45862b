#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

class QIODevice;

// Where a section's contents lie in an ELF file.
struct ElfSectionLocation {
    qint64 offset = 0;
    qint64 size = 0;
};

// Finds the section with the given name by reading the ELF header, the section header table
// and the section name table (32- and 64-bit files, either byte order). nullopt when the
// device is not an ELF file, the section is missing or has no contents in the file, or the
// headers point outside the file. The device must be open and seekable.
std::optional<ElfSectionLocation> findElfSection(QIODevice& file, QByteArrayView name);
