#pragma once

#include "common/session/LostReply.h"

#include <QString>

#include <functional>

class QWidget;

// A store, delete or send of the management utility whose reply was lost after the broker
// reconnected (zv::CallOutcome::Unknown): the server may have done it. The command reads back
// what the step would have changed, decides from that, and tells the user what stands in the
// suite's words (common/session/LostReply); it never sends the step again by itself.
namespace zvManager {

class TdmodShared;

using zv::FoundIf;
using zv::LostReplyTitle;
using zv::LostSendText;
using zv::ReadBack;
using zv::TellLost;

// True inside a catch block whose failure may have been done on the server.
bool ReplyLost();
// Runs a read-back; any failure of it makes the answer Unreadable.
ReadBack ReadBackQuietly(const std::function<ReadBack()> &read);

// The words of a page's read-back: what cannot be told sends the user to the page, read again,
// or, while the connection is gone, to the page as the next sign-on shows it (which the
// server's refusal of sign-ons puts off until logins are allowed again).
// What names the entry: "the registration of zvDate.zvDates", "the template %CLINIC".
QString PageLostStoreText(ReadBack found, const QString &what, TdmodShared &shared);
// Found means still on file.
QString PageLostDeleteText(ReadBack found, const QString &what, TdmodShared &shared);
// What a store whose read-back could not tell says when the page keeps the user's entries
// (nothing is read again for the user to check): that it cannot be told, or, while the
// connection is gone, PageLostStoreText's words. The command adds the steps it did not send.
QString PageUnsettledText(const QString &what, TdmodShared &shared);
// The box of a read-back: information when the step took, a warning otherwise. While the
// connection is gone it offers the sign-on there and then; signed on from it, readAgain (when
// given) reads the step back once more and that answer is told. Returns the answer told last,
// which decides what the command does next.
ReadBack TellPageLostStore(ReadBack found, const QString &what, TdmodShared &shared, QWidget *parent = nullptr,
                           const std::function<ReadBack()> &readAgain = {});
ReadBack TellPageLostDelete(ReadBack found, const QString &what, TdmodShared &shared, QWidget *parent = nullptr,
                            const std::function<ReadBack()> &readAgain = {});
// A page's box of a lost reply: while the connection is gone (gone true) it offers the sign-on
// there and then, unless the server refuses sign-ons; true when the user signed on from it,
// and the command then reads back at once what it could not.
bool TellPage(const QString &text, bool took, bool gone, TdmodShared &shared, QWidget *parent = nullptr);

} // namespace zvManager
