/*
 * Turns the engine's status vector into the text an operator reads. readStatus walks the vector
 * once into a Failure: a list of codes, texts and system error numbers, kept in vector order. The
 * public functions then only ask that list whether a code, a text after a code, or a system error
 * is present. plainAccount tries the known accounts in a fixed order and takes the first that
 * matches, with fileFailure splitting I/O failures by the operation the engine names. withDetail
 * then puts the engine's own text beneath the account, and each %1 is filled with a name taken
 * from a text that follows a code.
 */
#include "datafile/EngineErrors.h"

#include <cerrno>
#include <ibase.h>
#include <vector>

namespace EngineErrors {

namespace {

// The plain accounts, kept together so that their wording stays one voice.
const char* const kOpenElsewhere =
    "The data file %1 is open in another program. Only one program at a time can use a data file: "
    "close it there, or use a copy of it.";
const char* const kMissingFile = "The data file %1 does not exist.";
const char* const kNoPermission = "Kandelo may not open the file %1: its permissions do not allow it.";
const char* const kNotOpened = "The file %1 could not be opened.";
const char* const kNoDatabase = "The file %1 is not a Kandelo data file: it is no database.";
const char* const kNotRead = "The file %1 could not be read.";
const char* const kNotWritten =
    "The data file %1 could not be written: the disk may be full, or the file may be read-only.";
const char* const kMissingTable = "This is not a Kandelo data file: table %1 is missing.";
const char* const kMissingColumn = "The data file does not have the column %1 that Kandelo uses.";
const char* const kTablesNotChanged = "The tables of the data file could not be created or changed.";
const char* const kDamaged =
    "The data file is damaged: parts of it no longer read back as they were written. Use a copy of it "
    "from a backup, or have the file repaired.";
const char* const kValueDoesNotFit = "A value does not fit its column in the data file.";
const char* const kReadOnly = "The data file is read-only: nothing can be recorded into it.";
const char* const kNoPrivilege = "The user Kandelo logs in with may not use this table of the data file.";
const char* const kUnreadableColumn =
    "The data file has a column Kandelo cannot show: %1 holds long data (a blob or an array), "
    "not a single value.";
const char* const kUnreadableColumnDetail = "Column %1 cannot be read as a value";

// What a status vector says, in the order it says it: each entry a code, a text or a system
// error number.
struct Failure {
    struct Entry {
        std::intptr_t code = 0; // 0 for a text or a system error
        QString text;
        std::intptr_t systemError = 0;
    };
    std::vector<Entry> entries;

    // find returns entries.size() when the code is absent, so this is a plain presence test.
    bool has(std::intptr_t code) const { return find(code) < entries.size(); }
    // The text that comes `skip` texts after the code, empty when there is none.
    QString textAfter(std::intptr_t code, int skip = 0) const {
        // Only texts count toward skip; codes and system errors in between are passed over. For
        // entries io_error, "open", a file name, skip 0 gives "open" and skip 1 gives the file
        // name. An absent code starts past the end, so the result is empty text.
        for (std::size_t i = find(code) + 1; i < entries.size(); ++i) {
            if (entries[i].code == 0 && entries[i].systemError == 0 && skip-- == 0)
                return entries[i].text;
        }
        return QString();
    }
    bool hasSystemError(int error) const {
        // The first match anywhere answers, whichever code it follows.
        for (const Entry& entry : entries) {
            if (entry.systemError == error)
                return true;
        }
        return false;
    }

private:
    std::size_t find(std::intptr_t code) const {
        std::size_t i = 0;
        while (i < entries.size() && entries[i].code != code)
            ++i;
        return i;
    }
};

Failure readStatus(const std::intptr_t* vector) {
    Failure failure;
    // A damaged vector must not run away: no real one comes near this length.
    for (int i = 0; vector && vector[i] != isc_arg_end && i < 256;) {
        const std::intptr_t kind = vector[i];
        // A code kind carries one value, the code itself, so two slots are consumed.
        if (kind == isc_arg_gds || kind == isc_arg_warning) {
            failure.entries.push_back({vector[i + 1], {}, 0});
            i += 2;
        } else if (kind == isc_arg_string || kind == isc_arg_interpreted) {
            // The value points to nul-terminated text, decoded with the local 8-bit codec.
            failure.entries.push_back(
                {0, QString::fromLocal8Bit(reinterpret_cast<const char*>(vector[i + 1])), 0});
            i += 2;
        } else if (kind == isc_arg_cstring) {
            // Counted text carries a length and then a pointer, so three slots are consumed.
            failure.entries.push_back({0,
                                       QString::fromLocal8Bit(reinterpret_cast<const char*>(vector[i + 2]),
                                                              qsizetype(vector[i + 1])),
                                       0});
            i += 3;
        } else {
            // Any other kind is taken to carry one value; only isc_arg_unix system error numbers
            // are kept, and the rest are stepped over.
            if (kind == isc_arg_unix)
                failure.entries.push_back({0, {}, vector[i + 1]});
            i += 2;
        }
    }
    return failure;
}

// The faults of a value its column cannot take, shared by plainAccount and isValueRejected.
bool hasValueFault(const Failure& failure) {
    return failure.has(isc_convert_error) || failure.has(isc_arith_except) ||
           failure.has(isc_numeric_out_of_range) || failure.has(isc_string_truncation);
}

// An I/O failure names the operation and the file.
QString fileFailure(const Failure& failure) {
    const QString operation = failure.textAfter(isc_io_error);
    const QString file = failure.textAfter(isc_io_error, 1);
    // A lock failure or isc_already_opened means another program holds the file, whatever the
    // operation.
    if (operation == QLatin1String("lock") || failure.has(isc_already_opened))
        return QString::fromLatin1(kOpenElsewhere).arg(file);
    if (operation == QLatin1String("open")) {
        // For example, an open whose system errors include ENOENT gives the missing-file account
        // with the file's name.
        if (failure.hasSystemError(ENOENT))
            return QString::fromLatin1(kMissingFile).arg(file);
        if (failure.hasSystemError(EACCES) || failure.hasSystemError(EPERM))
            return QString::fromLatin1(kNoPermission).arg(file);
        return QString::fromLatin1(kNotOpened).arg(file);
    }
    if (operation == QLatin1String("read")) {
        // A file shorter than a database's header page reads short before anything is checked.
        if (failure.textAfter(isc_random) == QLatin1String("File size is less than expected"))
            return QString::fromLatin1(kNoDatabase).arg(file);
        return QString::fromLatin1(kNotRead).arg(file);
    }
    // Any other named operation, or none at all, gets the write account.
    return QString::fromLatin1(kNotWritten).arg(file);
}

// The first matching account wins, so the order of the checks decides the account for a failure
// carrying several codes; empty text means no account is known.
QString plainAccount(const Failure& failure) {
    // Checked first: a damaged page can also fail a read, and repairing is what helps then.
    if (failure.has(isc_bug_check) || failure.has(isc_db_corrupt) || failure.has(isc_badpage) ||
        failure.has(isc_page_type_err))
        return QString::fromLatin1(kDamaged);
    if (failure.has(isc_io_error))
        return fileFailure(failure);
    // Without an I/O entry there is no file name, so %1 is filled with empty text.
    if (failure.has(isc_already_opened))
        return QString::fromLatin1(kOpenElsewhere).arg(QString());
    if (failure.has(isc_bad_db_format))
        return QString::fromLatin1(kNoDatabase).arg(failure.textAfter(isc_bad_db_format));
    // The table or column name is the first text after isc_random, or empty when there is none.
    if (failure.has(isc_dsql_relation_err))
        return QString::fromLatin1(kMissingTable).arg(failure.textAfter(isc_random));
    if (failure.has(isc_dsql_field_err))
        return QString::fromLatin1(kMissingColumn).arg(failure.textAfter(isc_random));
    if (failure.has(isc_read_only_database))
        return QString::fromLatin1(kReadOnly);
    if (failure.has(isc_no_priv))
        return QString::fromLatin1(kNoPrivilege);
    if (hasValueFault(failure))
        return QString::fromLatin1(kValueDoesNotFit);
    if (failure.has(isc_no_meta_update))
        return QString::fromLatin1(kTablesNotChanged);
    return QString();
}

QString withDetail(const QString& account, const QString& detail) {
    // With no account the engine's text stands alone; otherwise a blank line separates the two.
    return account.isEmpty() ? detail : account + QStringLiteral("\n\n") + detail;
}

} // namespace

QString operatorMessage(const std::intptr_t* statusVector, const QString& engineText) {
    return withDetail(plainAccount(readStatus(statusVector)), engineText);
}

bool isConnectionLost(const std::intptr_t* statusVector) {
    static const std::intptr_t kLostCodes[] = {
        isc_network_error,  isc_net_connect_err,    isc_net_read_err, isc_net_write_err,
        isc_net_lookup_err, isc_lost_db_connection, isc_conn_lost,    isc_att_shutdown,
        isc_shutdown,       isc_net_server_shutdown};
    const Failure failure = readStatus(statusVector);
    // Any listed code anywhere in the vector counts, not only the first code.
    for (const std::intptr_t code : kLostCodes) {
        if (failure.has(code))
            return true;
    }
    return false;
}

bool isValueRejected(const std::intptr_t* statusVector) {
    return hasValueFault(readStatus(statusVector));
}

// No status vector is read here; both the account and the shorter detail are built from the column
// name alone.
QString unreadableColumn(const QString& column) {
    return withDetail(QString::fromLatin1(kUnreadableColumn).arg(column),
                      QString::fromLatin1(kUnreadableColumnDetail).arg(column));
}

} // namespace EngineErrors
