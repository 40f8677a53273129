#pragma once

#include "common/update/FileVersion.h"
#include "common/zvCommonExport.h"
#include "platform/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Updating and registering the workstation's component files. Every update is offered to the
// updater service first (a local socket "zvUpdater" in the user's configuration folder);
// only when no service answers is the work done here.
namespace zv {

// RC4 under the key derived from the key text, in place; the length is kept.
ZV_COMMON_EXPORT void NTCrypto(QByteArray &text, const QString &key, bool encrypt);

// The local socket (a full path) the updater service listens on.
ZV_COMMON_EXPORT QString UpdaterSocketName();
// The key text of an updater request, read anew each time from the default value of
// HKEY_CLASSES_ROOT\zvUpdater.ServiceID\Clsid; empty when missing.
ZV_COMMON_EXPORT QString UpdaterKeyText();

// The service's reply (at most 256 bytes); empty when there is no service.
ZV_COMMON_EXPORT QString UpdaterRequest(const QString &command);
// The text of the reply bytes: at most 256 of them, up to the first terminator.
ZV_COMMON_EXPORT QString DecodeUpdaterReply(QByteArrayView reply);
ZV_COMMON_EXPORT bool UpdateServiceAvailable();
// True for "OK", false when there is no service; raises zv::Error with any other reply.
ZV_COMMON_EXPORT bool UpdaterCommand(const QString &source, const QString &destination, const QString &flags);

// Environment variables ("%NAME%") expanded, then made a full path unless it is a location.
ZV_COMMON_EXPORT QString ExpandUpdatePath(const QString &path);
ZV_COMMON_EXPORT bool SameFile(const QString &a, const QString &b);
ZV_COMMON_EXPORT bool ClearReadOnly(const QString &fileName);
// Encloses a name in double quotes unless it begins with one.
ZV_COMMON_EXPORT QString QuoteFileName(const QString &fileName);
// The address an ftp://[user[:password]@]host/path source is fetched from, with its login
// (the host part ends at the first "/", the login at its last "@").
ZV_COMMON_EXPORT QString FtpTransferUrl(const QString &source);

// A command line as RunImage starts it: the program, then its arguments.
ZV_COMMON_EXPORT QStringList SplitCommandLine(const QString &commandLine);

// Starts the command line (split into program and arguments, never through a shell) in
// folder (empty: the current folder). timeoutMs 0 does not wait. False when it cannot be
// started or the wait ran out; a process that outlives the wait keeps running.
enum class ShowState { Normal, MinimisedNoActivate };
ZV_COMMON_EXPORT bool RunImage(const QString &commandLine, int timeoutMs, const QString &folder = {},
                               ShowState show = ShowState::Normal);
// The same with the program and its arguments apart, each passed as it stands.
ZV_COMMON_EXPORT bool RunImage(const QString &program, const QStringList &arguments, int timeoutMs,
                               const QString &folder = {}, ShowState show = ShowState::Normal);

// Registration by kind; false instead of raising.
ZV_COMMON_EXPORT bool RegisterObject(const QString &fileName, bool unregister);
ZV_COMMON_EXPORT bool RegisterCOMObject(const QString &fileName, bool unregister);
ZV_COMMON_EXPORT bool RegisterFont(const QString &fileName, bool unregister);

// Kept for callers that set it; component libraries stay loaded for the life of the process.
ZV_COMMON_EXPORT extern bool DeferFreeLibrary;

// The server file of a class: FILE:path, a {CLSID} or a ProgID; empty when unknown.
ZV_COMMON_EXPORT QString GetLocalFileName(const QString &id, bool sideBySide);
ZV_COMMON_EXPORT TVersion GetCOMVersion(const QString &id, bool sideBySide);

// The step of an update that failed: the new file could not be fetched, put in its place or
// registered. Whichever it was, the installed file and its registration stand as they did,
// and the message says so.
enum class UpdateStep { Fetching, Placing, Registering };

class ZV_COMMON_EXPORT UpdateError : public Error
{
public:
    UpdateError(UpdateStep step, const QString &message);
    ~UpdateError() override;

    UpdateStep step() const { return m_step; }

private:
    UpdateStep m_step;
};

// Updates FileName (its name part) from sourceFolder into the folder the flags choose.
ZV_COMMON_EXPORT bool UpdateFile(const QString &fileName, const QString &sourceFolder, const QString &flags);
// New before old: the new file is fetched (or copied) beside the destination and, with "r",
// registered from there (a component library must load and serve its classes) before it takes
// the destination's place; only then are the installed file and, with "u", its registration
// given up. A missing source, a failed fetch, a new file that cannot take the place or one that
// cannot be registered raises UpdateError naming the step, with the installed file kept as it
// was and still registered.
// With "r" or "e" the source must be trusted (UpdateTrust.h): an untrusted one raises the
// refusal before anything is touched, a trusted one is confirmed by the user first (false,
// with nothing done, when the user declines).
ZV_COMMON_EXPORT bool UpdateFile2(const QString &source, const QString &destination, const QString &flags);

} // namespace zv
