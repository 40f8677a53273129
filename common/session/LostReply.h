#pragma once

#include "common/zvCommonExport.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// A store or a delete whose reply was lost (zv::CallOutcome::Unknown): the server may have done
// it. The command reads back what the step would have changed, decides from that, and tells the
// user what stands in these words; it never invites a retry that could store a record twice.
namespace zv {

namespace readback {
// What the read-back found.
enum class ReadBack {
    Found,      // what the step would have made is on file
    Missing,    // it was read and holds no such thing
    Unreadable, // the read failed too: nothing can be told
};
} // namespace readback
// Declared apart so that a library's own wording of the texts below (the controls' says how
// their host signs on again) is no ambiguous call beside these ones.
using readback::ReadBack;

inline ReadBack FoundIf(bool Found)
{
    return Found ? ReadBack::Found : ReadBack::Missing;
}

// The first of Lines that Matches takes (*Record receives it); Read false makes it Unreadable.
ZV_COMMON_EXPORT ReadBack FindRecord(bool Read, const QStringList &Lines,
                                     const std::function<bool(const QString &Record)> &Matches,
                                     QString *Record = nullptr);

// What names the entry ("the INFLUENZA vaccination"). Stored/Deleted: the read-back found it
// done; NotStored/NotDeleted: found it not done (nothing changed, so it may be sent again); the
// Unclear texts: the read-back could not tell, and Shown ("The list", "The page") is read again
// for the user to check before Verb-ing ("add", "save") anything again.
ZV_COMMON_EXPORT QString LostReplyStored(const QString &What);
ZV_COMMON_EXPORT QString LostReplyNotStored(const QString &What);
ZV_COMMON_EXPORT QString LostReplyDeleted(const QString &What);
ZV_COMMON_EXPORT QString LostReplyNotDeleted(const QString &What);
ZV_COMMON_EXPORT QString LostReplyUnclear(const QString &What, const QString &Shown = QStringLiteral("The list"),
                                          const QString &Verb = QStringLiteral("add"));
ZV_COMMON_EXPORT QString LostReplyDeleteUnclear(const QString &What, const QString &Shown = QStringLiteral("The list"));
// The Unclear texts while the connection is gone (the user chose not to reconnect, or it could
// not be had back): nothing can be read back now, and Shown ("the list") as the next sign-on
// shows it tells. Done is "was stored" or "was deleted"; SignOn names how to sign on again
// ("Session > Sign On Again..."), empty when nothing names it.
ZV_COMMON_EXPORT QString LostReplyUnclearWhileGone(const QString &What, const QString &Done,
                                                   const QString &Shown = QStringLiteral("the list"),
                                                   const QString &Verb = QStringLiteral("add"),
                                                   const QString &SignOn = QString());
// The host session's named value (GetProperty) that says how its user signs on again once the
// connection was given up ("Session > Sign On Again..."): the texts above name it.
ZV_COMMON_EXPORT QString SignOnAgainKey();
// A message or a request that leaves nothing to read back: it may have gone, and is not sent
// again by itself.
ZV_COMMON_EXPORT QString LostSendText(const QString &What);
// The text for a store's read-back, and for a delete's (Found there means still on file).
ZV_COMMON_EXPORT QString LostStoreText(ReadBack Found, const QString &What, const QString &Shown = QStringLiteral("The list"),
                                       const QString &Verb = QStringLiteral("add"));
ZV_COMMON_EXPORT QString LostDeleteText(ReadBack Found, const QString &What, const QString &Shown = QStringLiteral("The list"));
// "a", "a and b", "a, b and c": the names in a sentence.
ZV_COMMON_EXPORT QString JoinNames(const QStringList &Names);
// Text with its first letter upper case, to open a sentence ("the note" -> "The note").
ZV_COMMON_EXPORT QString SentenceStart(QString Text);
// The later steps of a command that were not sent because an earlier one's outcome is not
// known ("the note", "the primary provider"): "Not sent until that is known: the note and the
// primary provider." Empty when none.
ZV_COMMON_EXPORT QString StepsNotSentText(const QStringList &Steps);
// The title of every such box.
ZV_COMMON_EXPORT QString LostReplyTitle();
// The box: information when the step took, a warning otherwise.
ZV_COMMON_EXPORT void TellLost(const QString &Text, bool Took, QWidget *Parent = nullptr);
ZV_COMMON_EXPORT void TellLostStore(ReadBack Found, const QString &What, QWidget *Parent = nullptr);
ZV_COMMON_EXPORT void TellLostDelete(ReadBack Found, const QString &What, QWidget *Parent = nullptr);

} // namespace zv
