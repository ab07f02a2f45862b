#include "about/VerInfo.h"

#include "about/VersionRecordBuilder.h"
#include "about/VersionResource.h"

#include <QtEndian>

namespace {

// Field indexes of VS_FIXEDFILEINFO, in 32-bit words.
enum FixedField {
    ffFileVersionMS = 2,
    ffFileVersionLS = 3,
    ffProductVersionMS = 4,
    ffProductVersionLS = 5,
    ffFileFlagsMask = 6,
    ffFileFlags = 7,
    ffFileOS = 8,
};

QString versionText(quint32 mostSignificant, quint32 leastSignificant) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(mostSignificant >> 16)
        .arg(mostSignificant & 0xFFFF)
        .arg(leastSignificant >> 16)
        .arg(leastSignificant & 0xFFFF);
}

QString hex4(quint16 value) {
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString verInfoKeyName(TVerInfoType kind) {
    switch (kind) {
    case viCompanyName:
        return QStringLiteral("CompanyName");
    case viFileDescription:
        return QStringLiteral("FileDescription");
    case viFileVersion:
        return QStringLiteral("FileVersion");
    case viInternalName:
        return QStringLiteral("InternalName");
    case viLegalCopyright:
        return QStringLiteral("LegalCopyright");
    case viLegalTrademarks:
        return QStringLiteral("LegalTrademarks");
    case viOriginalFilename:
        return QStringLiteral("OriginalFilename");
    case viProductName:
        return QStringLiteral("ProductName");
    case viProductVersion:
        return QStringLiteral("ProductVersion");
    case viComments:
        return QStringLiteral("Comments");
    }
    return QString();
}

TVerInfoRes::TVerInfoRes(const QString& AFileName) {
    // 1. The file name and the empty flag list.
    FFileName = AFileName;
    FFileFlags.clear();

    // 2. Size of the record, and the handle.
    const quint32 size = versionresource::fileVersionInfoSize(FFileName, &Handle);
    Size = size > 0x7FFFFFFF ? 0 : static_cast<qint32>(size);
    if (Size <= 0)
        throw ENoVerInfoError(QStringLiteral("No Version Info Available."));

    // 3. The whole record into RezBuffer.
    RezBuffer = QByteArray(Size, '\0');
    if (!versionresource::fileVersionInfo(FFileName, Handle, static_cast<quint32>(Size), RezBuffer.data()))
        throw EVerInfoError(QStringLiteral("Cannot obtain version info."));

    // 4. The first entry of the translation table.
    const void* value = nullptr;
    quint32 length = 0;
    if (!versionresource::verQueryValue(RezBuffer.constData(), RezBuffer.size(),
                                        QStringLiteral("\\VarFileInfo\\Translation"), &value, &length) ||
        length < 4)
        throw EVerInfoError(QStringLiteral("No language info."));
    TransTable = static_cast<const uchar*>(value);

    // 5. The fixed file information.
    if (!versionresource::verQueryValue(RezBuffer.constData(), RezBuffer.size(), QStringLiteral("\\"), &value,
                                        &length) ||
        length < static_cast<quint32>(verinfo::kFixedFileInfoSize))
        throw eNoFixeVerInfo(QStringLiteral("No fixed file info"));
    FixedFileInfoBuf = static_cast<const uchar*>(value);

    // 6. The flags that are set and allowed by the mask, in the platform's order of description.
    const quint32 flags = fixedField(ffFileFlags) & fixedField(ffFileFlagsMask);
    static const struct {
        quint32 bit;
        const char* text;
    } flagTexts[] = {{0x2, "Pre-release"}, {0x8, "Private build"}, {0x20, "Special build"}, {0x1, "Debug"}};
    for (const auto& flag : flagTexts)
        if (flags & flag.bit)
            FFileFlags.append(QString::fromLatin1(flag.text));
}

TVerInfoRes::~TVerInfoRes() = default;

quint32 TVerInfoRes::fixedField(int index) const {
    return qFromLittleEndian<quint32>(FixedFileInfoBuf + 4 * index);
}

QString TVerInfoRes::GetPreDefKeyString(TVerInfoType AVerKind) const {
    return stringValue(verInfoKeyName(AVerKind));
}

QString TVerInfoRes::GetUserDefKeyString(const QString& AKey) const {
    return stringValue(AKey);
}

QString TVerInfoRes::stringValue(const QString& key) const {
    // "%s%.4x%.4x\%s%s": "\StringFileInfo\", language, code page, key, NUL.
    const quint32 translation = qFromLittleEndian<quint32>(TransTable);
    const QString path = QStringLiteral("\\StringFileInfo\\") + hex4(translation & 0xFFFF) +
                         hex4(translation >> 16) + QLatin1Char('\\') + key + QChar(0);
    const void* value = nullptr;
    quint32 length = 0;
    if (!versionresource::verQueryValue(RezBuffer.constData(), RezBuffer.size(), path, &value, &length))
        return QString();
    const auto* chars = static_cast<const uchar*>(value);
    QString text;
    for (quint32 i = 0; i < length; ++i) {
        const quint16 ch = qFromLittleEndian<quint16>(chars + 2 * i);
        if (ch == 0)
            break;
        text.append(QChar(ch));
    }
    return text;
}

QString TVerInfoRes::FileVersion() const {
    return versionText(fixedField(ffFileVersionMS), fixedField(ffFileVersionLS));
}

QString TVerInfoRes::ProductVersion() const {
    return versionText(fixedField(ffProductVersionMS), fixedField(ffProductVersionLS));
}

QString TVerInfoRes::FileOS() const {
    switch (fixedField(ffFileOS)) {
    case 0x0:
        return QStringLiteral("Unknown");
    case 0x1:
        return QStringLiteral("Designed for 16-bit Windows");
    case 0x2:
        return QStringLiteral("Designed for 16-bit PM");
    case 0x3:
        return QStringLiteral("Designed for 32-bit PM");
    case 0x4:
        return QStringLiteral("Designed for 32-bit Windows");
    case 0x10000:
        return QStringLiteral("Designed for MS-DOS");
    case 0x10001:
        return QStringLiteral("Designed for 16-bit Windows, running on MS-DOS");
    case 0x10004:
        return QStringLiteral("Designed for Win32 API, running on MS-DOS");
    case 0x20000:
        return QStringLiteral("Designed for 16-bit OS/2");
    case 0x20002:
        return QStringLiteral("Designed for 16-bit PM, running on 16-bit OS/2");
    case 0x30000:
        return QStringLiteral("Designed for 32-bit OS/2");
    case 0x30003:
        return QStringLiteral("Designed for 32-bit PM, running on 32-bit OS/2");
    case 0x40000:
        return QStringLiteral("Designed for Windows NT");
    case 0x40004:
        return QStringLiteral("Designed for Win32 API, running on Windows/NT");
    default:
        return QStringLiteral("Unknown");
    }
}
