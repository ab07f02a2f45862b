#pragma once

#include <QString>
#include <firebird/Interface.h>

// The Firebird engine runs inside our process (no server). Everything here runs on the GUI thread.
namespace fb {

// Status of one call into the engine: a call that fails throws KandeloError carrying the engine's
// own message text (ServerUnreachable when the server is gone, ValueRejected when a value does not
// fit its column), so the error box shows what the engine said, below a plain account of what
// happened where one is known (EngineErrors).
class Status : public Firebird::BaseStatusWrapper<Status> {
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    static void checkException(Status* status);
};

// The folder that holds the engine's lock files. FIREBIRD_LOCK when the environment sets it;
// otherwise a folder of our own, private to this OS user, so that no user's lock files can stand
// in another user's way (the engine's default, /tmp/firebird, does).
QString lockFolder();

// The engine's entry points. The first call sets FIREBIRD_LOCK and creates the lock folder (0700).
Firebird::IMaster* master();
Firebird::IUtil* util();
// The dispatcher through which databases are attached and created.
Firebird::IProvider* provider();

} // namespace fb
