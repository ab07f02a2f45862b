#include "about/ElfSection.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

namespace {

constexpr quint32 kShtNobits = 8;
constexpr quint32 kShnXindex = 0xFFFF;
constexpr qint64 kMaxSectionCount = 1 << 20;
constexpr qint64 kMaxNameTableSize = 64 << 20;

// Reads the fields of one file in its own class and byte order.
class ElfReader {
public:
    ElfReader(bool is64, bool bigEndian) : m_is64(is64), m_bigEndian(bigEndian) {}

    bool is64() const { return m_is64; }

    quint16 half(const char* p) const {
        return m_bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    }
    quint32 word(const char* p) const {
        return m_bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }
    quint64 xword(const char* p) const {
        return m_bigEndian ? qFromBigEndian<quint64>(p) : qFromLittleEndian<quint64>(p);
    }
    // An address-sized field: 32 bits in ELFCLASS32, 64 bits in ELFCLASS64.
    quint64 addr(const char* p) const { return m_is64 ? xword(p) : word(p); }

private:
    bool m_is64;
    bool m_bigEndian;
};

struct SectionHeader {
    quint32 name = 0;
    quint32 type = 0;
    quint64 offset = 0;
    quint64 size = 0;
    quint32 link = 0;
};

SectionHeader parseSectionHeader(const ElfReader& elf, const char* p) {
    SectionHeader header;
    header.name = elf.word(p);
    header.type = elf.word(p + 4);
    if (elf.is64()) {
        header.offset = elf.xword(p + 24);
        header.size = elf.xword(p + 32);
        header.link = elf.word(p + 40);
    } else {
        header.offset = elf.word(p + 16);
        header.size = elf.word(p + 20);
        header.link = elf.word(p + 24);
    }
    return header;
}

bool readAt(QIODevice& file, quint64 offset, qint64 size, QByteArray* out) {
    if (offset > static_cast<quint64>(file.size()) || size < 0 ||
        static_cast<quint64>(size) > static_cast<quint64>(file.size()) - offset)
        return false;
    if (!file.seek(static_cast<qint64>(offset)))
        return false;
    *out = file.read(size);
    return out->size() == size;
}

bool liesInFile(const SectionHeader& section, qint64 fileSize) {
    return section.offset <= static_cast<quint64>(fileSize) &&
           section.size <= static_cast<quint64>(fileSize) - section.offset;
}

} // namespace

std::optional<ElfSectionLocation> findElfSection(QIODevice& file, QByteArrayView name) {
    QByteArray ident;
    if (!readAt(file, 0, 16, &ident) || !ident.startsWith("\x7F"
                                                          "ELF"))
        return std::nullopt;
    const char elfClass = ident[4];
    const char dataEncoding = ident[5];
    if ((elfClass != 1 && elfClass != 2) || (dataEncoding != 1 && dataEncoding != 2))
        return std::nullopt;
    const ElfReader elf(elfClass == 2, dataEncoding == 2);

    QByteArray header;
    if (!readAt(file, 0, elf.is64() ? 64 : 52, &header))
        return std::nullopt;
    const char* h = header.constData();
    const quint64 shoff = elf.addr(h + (elf.is64() ? 40 : 32));
    const char* tail = h + (elf.is64() ? 58 : 46); // e_shentsize, e_shnum, e_shstrndx
    const quint16 shentsize = elf.half(tail);
    qint64 shnum = elf.half(tail + 2);
    quint32 shstrndx = elf.half(tail + 4);
    const qint64 minEntrySize = elf.is64() ? 64 : 40;
    if (shoff == 0 || shentsize < minEntrySize)
        return std::nullopt;

    // Section 0 holds the real count and name-table index when they do not fit the header.
    QByteArray entry;
    if (!readAt(file, shoff, shentsize, &entry))
        return std::nullopt;
    const SectionHeader first = parseSectionHeader(elf, entry.constData());
    if (shnum == 0)
        shnum = static_cast<qint64>(first.size);
    if (shstrndx == kShnXindex)
        shstrndx = first.link;
    if (shnum <= 0 || shnum > kMaxSectionCount || shstrndx >= shnum)
        return std::nullopt;

    QByteArray table;
    if (!readAt(file, shoff, shnum * shentsize, &table))
        return std::nullopt;
    auto section = [&](qint64 index) {
        return parseSectionHeader(elf, table.constData() + index * shentsize);
    };

    const SectionHeader nameSection = section(shstrndx);
    if (nameSection.type == kShtNobits || !liesInFile(nameSection, file.size()) ||
        nameSection.size > static_cast<quint64>(kMaxNameTableSize))
        return std::nullopt;
    QByteArray names;
    if (!readAt(file, nameSection.offset, static_cast<qint64>(nameSection.size), &names))
        return std::nullopt;

    for (qint64 index = 1; index < shnum; ++index) {
        const SectionHeader candidate = section(index);
        if (candidate.name >= static_cast<quint64>(names.size()))
            continue;
        const char* start = names.constData() + candidate.name;
        const qsizetype length = qstrnlen(start, names.size() - candidate.name);
        if (QByteArrayView(start, length) != name)
            continue;
        if (candidate.type == kShtNobits || !liesInFile(candidate, file.size()))
            return std::nullopt;
        return ElfSectionLocation{static_cast<qint64>(candidate.offset), static_cast<qint64>(candidate.size)};
    }
    return std::nullopt;
}
