#pragma once

#include "Objects/shared/LostReply.h"
#include "common/session/SentFields.h"
#include "platform/com/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The read-back of the shared forms and their controls once a store's reply was lost: one
// comparison of every field the step sent with what the server's list shows (zv::SentFields),
// and the closing words built from it for the patient the command began with.
namespace modShared {

class KeptContext;

// What the read-back found, and the fields it could not tell because the reply shows none
// of them (those alone make it Unreadable with the list read).
struct SentReadBack
{
    ReadBack found = ReadBack::Unreadable;
    QStringList unshown;
    bool read = false; // the list was read: Unreadable then means a field it cannot show
};

// The best of the candidate records (none: Missing): Found when one holds all Sent sent,
// Unreadable when one might (naming what it cannot show), else Missing.
SentReadBack CompareSent(const zv::SentFields &Sent, const QList<zv::HeldFields> &Candidates);
// Rpc's records read again with no box, each line Held makes a candidate of (nullopt: no
// candidate, another entry) compared with Sent; a read that fails is Unreadable.
SentReadBack ReadBackSent(const QString &Rpc, const zv::com::Variant &Argument, const zv::SentFields &Sent,
                          const std::function<std::optional<zv::HeldFields>(const QString &Line)> &Held);

// The words after a lost store of What: on file, not on file, or not to be told (naming
// what the list cannot show, and Check, what to look at before saving again; Shown and Verb as
// for LostStoreText). With Kept, once the host holds another patient or visit they name the
// one the command began with: a record found on file never reads as "nothing was saved".
QString LostStoreWords(const SentReadBack &Found, const QString &What, const KeptContext *Kept,
                       const QString &Check = QStringLiteral("the list"), const QString &Shown = QStringLiteral("The list"),
                       const QString &Verb = QStringLiteral("add"));
// The same after a lost delete (Found: still on file).
QString LostDeleteWords(ReadBack Found, const QString &What, const KeptContext *Kept,
                        const QString &Shown = QStringLiteral("The list"));
// Words that close a command for the patient Kept began with: as they are while the host holds
// that patient and visit, else followed by whose they were.
QString ForKeptPatient(const QString &Words, const KeptContext *Kept);
// The box of each (information when it took, a warning otherwise). When it says the outcome
// cannot be told because the connection is gone, the box offers the sign-on; once the user
// signed on from it, ReadAgain (when given) reads again and what it finds is told instead.
// Returns what stands at the end, for the caller to act on.
SentReadBack TellLostStoreWords(const SentReadBack &Found, const QString &What, const KeptContext *Kept,
                                const QString &Check = QStringLiteral("the list"),
                                const QString &Shown = QStringLiteral("The list"), const QString &Verb = QStringLiteral("add"),
                                const std::function<SentReadBack()> &ReadAgain = {});
ReadBack TellLostDeleteWords(ReadBack Found, const QString &What, const KeptContext *Kept,
                             const QString &Shown = QStringLiteral("The list"), const std::function<ReadBack()> &ReadAgain = {});

// Field rules the forms share: two FileMan entry numbers the same ("0012" and "12"), and a
// text sent as "@" (delete it) held as none.
bool SameEntry(const QString &Sent, const QString &Held);
bool SameClearedText(const QString &Sent, const QString &Held);

} // namespace modShared
