/*
 * Keeps one recorder per data file by means of a session context variable on each recorder's
 * attachment. claim() sets the variable through a short-lived cursor. It then reads the variables
 * of all visible attachments from the monitoring tables and finds the earliest claim, by timestamp
 * text and then by attachment id. If that claim is not this connection's, claim() clears its own
 * claim and throws. release() clears the variable and swallows any error. isClaimedByAnother()
 * reports whether any visible claim belongs to a different attachment.
 */
#include "datafile/RecordingClaim.h"

#include "datafile/DataFileName.h"
#include "datafile/DbConnection.h"
#include "datafile/FbAttachment.h"
#include "util/KandeloError.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

namespace RecordingClaim {

namespace {

// The variable's value: the claim's time by the server's clock, the host and the program, so that
// the times of recorders on different machines compare.
const char* const kClaimSql =
    "SELECT RDB$SET_CONTEXT('USER_SESSION', 'KANDELO_RECORDER', "
    "CAST(CURRENT_TIMESTAMP AS VARCHAR(24)) || '|' || CAST(? AS VARCHAR(200))) FROM RDB$DATABASE";
const char* const kReleaseSql =
    "SELECT RDB$SET_CONTEXT('USER_SESSION', 'KANDELO_RECORDER', NULL) FROM RDB$DATABASE";
// The last column marks this connection's own row, so the code can tell its own claim apart
// without comparing contents.
const char* const kClaimsSql =
    "SELECT v.MON$VARIABLE_VALUE, v.MON$ATTACHMENT_ID, a.MON$REMOTE_ADDRESS, "
    "IIF(v.MON$ATTACHMENT_ID = CURRENT_CONNECTION, 1, 0) "
    "FROM MON$CONTEXT_VARIABLES v LEFT JOIN MON$ATTACHMENTS a ON a.MON$ATTACHMENT_ID = v.MON$ATTACHMENT_ID "
    "WHERE v.MON$VARIABLE_NAME = 'KANDELO_RECORDER' AND v.MON$ATTACHMENT_ID IS NOT NULL";

struct Claim {
    QString time; // as the engine writes a timestamp, which sorts as text
    double attachment = 0;
    bool own = false;
    Holder holder;

    // When two claims carry the same timestamp text, the lower attachment id counts as earlier.
    bool before(const Claim& other) const {
        return std::tie(time, attachment) < std::tie(other.time, other.attachment);
    }
};

std::vector<Claim> readClaims(DbConnection& connection) {
    std::vector<Claim> claims;
    for (fb::Cursor cursor(connection.attachment(), kClaimsSql, fb::TransactionKind::Read); !cursor.atEnd();
         cursor.next()) {
        const fb::RowMessage& row = cursor.row();
        // Splits the value into time, host and program, in the order in which kClaimSql and
        // claim() join them. A missing part reads as empty through value().
        const QStringList parts = row.asText(0).split(QLatin1Char('|'));
        Claim claim;
        claim.time = parts.value(0);
        claim.attachment = row.asDouble(1);
        claim.own = row.asDouble(3) != 0;
        // The first 19 characters keep the timestamp to the second and drop its fraction.
        claim.holder = {parts.value(0).left(19), parts.value(1), parts.value(2), row.asText(2).trimmed()};
        claims.push_back(claim);
    }
    return claims;
}

} // namespace

void claim(DbConnection& connection, const QString& host, const QString& program) {
    {
        const fb::ParamMessage who(fb::textParams({QString(host + QLatin1Char('|') + program).left(200)}));
        // Closing the block ends the cursor and its own transaction before the claims are read.
        fb::Cursor set(connection.attachment(), kClaimSql, fb::TransactionKind::Write, &who);
    }
    std::optional<Claim> first;
    // Every visible claim takes part, this connection's own included; the earliest one wins.
    for (const Claim& claim : readClaims(connection)) {
        if (!first || claim.before(*first))
            first = claim;
    }
    // Success when this connection holds the earliest claim, and also when no claim is visible at
    // all, which this user's restricted view of the monitoring tables can cause.
    if (!first || first->own)
        return;
    // The losing claim is cleared before throwing, so it does not linger as a claim that others
    // would see once the holder lets go.
    release(connection);
    throw KandeloError(heldMessage(connection.database(), first->holder));
}

void release(DbConnection& connection) noexcept {
    // Without a connection there is no attachment to clear the variable on.
    if (!connection.isConnected())
        return;
    try {
        fb::Cursor reset(connection.attachment(), kReleaseSql, fb::TransactionKind::Write);
    } catch (...) {
        // An attachment that cannot be reached any more holds no claim either once it is gone.
    }
}

bool isClaimedByAnother(DbConnection& connection) {
    const std::vector<Claim> claims = readClaims(connection);
    // Any claim that belongs to another attachment counts, whatever its time.
    return std::any_of(claims.begin(), claims.end(), [](const Claim& claim) { return !claim.own; });
}

QString heldMessage(const QString& dataFile, const Holder& holder) {
    // Each known part adds to the wording: program "rec", host "lab2" and no address give "rec on
    // lab2".
    QString who = holder.program.isEmpty() ? QStringLiteral("another recorder") : holder.program;
    if (!holder.host.isEmpty())
        who += QStringLiteral(" on %1").arg(holder.host);
    if (!holder.address.isEmpty())
        who += QStringLiteral(" (%1)").arg(holder.address);
    if (!holder.since.isEmpty())
        who += QStringLiteral(" since %1").arg(holder.since);
    return QStringLiteral("The data file %1 is being recorded into by %2. A data file takes one recorder at "
                          "a time: stop that run first, or record into another file.")
        .arg(DataFileName::displayForm(dataFile), who);
}

} // namespace RecordingClaim
