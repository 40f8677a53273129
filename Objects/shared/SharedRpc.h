#pragma once

#include "platform/Error.h"
#include "platform/com/Variant.h"

#include <QString>

// Remote procedure calls through the library's host session, error replies, and the message
// boxes of the shared data-entry services.
namespace modShared {

// A reply, or a failed call: a failed call has no reply, which is not the same as "". A failed
// call either did nothing (refused: the host's or the server's error, or never sent) or may
// have been done (unknown: the request reached the server and its reply was lost).
struct RpcReply
{
    QString text;
    bool failed = false;
    QString error; // the failure's description
    zv::CallOutcome outcome = zv::CallOutcome::Done;

    bool ok() const { return !failed; }
    // The server may have run it: read back what it would have changed before saying or
    // sending anything more.
    bool unknown() const { return outcome == zv::CallOutcome::Unknown; }
};

// Show the "System Error" box on failure and give "" as the reply text, as every caller
// expects; the failure is in the result, in *failed, and in LastRPCFailed.
RpcReply RunRPCReply(const QString &Name, const zv::com::Variant &Argument);
RpcReply RunRPCTextReply(const QString &Name, const zv::com::Variant &Argument);
QString RunRPC(const QString &Name, const zv::com::Variant &Argument, bool *failed = nullptr);
QString RunRPCText(const QString &Name, const zv::com::Variant &Argument, bool *failed = nullptr);
// A step that stores or deletes: a failure that did nothing shows the "System Error" box as
// RunRPCReply does; a lost reply (unknown()) shows none, for the command reads back what the
// step would have changed and tells the user what stands (LostReply.h).
RpcReply RunStepRPC(const QString &Name, const zv::com::Variant &Argument);
RpcReply RunStepRPCText(const QString &Name, const zv::com::Variant &Argument);
// As RunStepRPC, for a form that stays open when the connection goes: a call the connection
// went with before it was sent (No or Escape in the reconnecting window) shows the gone-session
// box with the sign-on offered ("Not connected to the server."), not the "System Error" box.
RpcReply RunSaveStepRPC(const QString &Name, const zv::com::Variant &Argument);
// A store of a setting no command's word names (a user's preference, a registry flag), safe to
// send again: boxes as RunStepRPC, but the status line keeps the last command's word.
RpcReply RunSettingRPC(const QString &Name, const zv::com::Variant &Argument);
// A read whose failure the caller reports itself (a read-back after a lost reply): no box, and
// while the session is gone (SessionGone) not even tried.
RpcReply RunQuietRPCText(const QString &Name, const zv::com::Variant &Argument);

// The code of an error reply ("-code^message"), 0 for any other reply.
int RPCErrorCode(const QString &Reply);
// Shows an error reply's message under Title ("Error" when empty); true for an error reply.
// With Command ("The vaccination"), a store's or a delete's reply that carries no message
// still says it was refused; without, such a reply shows nothing (a lookup's empty answer).
bool CheckRPCError(const QString &Reply, const QString &Title, const QString &Command = QString());
// The text CheckRPCError shows for an error reply ("" for any other reply).
QString RPCErrorText(const QString &Reply, const QString &Command = QString());

// The "System Error" report of an unexpected error; inside a catch block the description is
// that of the exception being handled.
void ReportError(const QString &Module, const QString &Procedure);
void ReportError(const QString &Module, const QString &Procedure, const QString &Description);
// The description of the exception being handled ("" outside a catch block).
QString CurrentErrorText();

// An empty Title becomes "Error", "Information" or "Warning" for Buttons 16, 64, 48 (the
// caller's variable receives it); an empty Prompt shows nothing.
void ShowBox(const QString &Prompt, QString &Title, int Buttons);
void ShowBox(const QString &Prompt, const QString &Title, int Buttons);
void ErrorBox(const QString &Prompt, const QString &Title);
void WarningBox(const QString &Prompt, const QString &Title);
void InfoBox(const QString &Prompt, const QString &Title);
// Yes/No, No the default; true on Yes.
bool ConfirmBox(const QString &Prompt, const QString &Title);
// The host's status-bar text; nothing without a session.
void SetStatus(const QString &Text);
// A command's closing word ("Added to today's visit: ..."): the loads of any control that run
// afterwards for the same patient and visit put it back when they end, so it stays to be
// read; the next store or delete (RunStepRPC), or another patient or visit, drops it, as what
// it names may have changed.
void SetCommandStatus(const QString &Text);
// Ends a load that showed Shown: unless another text replaced it, the line shows the command
// word of the patient and visit on show again, or empties.
void EndLoadStatus(const QString &Shown);

} // namespace modShared
