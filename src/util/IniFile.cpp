#include "util/IniFile.h"

#include "util/KandeloError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <optional>

namespace {

constexpr int kMaxValueLength = 2047;

// A line as the parser reads it. Lines that are not text decode with replacement characters,
// which only ever serve for matching: what is written back is the line's own bytes.
QString textOf(const QByteArray& line) {
    return QString::fromUtf8(line);
}

std::optional<QString> sectionName(const QByteArray& line) {
    QString trimmed = textOf(line).trimmed();
    if (trimmed.startsWith('[') && trimmed.contains(']'))
        return trimmed.mid(1, trimmed.indexOf(']') - 1).trimmed();
    return std::nullopt;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The key of a "key=value" line, or nullopt for comments and other lines.
std::optional<QString> keyOf(const QByteArray& line) {
    QString trimmed = textOf(line).trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('['))
        return std::nullopt;
    int eq = static_cast<int>(trimmed.indexOf('='));
    if (eq < 0)
        return std::nullopt;
    return trimmed.left(eq).trimmed();
}

QString valueOf(const QByteArray& line) {
    const QString text = textOf(line);
    QString value = text.mid(text.indexOf('=') + 1).trimmed();
    if (value.size() >= 2 &&
        ((value.startsWith('"') && value.endsWith('"')) || (value.startsWith('\'') && value.endsWith('\''))))
        value = value.mid(1, value.size() - 2);
    return value.left(kMaxValueLength);
}

// Lines [begin, end) of a section's body; begin is -1 when the section is missing.
struct SectionSpan {
    int header = -1;
    int end = -1;
};

SectionSpan findSection(const QByteArrayList& lines, const QString& section) {
    SectionSpan span;
    for (int i = 0; i < lines.size(); ++i) {
        auto name = sectionName(lines[i]);
        if (!name)
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (sameName(*name, section))
            span.header = i;
    }
    if (span.header >= 0)
        span.end = static_cast<int>(lines.size());
    return span;
}

int findKey(const QByteArrayList& lines, const SectionSpan& span, const QString& key) {
    for (int i = span.header + 1; i < span.end; ++i) {
        auto name = keyOf(lines[i]);
        if (name && sameName(*name, key))
            return i;
    }
    return -1;
}

} // namespace

IniFile::IniFile(QString fileName) : m_fileName(QFileInfo(fileName).absoluteFilePath()) {}

// The file's lines as bytes, each without its '\n' (a '\r' before it stays part of the line), so
// that lines the program does not change are written back exactly as they were, whatever they hold.
IniFile::Lines IniFile::readLines() const {
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    Lines lines;
    if (content.isEmpty())
        return lines;
    lines.text = content.split('\n');
    // A last line ended by '\n' leaves an empty piece behind it.
    lines.endsWithNewline = content.endsWith('\n');
    if (lines.endsWithNewline)
        lines.text.removeLast();
    return lines;
}

void IniFile::writeLines(const Lines& lines) {
    QByteArray content = lines.text.join('\n');
    if (lines.endsWithNewline && !lines.text.isEmpty())
        content += '\n';
    QSaveFile file(m_fileName);
    file.setDirectWriteFallback(true);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        ok = file.write(content) == content.size() && file.commit();
    if (!ok)
        throw KandeloError(QString("Unable to write to %1").arg(m_fileName));
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Lines lines = readLines();
    SectionSpan span = findSection(lines.text, section);
    if (span.header < 0)
        return defaultValue;
    int index = findKey(lines.text, span, key);
    return index < 0 ? defaultValue : valueOf(lines.text[index]);
}

bool IniFile::parseInteger(const QString& text, int& value) {
    QString trimmed = text.trimmed();
    bool ok = false;
    qint64 parsed = 0;
    if (trimmed.size() > 2 && trimmed.startsWith("0x", Qt::CaseInsensitive)) {
        quint64 hex = trimmed.mid(2).toULongLong(&ok, 16);
        ok = ok && hex <= 0xFFFFFFFFull;
        parsed = static_cast<qint64>(static_cast<qint32>(static_cast<quint32>(hex)));
    } else {
        parsed = trimmed.toLongLong(&ok, 10);
        ok = ok && parsed >= INT32_MIN && parsed <= INT32_MAX;
    }
    if (ok)
        value = static_cast<int>(parsed);
    return ok;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    int value = defaultValue;
    return parseInteger(readString(section, key, QString()), value) ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const QString& section) const {
    return findSection(readLines().text, section).header >= 0;
}

QStringList IniFile::readSectionKeys(const QString& section) const {
    const Lines lines = readLines();
    SectionSpan span = findSection(lines.text, section);
    QStringList keys;
    for (int i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
        if (auto name = keyOf(lines.text[i]))
            keys.append(*name);
    }
    return keys;
}

QStringList IniFile::sectionNames() const {
    QStringList names;
    for (const QByteArray& line : readLines().text) {
        if (auto name = sectionName(line))
            names.append(*name);
    }
    return names;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    Lines lines = readLines();
    QByteArrayList& text = lines.text;
    SectionSpan span = findSection(lines.text, section);
    const QByteArray line = (key + "=" + value).toUtf8();
    if (span.header < 0) {
        if (!text.isEmpty() && !text.last().trimmed().isEmpty())
            text.append(QByteArray());
        text.append(("[" + section + "]").toUtf8());
        text.append(line);
        lines.endsWithNewline = true;
    } else if (int index = findKey(lines.text, span, key); index >= 0) {
        text[index] = line;
    } else {
        // After the section's last non-blank line, so a blank separator line stays last.
        int insertAt = span.end;
        while (insertAt > span.header + 1 && text[insertAt - 1].trimmed().isEmpty())
            --insertAt;
        text.insert(insertAt, line);
        if (insertAt == text.size() - 1)
            lines.endsWithNewline = true;
    }
    writeLines(lines);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::eraseSection(const QString& section) {
    Lines lines = readLines();
    SectionSpan span = findSection(lines.text, section);
    if (span.header < 0)
        return;
    lines.text.erase(lines.text.begin() + span.header, lines.text.begin() + span.end);
    writeLines(lines);
}
