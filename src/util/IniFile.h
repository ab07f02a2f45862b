#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

// Access to an INI file one key at a time, with the semantics of the classic profile-string
// functions: section and key names match without regard to letter case; a missing file,
// section or key gives the caller's default; every write goes to the file at once and a write
// that fails raises "Unable to write to <full name>". A write changes only the line of its key
// (or adds it); every other line is written back byte for byte, text or not.
class IniFile {
public:
    explicit IniFile(QString fileName);

    const QString& fileName() const { return m_fileName; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal, or hexadecimal when the value is longer than two characters and begins with "0x".
    // A value that is not an integer gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // Read as an integer; any value other than 0 is true.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    bool sectionExists(const QString& section) const;
    QStringList readSectionKeys(const QString& section) const;
    // The names of the file's sections, in file order, read in one pass.
    QStringList sectionNames() const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void eraseSection(const QString& section);

    // The integer rule of readInteger, on its own.
    static bool parseInteger(const QString& text, int& value);

private:
    // The file's lines as bytes, and whether its last line ends with a line break.
    struct Lines {
        QByteArrayList text;
        bool endsWithNewline = true;
    };
    Lines readLines() const;
    void writeLines(const Lines& lines);

    QString m_fileName;
};
