#pragma once

#include "common/session/LostReply.h"
#include "platform/com/Variant.h"

#include <QString>

#include <functional>

class QWidget;

// After a lost reply (RpcReply::unknown()) the data-entry controls read back through their
// host session and tell what stands in the suite's one set of words (common/session/LostReply).
namespace modShared {

using zv::FindRecord;
using zv::FoundIf;
using zv::LostReplyDeleted;
using zv::LostReplyNotDeleted;
using zv::LostReplyNotStored;
using zv::LostReplyStored;
using zv::LostReplyTitle;
using zv::ReadBack;

// The host session holds no connection: the user chose not to reconnect, or it could not be
// had back. Nothing can be sent until the next sign-on.
bool SessionGone();
// The host's words for its way back as a bracket (" (Session > Sign On Again...)"); none when it
// names none.
QString HostSignOnWay();
// What a call says while the session is gone: nothing was read or sent, and how to sign on.
// Request names the call the connection went with before it was sent ("TAVVPED SET").
QString NotConnectedText(const QString &Request = QString());
// Shows it under "Not Connected", with the program's sign-on offered, once for the calls of
// one command: the further calls the same command makes before the event loop turns again
// show nothing. True when the user signed on again from it (the call itself was not sent).
bool TellNotConnected(const QString &Request = QString());
// A call whose reply did not come and took the connection with it, where the caller reads
// nothing back (a load): said once for the command as TellNotConnected, under the same caption.
QString UnansweredWhileGoneText();
bool TellUnansweredWhileGone();

// The suite's texts (common/session/LostReply), save that a read-back that could not run
// because the session is gone says that it cannot be told now, and that the list after the
// next sign-on (the host's way to it named) will show it.
QString LostReplyUnclear(const QString &What, const QString &Shown = QStringLiteral("The list"),
                         const QString &Verb = QStringLiteral("add"));
QString LostReplyDeleteUnclear(const QString &What, const QString &Shown = QStringLiteral("The list"));
QString LostStoreText(ReadBack Found, const QString &What, const QString &Shown = QStringLiteral("The list"),
                      const QString &Verb = QStringLiteral("add"));
QString LostDeleteText(ReadBack Found, const QString &What, const QString &Shown = QStringLiteral("The list"));
void TellLostStore(ReadBack Found, const QString &What, QWidget *Parent = nullptr);
void TellLostDelete(ReadBack Found, const QString &What, QWidget *Parent = nullptr);

// Reads the records of Rpc (one per CR LF line) again, showing no box when that fails, and
// looks for the first one Matches takes; *Record receives it.
ReadBack ReadBackRecords(const QString &Rpc, const zv::com::Variant &Argument,
                         const std::function<bool(const QString &Record)> &Matches, QString *Record = nullptr);

} // namespace modShared
