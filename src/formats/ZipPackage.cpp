/*
 * ZipReader opens a template read-only and refuses it at once if any entry name is unsafe; it
 * reads parts within size and expansion limits. ZipWriter gathers parts from three kinds of
 * source: a part copied from a ZipReader, a byte string, or a ByteStream pulled through a libzip
 * callback. libzip reads all of them only when close() runs, so the writer keeps the buffers and
 * callback state alive until then. An exception from a stream is held across the C callback and
 * rethrown by close().
 */
#include "formats/ZipPackage.h"

#include "util/KandeloError.h"

#include <QScopeGuard>
#include <algorithm>
#include <string_view>
#include <zip.h>

namespace {

bool isSafePartName(std::string_view name) {
    // Rejects an empty name, a leading slash or backslash, and a drive prefix such as "C:".
    if (name.empty() || name.front() == '/' || name.front() == '\\' || (name.size() >= 2 && name[1] == ':'))
        return false;
    std::size_t start = 0;
    // Splits on both separators; the "<=" lets the segment after the last separator be checked
    // too. Example: "a\\..\\b" is refused, while "a/..b" is kept.
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

QString libzipMessage(zip_t* archive) {
    return QString::fromUtf8(zip_strerror(archive));
}

// Opens an archive, or throws `failure` with "%1" the path and "%2" libzip's reason.
zip_t* openArchive(const QString& path, int flags, const char* failure) {
    // zip_open reports only an error code. It is turned into text through a zip_error_t, which is
    // finalised after use.
    int code = 0;
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), flags, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        QString message = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw KandeloError(QString::fromLatin1(failure).arg(path, message));
    }
    return archive;
}

} // namespace

ZipReader::ZipReader(const QString& path)
    : m_path(path), m_zip(openArchive(path, ZIP_RDONLY, "Cannot open the template %1: %2")) {
    zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), 0);
        // The report copies parts into the workbook it writes; a name that climbs out of the
        // package would follow whoever unpacks that workbook.
        if (!name || !isSafePartName(name)) {
            const QString refused = QString::fromUtf8(name ? name : "");
            // A constructor that throws runs no destructor, so the archive is discarded here.
            zip_discard(m_zip);
            m_zip = nullptr;
            throw KandeloError(QStringLiteral("The template %1 is refused: its part name %2 is absolute or "
                                              "leads out of the package")
                                   .arg(path, refused));
        }
        m_names.emplace_back(name);
    }
}

ZipReader::~ZipReader() {
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipReader::contains(const std::string& name) const {
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

std::string ZipReader::read(const std::string& name) const {
    const QString part = QString::fromStdString(name);
    zip_stat_t stat;
    zip_file_t* file = nullptr;
    // When zip_stat fails, file stays null, and the error below reports the missing part.
    if (zip_stat(m_zip, name.c_str(), 0, &stat) == 0)
        file = zip_fopen(m_zip, name.c_str(), 0);
    if (!file)
        throw KandeloError(QStringLiteral("The template %1 has no readable part %2: %3")
                               .arg(m_path, part, libzipMessage(m_zip)));
    // Closes the part on every exit, including each throw below.
    const auto closed = qScopeGuard([&] { zip_fclose(file); });
    // A declared size over the limit is refused before anything is unpacked.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > kLargestPart)
        refuseLargePart(part, stat.size);
    // The sizes in the package's headers are claims: the part grows by what is really read.
    std::string bytes;
    char chunk[64 * 1024];
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0)
            throw KandeloError(QStringLiteral("The template %1 has a damaged part %2").arg(m_path, part));
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        if (bytes.size() > kLargestPart)
            refuseLargePart(part, bytes.size());
        // Example: a part packed to 10240 bytes is refused once it has unpacked past 1 MiB and to
        // 2058240 bytes (201 times 10240) or more. The check runs after each 64 KiB chunk, and a
        // packed size of 0 counts as 1.
        if ((stat.valid & ZIP_STAT_COMP_SIZE) && bytes.size() > kRatioGrace &&
            bytes.size() / std::max<zip_uint64_t>(stat.comp_size, 1) > kLargestRatio)
            throw KandeloError(
                QStringLiteral("The template %1 is refused: its part %2 unpacks to more than %3 "
                               "times its packed size")
                    .arg(m_path, part)
                    .arg(kLargestRatio));
    }
    // A part that ends short of or past its declared size is treated as damaged.
    if ((stat.valid & ZIP_STAT_SIZE) && bytes.size() != stat.size)
        throw KandeloError(QStringLiteral("The template %1 has a damaged part %2").arg(m_path, part));
    return bytes;
}

void ZipReader::refuseLargePart(const QString& part, std::uint64_t size) const {
    throw KandeloError(
        QStringLiteral("The template %1 is refused: its part %2 unpacks to %3 bytes, more than "
                       "the %4 a template part may hold")
            .arg(m_path, part)
            .arg(size)
            .arg(kLargestPart));
}

struct ZipWriter::StreamSource {
    ByteStream* stream = nullptr;
    std::exception_ptr failure;
    zip_error_t error;
};

namespace {

// Adapts a ByteStream to libzip's source protocol. The StreamSource is owned by the writer's
// m_streams, so open, close and free have nothing to do.
zip_int64_t streamCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* source = static_cast<ZipWriter::StreamSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    case ZIP_SOURCE_READ:
        // An exception must not cross into libzip's C code. It is kept for close() to rethrow, and
        // libzip is told of a read error.
        try {
            return static_cast<zip_int64_t>(source->stream->read(static_cast<char*>(data), length));
        } catch (...) {
            source->failure = std::current_exception();
            zip_error_set(&source->error, ZIP_ER_READ, 0);
            return -1;
        }
    case ZIP_SOURCE_STAT: {
        auto* stat = static_cast<zip_stat_t*>(data);
        // No field is marked valid, so the part's length comes only from reading the stream to its
        // end.
        zip_stat_init(stat);
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

} // namespace

ZipWriter::ZipWriter(const QString& path)
    : m_path(path), m_zip(openArchive(path, ZIP_CREATE | ZIP_TRUNCATE, "Cannot write %1: %2")) {}

ZipWriter::~ZipWriter() {
    // m_zip is set to null only by a successful close(), so an unfinished package is thrown away
    // here.
    if (m_zip)
        zip_discard(m_zip);
    for (auto& stream : m_streams)
        zip_error_fini(&stream->error);
}

void ZipWriter::fail(const QString& what) {
    throw KandeloError(QStringLiteral("Cannot write %1: %2: %3").arg(m_path, what, libzipMessage(m_zip)));
}

void ZipWriter::addSource(const std::string& name, zip_source_t* source) {
    if (!source)
        fail(QString::fromStdString(name));
    // When zip_file_add fails, the source stays with the caller, hence the free below.
    zip_int64_t index = zip_file_add(m_zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        fail(QString::fromStdString(name));
    }
    // zlib's usual level: libzip's own default is much slower on a large sheet for little gain.
    zip_set_file_compression(m_zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
}

void ZipWriter::copy(const ZipReader& from, const std::string& name) {
    zip_int64_t index = zip_name_locate(from.handle(), name.c_str(), 0);
    if (index < 0)
        fail(QString::fromStdString(name));
    // The part is copied straight from the reader's archive, so that reader must stay open until
    // close().
    addSource(name, zip_source_zip(m_zip, from.handle(), static_cast<zip_uint64_t>(index), 0, 0, -1));
}

void ZipWriter::add(const std::string& name, std::string bytes) {
    // Each buffer sits behind its own unique_ptr, so its address stays fixed while m_buffers
    // grows. libzip keeps only the pointer and reads it at close().
    m_buffers.push_back(std::make_unique<std::string>(std::move(bytes)));
    const std::string& kept = *m_buffers.back();
    addSource(name, zip_source_buffer(m_zip, kept.data(), kept.size(), 0));
}

void ZipWriter::addStream(const std::string& name, ByteStream& stream) {
    auto source = std::make_unique<StreamSource>();
    source->stream = &stream;
    zip_error_init(&source->error);
    StreamSource* state = source.get();
    m_streams.push_back(std::move(source));
    // state points into an element of m_streams, which holds it until the writer is destroyed.
    addSource(name, zip_source_function(m_zip, streamCallback, state));
}

void ZipWriter::close() {
    // On success the archive is freed, and the null stops the destructor discarding it.
    if (zip_close(m_zip) == 0) {
        m_zip = nullptr;
        return;
    }
    // A stream's own exception says more than libzip's read error, so the first one found is
    // rethrown. Otherwise libzip's message is used.
    for (auto& stream : m_streams)
        if (stream->failure)
            std::rethrow_exception(stream->failure);
    fail(QStringLiteral("saving"));
}
