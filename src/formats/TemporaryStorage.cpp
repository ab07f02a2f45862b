/*
 * Appends bytes to an anonymous tmpfile and counts them in m_size. copyTo reads a range back in 1
 * MiB chunks into another sink and then seeks to the end, so later writes keep appending.
 */
#include "formats/TemporaryStorage.h"

#include "formats/TargetFile.h"
#include "util/KandeloError.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

[[noreturn]] void failTemporary(int error) {
    throw KandeloError(cannotWriteMessage(QStringLiteral("(temporary file)"), error));
}

} // namespace

TemporaryStorage::TemporaryStorage() : m_file(std::tmpfile()) {
    if (!m_file)
        failTemporary(errno);
}

TemporaryStorage::~TemporaryStorage() {
    std::fclose(m_file);
}

void TemporaryStorage::write(const uint8_t* data, size_t size) {
    if (std::fwrite(data, 1, size, m_file) != size)
        failTemporary(errno);
    m_size += size;
}

void TemporaryStorage::copyTo(biff::ByteSink& target, uint64_t offset, uint64_t length) {
    // Flushing makes the buffered writes visible to the read that follows the seek.
    if (std::fflush(m_file) != 0 || fseeko(m_file, off_t(offset), SEEK_SET) != 0)
        failTemporary(errno);
    std::vector<uint8_t> chunk(1 << 20);
    while (length > 0) {
        const size_t want = size_t(std::min<uint64_t>(length, chunk.size()));
        if (std::fread(chunk.data(), 1, want, m_file) != want)
            failTemporary(errno ? errno : EIO);
        target.write(chunk.data(), want);
        length -= want;
    }
    if (fseeko(m_file, 0, SEEK_END) != 0)
        failTemporary(errno);
}
