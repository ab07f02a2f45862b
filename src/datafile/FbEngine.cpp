/*
 * Sets up the in-process engine once and turns failed engine calls into exceptions. master()
 * builds its instance on the first call, and before that points FIREBIRD_LOCK at a private
 * per-user folder unless the environment already sets it. util() and provider() are built from
 * master(), so the first call to any of the three does that setup. Status holds a status object
 * taken from master() and disposes of it on destruction. checkException formats the engine's
 * errors and throws ServerUnreachable, ValueRejected or a plain KandeloError, checked in that
 * order. lockFolder() names the same folder the setup picks, without creating it.
 */
#include "datafile/FbEngine.h"

#include "datafile/EngineErrors.h"
#include "datafile/ServerUnreachable.h"
#include "datafile/ValueRejected.h"
#include "util/KandeloError.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fb {

namespace {

// Uses the session's runtime folder when the variable is set and names a folder that exists.
// Otherwise it falls back to a name in the temp folder that the numeric user id makes unique: with
// a temp path of /tmp and uid 1000 it gives /tmp/kandelo-firebird-1000.
QString defaultLockFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QString::fromLocal8Bit(runtime) + "/kandelo-firebird";
    return QDir::tempPath() + QString("/kandelo-firebird-%1").arg(getuid());
}

// A folder in a shared place such as /tmp could have been planted by another user: accept only a
// real folder of our own that nobody else can enter.
void ensurePrivateFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // An entry that already exists (EEXIST) is not an error here; the lstat check below decides
    // whether it can be used.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw KandeloError(QString("Cannot create the lock folder %1: %2").arg(path, strerror(errno)));
    struct stat info {};
    if (lstat(native.constData(), &info) != 0)
        throw KandeloError(QString("Cannot use the lock folder %1: %2").arg(path, strerror(errno)));
    // lstat does not follow a symbolic link, so a link fails S_ISDIR even when it points to a
    // folder. Any permission bit for group or others (mask 077) is refused.
    if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0)
        throw KandeloError(QString("The lock folder %1 is not a private folder of this user").arg(path));
}

Firebird::IMaster* initialisedMaster() {
    const QByteArray preset = qgetenv("FIREBIRD_LOCK");
    // The folder is created and exported only when the variable is unset; a preset value is taken
    // as given. Both steps come before the master interface is fetched.
    if (preset.isEmpty()) {
        const QString folder = defaultLockFolder();
        ensurePrivateFolder(folder);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
    }
    return Firebird::fb_get_master_interface();
}

} // namespace

Status::Status() : BaseStatusWrapper(master()->getStatus()) {}

Status::~Status() {
    status->dispose();
}

void Status::checkException(Status* status) {
    // Returns quietly for a status that no call wrote into, and for one that holds only warnings.
    if (!status->dirty || !(status->getState() & Firebird::IStatus::STATE_ERRORS))
        return;
    char text[2048];
    util()->formatStatus(text, sizeof text, status);
    const QString message =
        EngineErrors::operatorMessage(status->getErrors(), QString::fromLocal8Bit(text).trimmed());
    if (EngineErrors::isConnectionLost(status->getErrors()))
        throw ServerUnreachable(message);
    if (EngineErrors::isValueRejected(status->getErrors()))
        throw ValueRejected(message);
    throw KandeloError(message);
}

QString lockFolder() {
    const QByteArray preset = qgetenv("FIREBIRD_LOCK");
    return preset.isEmpty() ? defaultLockFolder() : QFile::decodeName(preset);
}

Firebird::IMaster* master() {
    // A function-local static, initialised on the first call. If ensurePrivateFolder throws, the
    // static stays uninitialised and the next call tries again.
    static Firebird::IMaster* const instance = initialisedMaster();
    return instance;
}

Firebird::IUtil* util() {
    static Firebird::IUtil* const instance = master()->getUtilInterface();
    return instance;
}

Firebird::IProvider* provider() {
    static Firebird::IProvider* const instance = master()->getDispatcher();
    return instance;
}

} // namespace fb
