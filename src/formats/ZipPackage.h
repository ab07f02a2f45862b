#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

struct zip;

// A workbook package read through libzip. A template comes from anywhere: parts are read within
// bounds, and a package with a part name that is absolute or contains ".." is refused.
class ZipReader {
public:
    // A part larger than this, or unpacking to more than kLargestRatio times its packed size
    // (beyond the first kRatioGrace bytes), is refused by read().
    static constexpr std::uint64_t kLargestPart = 64ull * 1024 * 1024;
    static constexpr std::uint64_t kLargestRatio = 200;
    static constexpr std::uint64_t kRatioGrace = 1024 * 1024;

    explicit ZipReader(const QString& path); // throws when the file is missing or no package
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    const std::vector<std::string>& entryNames() const { return m_names; }
    bool contains(const std::string& name) const;
    std::string read(const std::string& name) const;
    zip* handle() const { return m_zip; }

private:
    [[noreturn]] void refuseLargePart(const QString& part, std::uint64_t size) const;

    QString m_path;
    zip* m_zip = nullptr;
    std::vector<std::string> m_names;
};

// Bytes pulled piece by piece while the package is written, so a large part never sits whole
// in memory.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Up to `size` bytes into `out`; 0 at the end. May throw.
    virtual std::size_t read(char* out, std::size_t size) = 0;
};

// A new package: parts are added in order and written by close(). Nothing appears at the
// target path unless close() succeeds; an existing file is replaced only then.
class ZipWriter {
public:
    explicit ZipWriter(const QString& path);
    ~ZipWriter(); // discards an unfinished package
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void copy(const ZipReader& from, const std::string& name);
    void add(const std::string& name, std::string bytes);
    // The stream is read during close() and must live until then.
    void addStream(const std::string& name, ByteStream& stream);
    void close();

    struct StreamSource; // libzip callback state, one per streamed part

private:
    void addSource(const std::string& name, struct zip_source* source);
    [[noreturn]] void fail(const QString& what);

    QString m_path;
    zip* m_zip = nullptr;
    std::vector<std::unique_ptr<std::string>> m_buffers;
    std::vector<std::unique_ptr<StreamSource>> m_streams;
};
