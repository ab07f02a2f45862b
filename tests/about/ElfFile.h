#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// A minimal ELF file written by the tests: header, section contents, name table, section header
// table. No program headers; enough for a reader that goes by sections.
struct TestSection {
    QByteArray name;
    QByteArray contents;
    quint32 type = 1; // SHT_PROGBITS; 8 is SHT_NOBITS
};

struct ElfOptions {
    bool is64 = true;
    bool bigEndian = false;
};

QByteArray makeElfFile(const QList<TestSection>& sections, ElfOptions options = {});

// An ELF file carrying record in the program's version-record section.
QByteArray elfWithVersionRecord(const QByteArray& record, ElfOptions options = {});

// Writes bytes to path; false on failure.
bool writeBytes(const QString& path, const QByteArray& bytes);
