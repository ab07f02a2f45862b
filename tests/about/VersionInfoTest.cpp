// VersionInfo, its stand-ins for the platform's version-resource operations, and the record
// embedded in the kandelo executable.

#include "ElfFile.h"

#include "about/ElfSection.h"
#include "about/VersionInfo.h"
#include "about/VersionRecordBuilder.h"
#include "about/VersionResource.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace versionrecord;

namespace {

// A record as a test builds it: the given version words, flags, system; one string table.
VersionRecord demoRecord() {
    VersionRecord record;
    record.fixed.fileVersionMS = 0x10002;
    record.fixed.fileVersionLS = 0x30004;
    record.fixed.productVersionMS = 0x50006;
    record.fixed.productVersionLS = 0x70008;
    record.fixed.fileFlagsMask = 0x3F;
    record.fixed.fileOS = 0x40004;
    record.fixed.fileType = kFileTypeApp;
    record.translations = {0x04E40809};
    record.stringTables = {{QStringLiteral("080904E4"),
                            {{QStringLiteral("CompanyName"), QStringLiteral("Demo Lamps Ltd")},
                             {QStringLiteral("FileDescription"), QStringLiteral("Demo lamp logger")},
                             {QStringLiteral("FileVersion"), QStringLiteral("1.2.3.4")},
                             {QStringLiteral("ProductName"), QStringLiteral("Lamp Demo")},
                             {QStringLiteral("Lamp Batch"), QStringLiteral("B-17 Glühlampe")},
                             {QStringLiteral("Empty"), QString()}}}};
    return record;
}

class VersionInfoTest : public ::testing::Test {
protected:
    // Writes an ELF file carrying record and returns its path.
    QString fileWith(const QByteArray& record, ElfOptions options = {}) {
        return fileOf(elfWithVersionRecord(record, options));
    }
    QString fileOf(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("file%1").arg(++count));
        EXPECT_TRUE(writeBytes(path, bytes));
        return path;
    }

    QTemporaryDir dir;
    int count = 0;
};

template <typename Error> QString messageOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const Error& error) {
        return QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        return QStringLiteral("wrong exception: ") + QString::fromUtf8(error.what());
    }
    return QStringLiteral("no exception");
}

quint32 dwordAt(const QByteArray& bytes, qsizetype offset) {
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

} // namespace

// ---- The binary layout -----------------------------------------------------------------------

TEST_F(VersionInfoTest, RecordStartsWithTheStandardRootBlockAndFixedFileInfo) {
    const QByteArray bytes = buildVersionRecord(demoRecord());
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData()), bytes.size()); // wLength
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 2), 52);       // wValueLength
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 4), 0);        // binary
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 6), 15),
              QStringLiteral("VS_VERSION_INFO"));
    // 6 + 32 bytes of key and NUL, padded to 40.
    EXPECT_EQ(dwordAt(bytes, 40), 0xFEEF04BDu);
    EXPECT_EQ(dwordAt(bytes, 44), 0x00010000u);
    EXPECT_EQ(dwordAt(bytes, 48), 0x10002u);
    EXPECT_EQ(dwordAt(bytes, 52), 0x30004u);
    EXPECT_EQ(dwordAt(bytes, 64), 0x3Fu);
    EXPECT_EQ(dwordAt(bytes, 72), 0x40004u);
    EXPECT_EQ(dwordAt(bytes, 76), 1u);
    EXPECT_EQ(bytes.size() % 4, 0);
}

TEST_F(VersionInfoTest, QueryFindsBlocksByPathWithoutRegardToCase) {
    const QByteArray bytes = buildVersionRecord(demoRecord());
    const void* value = nullptr;
    quint32 length = 0;
    ASSERT_TRUE(versionresource::verQueryValue(bytes.constData(), bytes.size(), QStringLiteral("\\"), &value,
                                               &length));
    EXPECT_EQ(length, 52u);
    EXPECT_EQ(qFromLittleEndian<quint32>(value), 0xFEEF04BDu);

    ASSERT_TRUE(versionresource::verQueryValue(
        bytes.constData(), bytes.size(), QStringLiteral("\\VarFileInfo\\Translation"), &value, &length));
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(qFromLittleEndian<quint32>(value), 0x04E40809u);

    ASSERT_TRUE(versionresource::verQueryValue(bytes.constData(), bytes.size(),
                                               QStringLiteral("\\stringfileinfo\\080904e4\\PRODUCTNAME"),
                                               &value, &length));
    EXPECT_EQ(length, 10u); // "Lamp Demo" and its NUL, in characters
    EXPECT_EQ(QString::fromUtf16(static_cast<const char16_t*>(value)), QStringLiteral("Lamp Demo"));

    // The path ends at its first NUL.
    QString path = QStringLiteral("\\StringFileInfo\\080904E4\\ProductName");
    path += QChar(0);
    path += QStringLiteral("garbage");
    EXPECT_TRUE(versionresource::verQueryValue(bytes.constData(), bytes.size(), path, &value, &length));

    EXPECT_FALSE(versionresource::verQueryValue(bytes.constData(), bytes.size(),
                                                QStringLiteral("\\StringFileInfo\\040904B0\\ProductName"),
                                                &value, &length));
}

// ---- VersionInfo over records built by the test -------------------------------------------------

TEST_F(VersionInfoTest, VersionWordsGiveFourPartVersions) {
    VersionInfo info(fileWith(buildVersionRecord(demoRecord())));
    EXPECT_EQ(info.fileVersion(), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(info.productVersion(), QStringLiteral("5.6.7.8"));
}

TEST_F(VersionInfoTest, LargestVersionPartsArePrintedUnsigned) {
    VersionRecord record = demoRecord();
    record.fixed.fileVersionMS = 0xFFFF0000;
    record.fixed.fileVersionLS = 0x8000FFFF;
    VersionInfo info(fileWith(buildVersionRecord(record)));
    EXPECT_EQ(info.fileVersion(), QStringLiteral("65535.0.32768.65535"));
}

TEST_F(VersionInfoTest, FlagsAllowedByTheMaskAreListedInOrder) {
    VersionRecord record = demoRecord();
    record.fixed.fileFlagsMask = 0x3;         // debug and pre-release allowed
    record.fixed.fileFlags = 0x1 | 0x2 | 0x8; // private build set but masked out
    VersionInfo info(fileWith(buildVersionRecord(record)));
    EXPECT_EQ(info.fileFlags(), QStringList({QStringLiteral("Pre-release"), QStringLiteral("Debug")}));
}

TEST_F(VersionInfoTest, AllFourFlagsInTheirOrderAndNoOtherBits) {
    VersionRecord record = demoRecord();
    record.fixed.fileFlagsMask = 0xFFFFFFFF;
    record.fixed.fileFlags = 0xFFFFFFFF; // patched (4), info inferred (0x10) and more are not reported
    VersionInfo info(fileWith(buildVersionRecord(record)));
    EXPECT_EQ(info.fileFlags(), QStringList({QStringLiteral("Pre-release"), QStringLiteral("Private build"),
                                             QStringLiteral("Special build"), QStringLiteral("Debug")}));
}

TEST_F(VersionInfoTest, NoFlagsGiveAnEmptyList) {
    VersionRecord record = demoRecord();
    record.fixed.fileFlags = 0;
    VersionInfo info(fileWith(buildVersionRecord(record)));
    EXPECT_TRUE(info.fileFlags().isEmpty());
}

TEST_F(VersionInfoTest, FileOsTable) {
    const QList<QPair<quint32, QString>> table = {
        {0x0, QStringLiteral("Unknown")},
        {0x1, QStringLiteral("Designed for 16-bit Windows")},
        {0x2, QStringLiteral("Designed for 16-bit PM")},
        {0x3, QStringLiteral("Designed for 32-bit PM")},
        {0x4, QStringLiteral("Designed for 32-bit Windows")},
        {0x10000, QStringLiteral("Designed for MS-DOS")},
        {0x10001, QStringLiteral("Designed for 16-bit Windows, running on MS-DOS")},
        {0x10004, QStringLiteral("Designed for Win32 API, running on MS-DOS")},
        {0x20000, QStringLiteral("Designed for 16-bit OS/2")},
        {0x20002, QStringLiteral("Designed for 16-bit PM, running on 16-bit OS/2")},
        {0x30000, QStringLiteral("Designed for 32-bit OS/2")},
        {0x30003, QStringLiteral("Designed for 32-bit PM, running on 32-bit OS/2")},
        {0x40000, QStringLiteral("Designed for Windows NT")},
        {0x40004, QStringLiteral("Designed for Win32 API, running on Windows/NT")},
        {0x50000, QStringLiteral("Unknown")},
        {0x5, QStringLiteral("Unknown")},
        {0xFFFFFFFF, QStringLiteral("Unknown")},
    };
    for (const auto& [value, text] : table) {
        VersionRecord record = demoRecord();
        record.fixed.fileOS = value;
        VersionInfo info(fileWith(buildVersionRecord(record)));
        EXPECT_EQ(info.fileOs(), text) << "FileOS 0x" << std::hex << value;
    }
}

TEST_F(VersionInfoTest, PredefinedAndUserDefinedKeys) {
    VersionInfo info(fileWith(buildVersionRecord(demoRecord())));
    EXPECT_EQ(info.predefinedValue(VersionKey::ProductName), QStringLiteral("Lamp Demo"));
    EXPECT_EQ(info.predefinedValue(VersionKey::CompanyName), QStringLiteral("Demo Lamps Ltd"));
    EXPECT_EQ(info.predefinedValue(VersionKey::FileDescription), QStringLiteral("Demo lamp logger"));
    EXPECT_EQ(info.predefinedValue(VersionKey::FileVersion), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(info.userDefinedValue(QStringLiteral("Lamp Batch")), QStringLiteral("B-17 Glühlampe"));
    EXPECT_EQ(info.userDefinedValue(QStringLiteral("Empty")), QString());
}

TEST_F(VersionInfoTest, MissingKeyGivesEmptyText) {
    VersionInfo info(fileWith(buildVersionRecord(demoRecord())));
    EXPECT_EQ(info.predefinedValue(VersionKey::Comments), QString());
    EXPECT_EQ(info.predefinedValue(VersionKey::LegalTrademarks), QString());
    EXPECT_EQ(info.userDefinedValue(QStringLiteral("NoSuchKey")), QString());
    EXPECT_EQ(info.userDefinedValue(QString()), QString());
}

TEST_F(VersionInfoTest, KeyNamesOfTheEnumeration) {
    const QStringList names = {"CompanyName",    "FileDescription", "FileVersion",      "InternalName",
                               "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName",
                               "ProductVersion", "Comments"};
    for (int kind = int(VersionKey::CompanyName); kind <= int(VersionKey::Comments); ++kind)
        EXPECT_EQ(versionKeyName(static_cast<VersionKey>(kind)), names[kind]);
}

TEST_F(VersionInfoTest, OnlyTheFirstTranslationIsUsed) {
    VersionRecord record = demoRecord();
    record.translations = {0x04B00409, 0x04E40809};
    record.stringTables.append(
        {QStringLiteral("040904B0"), {{QStringLiteral("ProductName"), QStringLiteral("US Demo")}}});
    VersionInfo info(fileWith(buildVersionRecord(record)));
    EXPECT_EQ(info.predefinedValue(VersionKey::ProductName), QStringLiteral("US Demo"));
    EXPECT_EQ(info.predefinedValue(VersionKey::CompanyName), QString()); // only in the 080904E4 table
}

TEST_F(VersionInfoTest, RecordIsFoundInA32BitBigEndianFile) {
    VersionInfo info(fileWith(buildVersionRecord(demoRecord()), {false, true}));
    EXPECT_EQ(info.predefinedValue(VersionKey::ProductName), QStringLiteral("Lamp Demo"));
    EXPECT_EQ(info.fileVersion(), QStringLiteral("1.2.3.4"));
}

// ---- Failures ------------------------------------------------------------------------------------

TEST_F(VersionInfoTest, FileWithoutRecordRaisesNoVersionInfoError) {
    const QString text = fileOf("Just some text, no version record here.\n");
    const QString elf = fileOf(makeElfFile({{".text", "code"}, {".data", "data"}}));
    const QString missing = dir.filePath(QStringLiteral("no such file"));
    for (const QString& path : {text, elf, missing})
        EXPECT_EQ(messageOf<NoVersionInfoError>([&] { VersionInfo info(path); }),
                  QStringLiteral("No Version Info Available."))
            << path.toStdString();
}

TEST_F(VersionInfoTest, DamagedSectionsRaiseNoVerInfoError) {
    const QByteArray record = buildVersionRecord(demoRecord());
    QList<QByteArray> files;
    files.append(makeElfFile({{kVersionRecordSection, record, 8}})); // no bits in the file
    files.append(makeElfFile({{kVersionRecordSection, record.left(record.size() - 8)}})); // cut short
    files.append(makeElfFile({{kVersionRecordSection, QByteArray(64, 'x')}}));            // not a record
    QByteArray outside = elfWithVersionRecord(record);
    qToLittleEndian<quint64>(0xFFFFFF00, outside.data() + 40); // section headers beyond the end
    files.append(outside);
    files.append(elfWithVersionRecord(record).left(200)); // file cut short
    for (const QByteArray& bytes : files)
        EXPECT_EQ(messageOf<NoVersionInfoError>([&] { VersionInfo info(fileOf(bytes)); }),
                  QStringLiteral("No Version Info Available."));
}

TEST_F(VersionInfoTest, TruncatedFixedRecordRaisesNoFixedInfo) {
    VersionBlock root = versionBlockTree(demoRecord());
    root.value.truncate(40);
    root.valueLength = 40;
    EXPECT_EQ(messageOf<NoFixedVersionInfoError>([&] { VersionInfo info(fileWith(serializeBlock(root))); }),
              QStringLiteral("No fixed file info"));
}

TEST_F(VersionInfoTest, RecordWithoutTranslationRaisesNoLanguageInfo) {
    VersionRecord record = demoRecord();
    record.translations.clear();
    EXPECT_EQ(messageOf<VersionInfoError>([&] { VersionInfo info(fileWith(buildVersionRecord(record))); }),
              QStringLiteral("No language info."));
}

TEST_F(VersionInfoTest, ReadingAMissingFileFails) {
    QByteArray buffer(64, '\0');
    EXPECT_FALSE(versionresource::fileVersionInfo(dir.filePath("gone"), 0, 64, buffer.data()));
    quint32 handle = 99;
    EXPECT_EQ(versionresource::fileVersionInfoSize(dir.filePath("gone"), &handle), 0u);
    EXPECT_EQ(handle, 0u);
}

TEST_F(VersionInfoTest, ExceptionsAreKandeloErrors) {
    EXPECT_THROW(VersionInfo(dir.filePath("gone")), KandeloError);
}

TEST_F(VersionInfoTest, DamagedRecordsNeverReadOutsideTheBuffer) {
    const QByteArray good = buildVersionRecord(demoRecord());
    QRandomGenerator random(20261213);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = good;
        const int changes = 1 + static_cast<int>(random.bounded(6));
        for (int i = 0; i < changes; ++i)
            bytes[random.bounded(static_cast<int>(bytes.size()))] = static_cast<char>(random.bounded(256));
        if (round % 7 == 0)
            bytes.truncate(random.bounded(static_cast<int>(bytes.size())));
        const void* value = nullptr;
        quint32 length = 0;
        for (const char* path :
             {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\080904E4\\ProductName",
              "\\StringFileInfo\\080904E4\\Lamp Batch"}) {
            if (versionresource::verQueryValue(bytes.constData(), bytes.size(), QString::fromLatin1(path),
                                               &value, &length)) {
                const auto* p = static_cast<const char*>(value);
                ASSERT_GE(p, bytes.constData());
                const qsizetype bytesLength = path[1] == 'S' ? qsizetype(length) * 2 : qsizetype(length);
                ASSERT_LE(p + bytesLength, bytes.constData() + bytes.size());
            }
        }
    }
}

// ---- The ELF reader ------------------------------------------------------------------------------

TEST_F(VersionInfoTest, ElfSectionIsLocatedByName) {
    const QByteArray file = makeElfFile({{".a", "first"}, {".bb", "second section"}, {".c", "x"}});
    QBuffer device;
    device.setData(file);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const std::optional<ElfSectionLocation> found = findElfSection(device, ".bb");
    ASSERT_TRUE(found);
    EXPECT_EQ(file.mid(found->offset, found->size), QByteArray("second section"));
    EXPECT_FALSE(findElfSection(device, ".b"));
    EXPECT_FALSE(findElfSection(device, ".bbb"));
}

// ---- The program's own executable ---------------------------------------------------------------

TEST(KandeloExecutable, CarriesItsVersionRecord) {
    VersionInfo info(QStringLiteral(KANDELO_EXE));
    EXPECT_EQ(info.predefinedValue(VersionKey::ProductName), QStringLiteral("Kandelo"));
    EXPECT_EQ(info.fileVersion(), QStringLiteral("3.0.0.3"));
    EXPECT_EQ(info.predefinedValue(VersionKey::FileVersion), QStringLiteral("3.0.0.3"));
    EXPECT_EQ(info.productVersion(), QStringLiteral("2.0.0.1"));
    EXPECT_EQ(info.predefinedValue(VersionKey::ProductVersion), QStringLiteral("2.0.0.1"));
    EXPECT_EQ(info.predefinedValue(VersionKey::FileDescription), QStringLiteral("Lamp Test Application"));
    EXPECT_FALSE(info.predefinedValue(VersionKey::CompanyName).isEmpty());
    EXPECT_TRUE(info.predefinedValue(VersionKey::LegalCopyright)
                    .contains(QStringLiteral("GNU General Public License, version 3 or later")));
    EXPECT_TRUE(info.fileFlags().isEmpty());
    EXPECT_EQ(info.fileOs(), QStringLiteral("Designed for 32-bit Windows"));
}

TEST(KandeloExecutable, FixedRecordAndTranslation) {
    const QString exe = QStringLiteral(KANDELO_EXE);
    quint32 handle = 0;
    const quint32 size = versionresource::fileVersionInfoSize(exe, &handle);
    ASSERT_GT(size, 0u);
    QByteArray record(size, '\0');
    ASSERT_TRUE(versionresource::fileVersionInfo(exe, handle, size, record.data()));
    const void* value = nullptr;
    quint32 length = 0;
    ASSERT_TRUE(versionresource::verQueryValue(record.constData(), record.size(), "\\", &value, &length));
    ASSERT_EQ(length, 52u);
    const QByteArray fixed(static_cast<const char*>(value), 52);
    EXPECT_EQ(dwordAt(fixed, 0), 0xFEEF04BDu);  // signature
    EXPECT_EQ(dwordAt(fixed, 8), 0x00030000u);  // 3.0
    EXPECT_EQ(dwordAt(fixed, 12), 0x00000003u); // .0.3
    EXPECT_EQ(dwordAt(fixed, 16), 0x00020000u); // 2.0
    EXPECT_EQ(dwordAt(fixed, 20), 0x00000001u); // .0.1
    EXPECT_EQ(dwordAt(fixed, 24), 0x3Fu);       // flags mask
    EXPECT_EQ(dwordAt(fixed, 28), 0x0u);        // flags
    EXPECT_EQ(dwordAt(fixed, 32), 0x4u);        // target system
    EXPECT_EQ(dwordAt(fixed, 36), 0x1u);        // application
    ASSERT_TRUE(versionresource::verQueryValue(record.constData(), record.size(),
                                               "\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(qFromLittleEndian<quint32>(value), 0x04E40809u); // language 0809, code page 04E4
}

TEST(KandeloExecutable, SectionMatchesWhatBinutilsSees) {
    const QString objcopy = QStringLiteral(KANDELO_OBJCOPY);
    if (objcopy.isEmpty())
        GTEST_SKIP() << "objcopy not found";
    QTemporaryDir dir;
    const QString out = dir.filePath("section.bin");
    QProcess process;
    process.start(objcopy, {"-O", "binary", QStringLiteral("--only-section=%1").arg(kVersionRecordSection),
                            QStringLiteral(KANDELO_EXE), out});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray section = file.readAll();

    const QString exe = QStringLiteral(KANDELO_EXE);
    quint32 handle = 0;
    const quint32 size = versionresource::fileVersionInfoSize(exe, &handle);
    QByteArray record(size, '\0');
    ASSERT_TRUE(versionresource::fileVersionInfo(exe, handle, size, record.data()));
    EXPECT_EQ(section.left(size), record);
}

TEST(KandeloExecutable, RecordSurvivesStripping) {
    const QString strip = QStringLiteral(KANDELO_STRIP);
    if (strip.isEmpty())
        GTEST_SKIP() << "strip not found";
    QTemporaryDir dir;
    const QString copy = dir.filePath("kandelo");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KANDELO_EXE), copy));
    QProcess process;
    process.start(strip, {"--strip-all", copy});
    ASSERT_TRUE(process.waitForFinished(60000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    ASSERT_LT(QFileInfo(copy).size(), QFileInfo(QStringLiteral(KANDELO_EXE)).size());
    VersionInfo info(copy);
    EXPECT_EQ(info.predefinedValue(VersionKey::ProductName), QStringLiteral("Kandelo"));
    EXPECT_EQ(info.fileVersion(), QStringLiteral("3.0.0.3"));
}
