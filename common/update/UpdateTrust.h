#pragma once

#include "common/zvCommonExport.h"

#include <QList>
#include <QString>
#include <QStringList>

// Where a file that an update registers or runs (flags "r" and "e") may come from: the
// administrator's default source path or a location the installation lists as trusted, and
// only over https or from a local or mounted folder. Plain http and ftp count only where a
// listed trusted location is itself an http:// or ftp:// location. Every such update is
// confirmed by the user once, with its file, flags and source; anything else is refused.
namespace zv {

// The setting a refusal names: ";"-separated folders and https://, http:// or ftp://
// locations, each trusted with everything below it.
inline constexpr char kTrustedSourcesSetting[] = "Settings\\TrustedSources in zvBroker.ini";

struct UpdateSources
{
    QString defaultSource;      // the administrator's default source path ("XANQM DEFAULT SOURCE")
    QStringList trustedSources; // the entries of the trusted-sources setting
};

// The sources the program knows. Empty until the program sets them, so until then no
// update registers or runs a file.
ZV_COMMON_EXPORT void SetUpdateSources(const UpdateSources &sources);
ZV_COMMON_EXPORT UpdateSources CurrentUpdateSources();
// The setting's text split at ";", each entry trimmed, empty entries dropped.
ZV_COMMON_EXPORT QStringList ParseTrustedSources(const QString &settingText);

// Empty when a file fetched from source may be registered or run; otherwise the reason,
// naming the setting that would allow it.
ZV_COMMON_EXPORT QString UpdateSourceRefusal(const QString &source, const UpdateSources &sources);
// The source as it may be shown: without a user name or password.
ZV_COMMON_EXPORT QString DisplaySource(const QString &source);

// One update as UpdateFile2 receives it.
struct PlannedUpdate
{
    QString source;
    QString destination;
    QString flags;

    friend bool operator==(const PlannedUpdate &, const PlannedUpdate &) = default;
};
// The update UpdateFile makes of its arguments; raises zv::Error for a name that would
// leave the destination folder.
ZV_COMMON_EXPORT PlannedUpdate PlanUpdateFile(const QString &fileName, const QString &sourceFolder,
                                              const QString &flags);
// True when the update registers or runs its file.
ZV_COMMON_EXPORT bool RegistersOrRuns(const PlannedUpdate &update);

// One question for all the updates a caller is about to make (a retrieve with its required
// files). While the approval lives, UpdateFile2 makes the approved updates without asking
// again; the ones it did not cover are still refused or asked for one by one.
class ZV_COMMON_EXPORT UpdateApproval
{
public:
    UpdateApproval();
    ~UpdateApproval();
    UpdateApproval(const UpdateApproval &) = delete;
    UpdateApproval &operator=(const UpdateApproval &) = delete;

    // Raises zv::Error with the refusal when any update that registers or runs its file comes
    // from a source that is not trusted, before asking anything. Otherwise asks once, listing
    // each such update; true when the user agreed or nothing needed asking.
    bool ask(const QList<PlannedUpdate> &updates);
    // The same with the caller's own question, which names every update (a retrieve says
    // what it copies, from where and to where); asked even when nothing registers or runs.
    bool ask(const QList<PlannedUpdate> &updates, const QString &question, const QString &caption);
    bool covers(const PlannedUpdate &update) const;

private:
    QList<PlannedUpdate> m_approved;
};

// What UpdateFile2 does before anything else: nothing for an update that neither registers
// nor runs; otherwise raises the refusal for an untrusted source, and asks the user unless a
// live approval covers the update. False when the user declined.
ZV_COMMON_EXPORT bool ConfirmUpdate(const PlannedUpdate &update);

} // namespace zv
