#pragma once

#include "formats/biff/BiffRecordBuffer.h"

#include <cstdio>

// An anonymous temporary file: bytes appended now and copied out later, removed on destruction.
class TemporaryStorage : public biff::ByteSink {
public:
    TemporaryStorage();
    ~TemporaryStorage() override;
    TemporaryStorage(const TemporaryStorage&) = delete;
    TemporaryStorage& operator=(const TemporaryStorage&) = delete;

    void write(const uint8_t* data, size_t size) override;
    uint64_t size() const { return m_size; }
    // Copies `length` bytes from `offset` on into `target`.
    void copyTo(biff::ByteSink& target, uint64_t offset, uint64_t length);

private:
    std::FILE* m_file = nullptr;
    uint64_t m_size = 0;
};
