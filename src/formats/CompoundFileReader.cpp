// libgsf pulls in GLib, whose headers must come before Qt's keyword macros.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include "formats/CompoundFileReader.h"
#include "formats/CompoundFileWriter.h"

#include "util/KandeloError.h"

#include <QFile>

namespace {

// Walks a storage depth first. Each sub-storage is entered with its name and "/" added to the
// prefix, so streams come out with path names in directory order. `fileSize` bounds the size each
// stream claims.
void collect(GsfInfile* storage, const std::string& prefix, std::vector<CompoundStream>& streams,
             const QString& path, gsf_off_t fileSize) {
    const int count = gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i) {
        GsfInput* child = gsf_infile_child_by_index(storage, i);
        if (!child)
            throw KandeloError(
                QStringLiteral("Cannot read the file %1: a damaged directory entry").arg(path));
        const std::string name = prefix + gsf_input_name(child);
        // Only an infile that reports zero or more children is treated as a storage; every other
        // child is read as a stream.
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            collect(GSF_INFILE(child), name + "/", streams, path, fileSize);
        } else {
            // A directory entry's size is the file's claim; no stream is larger than the file.
            if (gsf_input_size(child) > fileSize) {
                // The reference is dropped here because the throw skips the release at the bottom
                // of the loop.
                g_object_unref(child);
                throw KandeloError(
                    QStringLiteral("Cannot read the stream %1 of %2: it claims more bytes than "
                                   "the file holds")
                        .arg(QString::fromStdString(name), path));
            }
            // The buffer is left uninitialised and filled by a single read; an empty stream skips
            // the read.
            QByteArray bytes(qsizetype(gsf_input_size(child)), Qt::Uninitialized);
            if (!bytes.isEmpty() &&
                !gsf_input_read(child, size_t(bytes.size()), reinterpret_cast<guint8*>(bytes.data()))) {
                g_object_unref(child);
                throw KandeloError(QStringLiteral("Cannot read the stream %1 of %2")
                                       .arg(QString::fromStdString(name), path));
            }
            streams.push_back({name, std::move(bytes)});
        }
        g_object_unref(child);
    }
}

} // namespace

std::vector<CompoundStream> readCompoundFile(const QString& path) {
    initialiseGsf();
    GError* error = nullptr;
    GsfInput* file = gsf_input_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!file) {
        QString message = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
        g_clear_error(&error);
        throw KandeloError(QStringLiteral("Cannot read the file %1: %2").arg(path, message));
    }
    // The size of the whole file is taken here so that collect can check every stream against it.
    const gsf_off_t fileSize = gsf_input_size(file);
    GsfInfile* container = gsf_infile_msole_new(file, &error);
    // Once the container exists, it is the only handle used, so this reference to the raw input is
    // given up.
    g_object_unref(file);
    if (!container) {
        // The library's reason is dropped; any failure here is reported as the file not being an
        // .xls workbook.
        g_clear_error(&error);
        throw KandeloError(QStringLiteral("The file %1 is no Excel 97-2003 workbook").arg(path));
    }
    std::vector<CompoundStream> streams;
    // The container is released on both paths; the catch re-throws the original error after
    // releasing it.
    try {
        collect(container, "", streams, path, fileSize);
    } catch (...) {
        g_object_unref(container);
        throw;
    }
    g_object_unref(container);
    return streams;
}
