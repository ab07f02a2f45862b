// libgsf pulls in GLib, whose headers must come before Qt's keyword macros.
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "formats/CompoundFileWriter.h"

#include "util/KandeloError.h"

#include <QFile>
#include <mutex>

// call_once makes gsf_init run a single time, even when readers and writers first start on several
// threads.
void initialiseGsf() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

namespace {

QString gsfMessage(const GError* error) {
    return error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
}

} // namespace

// This constructor delegates to the other one. If openStream throws, the delegated constructor has
// already finished, so the destructor runs and releases the file and the container.
CompoundFileWriter::CompoundFileWriter(const QString& path, const char* streamName)
    : CompoundFileWriter(path) {
    openStream(streamName);
}

CompoundFileWriter::CompoundFileWriter(const QString& path) : m_path(path) {
    initialiseGsf();
    GError* error = nullptr;
    m_file = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!m_file) {
        const QString message = gsfMessage(error);
        g_clear_error(&error);
        throw KandeloError(QStringLiteral("Cannot write the file %1: %2").arg(path, message));
    }
    m_container = gsf_outfile_msole_new(m_file);
}

// Resolves a storage path from the root down. An empty name is the container itself, and names
// already created come from m_storages. Otherwise the parent is resolved first and the child is
// created as a storage (TRUE). For example, "A/B" creates "A" under the container and then "B"
// inside "A".
GsfOutfile* CompoundFileWriter::storage(const std::string& name) {
    if (name.empty())
        return m_container;
    if (auto found = m_storages.find(name); found != m_storages.end())
        return found->second;
    const auto slash = name.rfind('/');
    GsfOutfile* parent = storage(slash == std::string::npos ? std::string() : name.substr(0, slash));
    // When there is no slash, npos + 1 wraps to 0, so the whole name is taken.
    GsfOutput* created = gsf_outfile_new_child(parent, name.substr(slash + 1).c_str(), TRUE);
    if (!created)
        fail(GSF_OUTPUT(parent));
    m_storages.emplace(name, GSF_OUTFILE(created));
    return GSF_OUTFILE(created);
}

void CompoundFileWriter::openStream(const std::string& name) {
    // Only one stream is open at a time: the previous stream is completed before the next one is
    // created.
    closeStream();
    const auto slash = name.rfind('/');
    GsfOutfile* parent = storage(slash == std::string::npos ? std::string() : name.substr(0, slash));
    // FALSE creates a plain stream. Its parent storage is made first when the name holds a slash.
    m_stream = gsf_outfile_new_child(parent, name.substr(slash + 1).c_str(), FALSE);
    if (!m_stream)
        fail(GSF_OUTPUT(parent));
}

void CompoundFileWriter::closeStream() {
    if (!m_stream)
        return;
    if (!gsf_output_close(m_stream))
        fail(m_stream);
    // The reference is dropped and the pointer cleared only after a successful close, so the
    // destructor does not release the stream a second time.
    g_object_unref(m_stream);
    m_stream = nullptr;
}

CompoundFileWriter::~CompoundFileWriter() {
    // Unreferencing an unclosed output closes it; the caller discards the file.
    if (m_stream)
        g_object_unref(m_stream);
    for (auto& [name, storage] : m_storages)
        g_object_unref(storage);
    if (m_container)
        g_object_unref(m_container);
    if (m_file)
        g_object_unref(m_file);
}

// Always throws. The reason is the output's own error, or "unknown error" when it has none.
void CompoundFileWriter::fail(GsfOutput* output) const {
    throw KandeloError(
        QStringLiteral("Cannot write the file %1: %2").arg(m_path, gsfMessage(gsf_output_error(output))));
}

void CompoundFileWriter::write(const uint8_t* data, size_t size) {
    // Requires an open stream, from openStream or the two-argument constructor.
    if (!gsf_output_write(m_stream, size, data))
        fail(m_stream);
}

// Closes the open stream, then every storage in reverse name order, then the container, and
// finally the file only if the container left it open; the first failure throws.
void CompoundFileWriter::close() {
    closeStream();
    // A storage closes after everything inside it; in reverse name order "A/B" comes before "A".
    for (auto it = m_storages.rbegin(); it != m_storages.rend(); ++it)
        if (!gsf_output_close(GSF_OUTPUT(it->second)))
            fail(GSF_OUTPUT(it->second));
    if (!gsf_output_close(GSF_OUTPUT(m_container)))
        fail(GSF_OUTPUT(m_container));
    // The container closes its file itself when it is done.
    if (!gsf_output_is_closed(m_file) && !gsf_output_close(m_file))
        fail(m_file);
}
