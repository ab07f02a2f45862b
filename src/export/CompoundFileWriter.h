#pragma once

#include "export/biff/BiffRecordBuffer.h"

#include <QString>

struct _GsfOutput;
struct _GsfOutfile;

// An OLE2 compound file holding one stream, written through libgsf. The stream's bytes go
// straight to the file as they are written.
class CompoundFileWriter : public biff::ByteSink {
public:
    // Creates `path` (replacing it) with the stream `streamName`; throws KandeloError on failure.
    CompoundFileWriter(const QString& path, const char* streamName);
    ~CompoundFileWriter() override;
    CompoundFileWriter(const CompoundFileWriter&) = delete;
    CompoundFileWriter& operator=(const CompoundFileWriter&) = delete;

    void write(const uint8_t* data, size_t size) override;
    // Completes the stream and the container; throws KandeloError on failure.
    void close();

private:
    void fail(_GsfOutput* output) const;

    QString m_path;
    _GsfOutput* m_file = nullptr;
    _GsfOutfile* m_container = nullptr;
    _GsfOutput* m_stream = nullptr;
};
