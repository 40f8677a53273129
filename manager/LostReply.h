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
// or, while the connection is gone (connected false), to the page as the next sign-on shows it.
// What names the entry: "the registration of zvDate.zvDates", "the template %CLINIC".
QString PageLostStoreText(ReadBack found, const QString &what, bool connected);
// Found means still on file.
QString PageLostDeleteText(ReadBack found, const QString &what, bool connected);
// What a store whose read-back could not tell says when the page keeps the user's entries
// (nothing is read again for the user to check): that it cannot be told, or, while the
// connection is gone, PageLostStoreText's words. The command adds the steps it did not send.
QString PageUnsettledText(const QString &what, bool connected);
// What a read-back that could not tell says while the connection is gone: Done is "stored" or
// "deleted", Verb what the user should not do again unchecked ("save", "delete").
QString PageUnclearWhileGone(const QString &what, const QString &done, const QString &verb);
// The box of a read-back: information when the step took, a warning otherwise.
void TellPageLostStore(ReadBack found, const QString &what, bool connected, QWidget *parent = nullptr);
void TellPageLostDelete(ReadBack found, const QString &what, bool connected, QWidget *parent = nullptr);

} // namespace zvManager
