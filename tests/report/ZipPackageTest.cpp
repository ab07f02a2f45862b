#include "formats/ZipPackage.h"
#include "util/KandeloError.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets the unpacked size that the package's headers claim for its first part, in the local
// header and in the central directory alike.
void claimUnpackedSize(const QString& path, quint32 size) {
    QByteArray bytes = readAll(path);
    const auto put32 = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GE(local, 0);
    ASSERT_GE(central, 0);
    put32(local + 22);
    put32(central + 24);
    writeAll(path, bytes);
}

struct HostileCase {
    const char* name;
    std::function<void(ZipWriter&)> parts;
    quint32 claimedSize; // 0: as written
    bool failsOnOpen;
    const char* inMessage;
};

} // namespace

// A template is a file from anywhere: a part is never given the room its header claims, a part
// that unpacks out of all proportion is refused, and so are names that lead out of the package.
// Each refusal names the part.
TEST(ZipPackage, HostilePackagesAreRefusedNamingThePart) {
    const HostileCase cases[] = {
        {"a part claiming 3 GB", [](ZipWriter& zip) { zip.add("xl/workbook.xml", std::string(8000, 'a')); },
         0xC0000000u, false, "xl/workbook.xml"},
        {"a part that unpacks a thousandfold",
         [](ZipWriter& zip) { zip.add("xl/worksheets/sheet1.xml", std::string(16 * 1024 * 1024, '\0')); }, 0,
         false, "xl/worksheets/sheet1.xml"},
        {"a part climbing out", [](ZipWriter& zip) { zip.add("xl/../../evil.xml", "<x/>"); }, 0, true,
         "xl/../../evil.xml"},
        {"an absolute part name", [](ZipWriter& zip) { zip.add("/etc/evil.xml", "<x/>"); }, 0, true,
         "/etc/evil.xml"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("hostile.xlsx");
        {
            // The hostile part first: its headers are the first of their kinds.
            ZipWriter zip(path);
            c.parts(zip);
            zip.add("[Content_Types].xml", "<Types/>");
            zip.close();
        }
        if (c.claimedSize)
            claimUnpackedSize(path, c.claimedSize);
        try {
            ZipReader reader(path);
            EXPECT_FALSE(c.failsOnOpen) << "the package was opened";
            for (const std::string& name : reader.entryNames())
                reader.read(name);
            ADD_FAILURE() << "every part was read";
        } catch (const KandeloError& error) {
            EXPECT_TRUE(QString(error.what()).contains(c.inMessage)) << error.what();
            EXPECT_TRUE(QString(error.what()).contains("refused")) << error.what();
        }
    }
}

TEST(ZipPackage, OrdinaryPartsReadWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("plain.xlsx");
    std::string sheet;
    for (int row = 1; row <= 20000; ++row)
        sheet += "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) + "\"><v>" +
                 std::to_string(row * 37 % 1000) + "</v></c></row>";
    {
        ZipWriter zip(path);
        zip.add("xl/worksheets/sheet1.xml", sheet);
        zip.add("xl/empty.xml", "");
        zip.close();
    }
    ZipReader reader(path);
    EXPECT_EQ(reader.read("xl/worksheets/sheet1.xml"), sheet);
    EXPECT_EQ(reader.read("xl/empty.xml"), "");
}
