#pragma once

#include <QString>

class DbConnection;

// A data file takes one recorder at a time, however it is reached (a local path, a path on a
// server, an alias). The recorder's attachment carries a session variable naming it; the engine
// drops the variable with the attachment, so a recorder that dies leaves no claim behind, and the
// file keeps its two tables and nothing else. Every attachment sees the others' variables through
// the engine's monitoring tables (a user who is neither the file's owner nor an administrator sees
// only the attachments of its own user name).
namespace RecordingClaim {

// Who holds a file, as another recorder sees it.
struct Holder {
    QString since; // the server's local time of the claim, "yyyy-MM-dd hh:mm:ss"
    QString host;
    QString program;
    QString address; // where the attachment comes from, empty for one of the server's own machine
};

// Claims the file for this connection's recorder, named by host and program. Two recorders that
// claim at once both see both claims; the earlier claim (by the server's clock, then by the order
// of the attachments) keeps the file, and the other gives its claim up and throws, naming the
// holder.
void claim(DbConnection& connection, const QString& host, const QString& program);
// Gives the claim up; the connection may record no more. Quiet when the attachment is gone.
void release(DbConnection& connection) noexcept;

// Whether a recorder other than this connection's holds the file: a run is going on in it.
bool isClaimedByAnother(DbConnection& connection);

// The refusal, for a file and the recorder that holds it.
QString heldMessage(const QString& dataFile, const Holder& holder);

} // namespace RecordingClaim
