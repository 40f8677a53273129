#pragma once

#include "platform/com/Variant.h"

#include <QString>
#include <QStringList>

#include <functional>

// A store or a delete whose reply was lost (RpcReply::unknown()): the server may have done it.
// The command reads back what the step would have changed, decides from that, and tells the
// user what stands; it never invites a retry that could store a record twice.
namespace modShared {

// What the read-back found.
enum class ReadBack {
    Found,      // a record that matches is on file
    Missing,    // the list was read and holds no such record
    Unreadable, // the read failed too: nothing can be told
};

// Reads the records of Rpc (one per CR LF line) again, showing no box when that fails, and
// looks for the first one Matches takes; *Record receives it.
ReadBack ReadBackRecords(const QString &Rpc, const zv::com::Variant &Argument,
                         const std::function<bool(const QString &Record)> &Matches, QString *Record = nullptr);
// The same over lines the caller read itself; Read false makes it Unreadable.
ReadBack FindRecord(bool Read, const QStringList &Lines, const std::function<bool(const QString &Record)> &Matches,
                    QString *Record = nullptr);

// The words after a lost reply, once the read-back is done. What names the entry ("the
// INFLUENZA vaccination"). Stored/Deleted: the read-back found it done; NotStored/NotDeleted:
// found it not done (nothing changed, so it may be sent again); the Unclear texts: the read-back
// could not tell, and the list is read again for the user to check before sending anything.
QString LostReplyStored(const QString &What);
QString LostReplyNotStored(const QString &What);
QString LostReplyDeleted(const QString &What);
QString LostReplyNotDeleted(const QString &What);
QString LostReplyUnclear(const QString &What);
QString LostReplyDeleteUnclear(const QString &What);
// The text for a store's read-back, and for a delete's (Found there means still on file).
QString LostStoreText(ReadBack Found, const QString &What);
QString LostDeleteText(ReadBack Found, const QString &What);
// The title of every such box.
QString LostReplyTitle();
// Shows the box of a store's or a delete's read-back (information when the step took, a
// warning otherwise).
void TellLostStore(ReadBack Found, const QString &What);
void TellLostDelete(ReadBack Found, const QString &What);

} // namespace modShared
