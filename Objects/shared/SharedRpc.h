#pragma once

#include "platform/com/Variant.h"

#include <QString>

// Remote procedure calls through the library's host session, error replies, and the message
// boxes of the shared data-entry services.
namespace modShared {

// A reply, or a failed call: a failed call has no reply, which is not the same as "".
struct RpcReply
{
    QString text;
    bool failed = false;
    QString error; // the failure's description

    bool ok() const { return !failed; }
};

// Show the "System Error" box on failure and give "" as the reply text, as every caller
// expects; the failure is in the result, in *failed, and in LastRPCFailed.
RpcReply RunRPCReply(const QString &Name, const zv::com::Variant &Argument);
RpcReply RunRPCTextReply(const QString &Name, const zv::com::Variant &Argument);
QString RunRPC(const QString &Name, const zv::com::Variant &Argument, bool *failed = nullptr);
QString RunRPCText(const QString &Name, const zv::com::Variant &Argument, bool *failed = nullptr);

// The code of an error reply ("-code^message"), 0 for any other reply.
int RPCErrorCode(const QString &Reply);
// Shows an error reply's message under Title ("Error" when empty); true for an error reply.
bool CheckRPCError(const QString &Reply, const QString &Title);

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
// A command's closing word ("Added to today's visit: ..."): this library's loads that run
// afterwards for the same patient and visit put it back when they end.
void SetCommandStatus(const QString &Text);
// Ends a load that showed Shown: unless another text replaced it, the line shows the command
// word of the patient and visit on show again, or empties.
void EndLoadStatus(const QString &Shown);

} // namespace modShared
