#pragma once

#include "util/KandeloError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The predefined keys of a version record's string table.
enum TVerInfoType {
    viCompanyName,
    viFileDescription,
    viFileVersion,
    viInternalName,
    viLegalCopyright,
    viLegalTrademarks,
    viOriginalFilename,
    viProductName,
    viProductVersion,
    viComments,
};

// The key name a TVerInfoType stands for ("CompanyName", ...).
QString verInfoKeyName(TVerInfoType kind);

// The file has no version record.
class ENoVerInfoError : public KandeloError {
public:
    using KandeloError::KandeloError;
};

// The record cannot be read, or it has no translation table.
class EVerInfoError : public KandeloError {
public:
    using KandeloError::KandeloError;
};

// The record has no complete fixed file information.
class eNoFixeVerInfo : public KandeloError {
public:
    using KandeloError::KandeloError;
};

// Reads a file's version record once, in its constructor, and answers questions about it from
// the copy it holds. Every pointer it keeps points into RezBuffer.
class TVerInfoRes {
public:
    // Create(AFileName). Throws ENoVerInfoError, EVerInfoError or eNoFixeVerInfo.
    explicit TVerInfoRes(const QString& AFileName);
    virtual ~TVerInfoRes();

    TVerInfoRes(const TVerInfoRes&) = delete;
    TVerInfoRes& operator=(const TVerInfoRes&) = delete;

    // The text of a predefined or any other key of the first translation's string table;
    // empty text when the key is missing.
    QString GetPreDefKeyString(TVerInfoType AVerKind) const;
    QString GetUserDefKeyString(const QString& AKey) const;

    // "a.b.c.d" from the fixed file information's version words.
    QString FileVersion() const;
    QString ProductVersion() const;
    // Texts of the set flags allowed by the mask: Pre-release, Private build, Special build, Debug.
    const QStringList& FileFlags() const { return FFileFlags; }
    // The target system as text ("Designed for 32-bit Windows", ...; "Unknown" for other values).
    QString FileOS() const;

private:
    quint32 fixedField(int index) const;
    QString stringValue(const QString& key) const;

    quint32 Handle = 0;
    qint32 Size = 0;
    QByteArray RezBuffer;
    const uchar* TransTable = nullptr;
    const uchar* FixedFileInfoBuf = nullptr;
    QStringList FFileFlags;
    QString FFileName;
};
