#include "util/IniFile.h"

#include "util/KandeloError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QString writeText(const QTemporaryDir& dir, const QByteArray& text) {
    QString path = dir.filePath("Config.ini");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}
} // namespace

TEST(IniFile, MissingFileSectionOrKeyGivesTheDefault) {
    QTemporaryDir dir;
    IniFile missing(dir.filePath("none.ini"));
    EXPECT_EQ(missing.readInteger("TestUnit", "Count", 1), 1);
    EXPECT_EQ(missing.readString("Setup1", "Step", "OneMinute"), "OneMinute");
    IniFile ini(writeText(dir, "[Setup1]\nPort=3\n"));
    EXPECT_EQ(ini.readInteger("Setup2", "Port", 0), 0);
    EXPECT_EQ(ini.readInteger("Setup1", "Other", 9), 9);
}

TEST(IniFile, NamesMatchWithoutRegardToCase) {
    QTemporaryDir dir;
    IniFile ini(writeText(dir, "[testunit]\ncount=3\n"));
    EXPECT_EQ(ini.readInteger("TestUnit", "Count", 1), 3);
    ini.writeInteger("TESTUNIT", "COUNT", 4);
    EXPECT_EQ(ini.readInteger("TestUnit", "Count", 1), 4);
    EXPECT_EQ(ini.readSectionKeys("TestUnit").size(), 1);
}

TEST(IniFile, ReadsIntegersInDecimalOrWithTheHexPrefix) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {{"2", 2},    {"0x2", 2},       {"0X1f", 31},       {"-5", -5},
                          {" 7 ", 7},  {"0x", 99},       {"abc", 99},        {"", 99},
                          {"1.5", 99}, {"70000", 70000}, {"0xFFFFFFFF", -1}, {"99999999999", 99}};
    QTemporaryDir dir;
    for (const Case& c : cases) {
        IniFile ini(writeText(dir, QByteArray("[S]\nK=") + c.text + "\n"));
        EXPECT_EQ(ini.readInteger("S", "K", 99), c.expected) << c.text;
    }
}

TEST(IniFile, BooleansAreOneAndZeroAndAnyNonZeroIsTrue) {
    QTemporaryDir dir;
    IniFile ini(writeText(dir, "[S]\nA=0\nB=2\nC=yes\n"));
    EXPECT_FALSE(ini.readBool("S", "A", true));
    EXPECT_TRUE(ini.readBool("S", "B", false));
    EXPECT_TRUE(ini.readBool("S", "C", true));
    ini.writeBool("S", "D", false);
    EXPECT_EQ(ini.readString("S", "D", ""), "0");
}

TEST(IniFile, WritesGoThroughAtOnceAndKeepTheRestOfTheFile) {
    QTemporaryDir dir;
    QString path = writeText(dir, "; comment\n[Other]\nX=1\n\n[Setup1]\nPort=1\n");
    IniFile ini(path);
    ini.writeInteger("Setup1", "Port", 5);
    ini.writeString("Setup1", "Step", "OneMinute");
    ini.writeString("New", "Key", "v");
    IniFile again(path);
    EXPECT_EQ(again.readInteger("Setup1", "Port", 0), 5);
    EXPECT_EQ(again.readString("Setup1", "Step", ""), "OneMinute");
    EXPECT_EQ(again.readString("Other", "X", ""), "1");
    EXPECT_EQ(again.readString("New", "Key", ""), "v");
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    EXPECT_TRUE(file.readAll().startsWith("; comment\n[Other]\nX=1\n"));
}

TEST(IniFile, LinesItDoesNotWriteStayByteForByte) {
    QTemporaryDir dir;
    // Bytes that are no UTF-8, a NUL, a carriage return, and no line break at the end.
    const QByteArray head = QByteArrayLiteral("\xff\xfe[Ot\x80her]\r\nX=\xe4\x00\x01\n; \xc3\x28\n");
    const QByteArray tail("[Setup1]\nPort=1\n\x9b\x9c no line break");
    const QString path = writeText(dir, head + tail);
    IniFile ini(path);
    ini.writeInteger("Setup1", "Port", 5);
    ini.writeString("New", "Key", "\u00c4");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), head + "[Setup1]\nPort=5\n\x9b\x9c no line break\n\n[New]\nKey=\xc3\x84\n");
    EXPECT_EQ(IniFile(path).readString("New", "Key", ""), "\u00c4");
}

TEST(IniFile, AFailedWriteNamesTheFullFileName) {
    QTemporaryDir dir;
    const QString path = dir.filePath("missing-folder/Config.ini");
    IniFile ini(path);
    try {
        ini.writeInteger("TestUnit", "Count", 1);
        FAIL() << "the write should fail";
    } catch (const KandeloError& error) {
        EXPECT_EQ(errorMessage(error), "Unable to write to " + QDir::cleanPath(path));
    }
}
