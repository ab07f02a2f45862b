#pragma once

#include "formats/biff/BiffRecordBuffer.h"

#include <QString>

struct _GsfOutput;
struct _GsfOutfile;

#include <map>
#include <string>

// Prepares libgsf once per process.
void initialiseGsf();

// An OLE2 compound file written through libgsf, one stream after the other. A stream's bytes go
// straight to the file as they are written.
class CompoundFileWriter : public biff::ByteSink {
public:
    // Creates `path` (replacing it); throws KandeloError on failure.
    explicit CompoundFileWriter(const QString& path);
    // The same, with the stream `streamName` open.
    CompoundFileWriter(const QString& path, const char* streamName);
    ~CompoundFileWriter() override;
    CompoundFileWriter(const CompoundFileWriter&) = delete;
    CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;

    // Closes the open stream and opens a new one; "Storage/Stream" creates the storage first.
    void openStream(const std::string& name);
    void write(const uint8_t* data, size_t size) override;
    // Completes the stream and the container; throws KandeloError on failure.
    void close();

private:
    void fail(_GsfOutput* output) const;
    _GsfOutfile* storage(const std::string& name);
    void closeStream();

    QString m_path;
    _GsfOutput* m_file = nullptr;
    _GsfOutfile* m_container = nullptr;
    _GsfOutput* m_stream = nullptr;
    std::map<std::string, _GsfOutfile*> m_storages;
};
