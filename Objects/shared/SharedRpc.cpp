#include "Objects/shared/SharedRpc.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "common/mstrings/Delimiters.h"
#include "platform/Error.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Prompts.h"

#include <cmath>
#include <exception>

namespace modShared {
namespace {

using zv::crlf;

void setDefaultCursor()
{
    while (zv::ui::isBusy())
        zv::ui::showBusy(false);
}

using SessionCall = QString (zv::ILYS_Session::*)(const QString &, const zv::com::Variant &);

// When a failure shows the "System Error" box. GoneBox: as UnlessLost, save that a call the
// connection went with before it was sent shows the gone-session box instead.
enum class Box { Always, UnlessLost, GoneBox, Never };

// While the session is gone nothing is sent: the host would refuse the call unsent anyway.
RpcReply notConnected(Box box)
{
    RpcReply reply;
    reply.failed = true;
    reply.outcome = zv::CallOutcome::Refused;
    reply.error = QStringLiteral("Not connected to the server.");
    LastRPCFailed = true;
    LastRPCError = reply.error;
    // Signed on again from the box or not, this call was not sent: the command stops and the
    // user does it again, the form kept (the sign-on was a door: the patient may have changed).
    if (box != Box::Never)
        TellNotConnected();
    return reply;
}

RpcReply run(SessionCall call, const QString &name, const zv::com::Variant &argument, Box box = Box::Always)
{
    if (SessionGone())
        return notConnected(box);
    RpcReply reply;
    zv::ui::showBusy(true);
    try {
        if (!HostSession)
            throw zv::Error(QStringLiteral("Unable to access session object."));
        reply.text = ((*HostSession).*call)(name, argument);
        setDefaultCursor();
    } catch (...) {
        setDefaultCursor();
        reply.text.clear();
        reply.failed = true;
        reply.error = CurrentErrorText();
        reply.outcome = zv::CurrentCallOutcome();
        const bool stepBox = box == Box::UnlessLost || box == Box::GoneBox;
        if (SessionGone() && box != Box::UnlessLost) {
            // The connection went with this call (No or Escape in the reconnecting window):
            // the gone-session box, with the sign-on, not a raw transport error.
            if (!reply.unknown()) {
                reply.error = QStringLiteral("Not connected to the server.");
                if (box != Box::Never)
                    TellNotConnected(name);
            } else if (box == Box::Always) {
                TellUnansweredWhileGone();
            }
        } else if (box == Box::Always || (stepBox && !reply.unknown()))
            ErrorBox(QStringLiteral("Error in remote procedure call: ") + name + crlf + reply.error,
                     QStringLiteral("System Error"));
    }
    LastRPCFailed = reply.failed;
    LastRPCError = reply.error;
    return reply;
}

// The platform's reading of a number: leading blanks skipped, read while it can belong to one.
double leadingNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    bool point = false;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128)
            ++i;
        else if (c == QLatin1Char('.') && !point) {
            point = true;
            ++i;
        } else
            break;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0;
}

// The host's status bar is one line for every control, and each control library keeps its own
// copy of these services: what the line shows and the last command's word (with the patient and
// visit it spoke of) are kept in the host session's named values, so one control's load that
// ends gives back another's word instead of emptying the line over it.
const QString &shownKey()
{
    static const QString key = QStringLiteral("zvStatusLine.Shown");
    return key;
}
const QString &wordKey()
{
    static const QString key = QStringLiteral("zvStatusLine.Word");
    return key;
}
const QString &wordContextKey()
{
    static const QString key = QStringLiteral("zvStatusLine.WordContext");
    return key;
}

// The status line is a courtesy: a host that cannot keep or show it must not break a command.
QString statusValue(const QString &Key)
{
    try {
        const zv::com::Variant value = HostSession->GetProperty(Key);
        return value.isNull() || value.isEmpty() ? QString() : value.toString();
    } catch (const std::exception &) {
        return {};
    }
}

void setStatusValue(const QString &Key, const QString &Text)
{
    try {
        HostSession->SetProperty(Key, Text);
    } catch (const std::exception &) {
    }
}

QString contextOnShow()
{
    try {
        return QString::number(HostPatient ? HostPatient->DFN() : 0) + u'^'
            + QString::number(HostEncounter ? HostEncounter->VisitIEN() : 0);
    } catch (...) {
        return {};
    }
}

// A store or delete about to go changes what the last command's word may name: the word goes,
// and the line with it when it shows it.
void dropCommandStatus()
{
    if (!HostSession)
        return;
    const QString word = statusValue(wordKey());
    if (word.isEmpty())
        return;
    setStatusValue(wordKey(), QString());
    if (statusValue(shownKey()) == word)
        SetStatus(QString());
}

} // namespace

RpcReply RunRPCReply(const QString &Name, const zv::com::Variant &Argument)
{
    return run(&zv::ILYS_Session::RPCStr, Name, Argument);
}

RpcReply RunRPCTextReply(const QString &Name, const zv::com::Variant &Argument)
{
    return run(&zv::ILYS_Session::RPCText, Name, Argument);
}

QString RunRPC(const QString &Name, const zv::com::Variant &Argument, bool *failed)
{
    RpcReply reply = RunRPCReply(Name, Argument);
    if (failed)
        *failed = reply.failed;
    return reply.text;
}

QString RunRPCText(const QString &Name, const zv::com::Variant &Argument, bool *failed)
{
    RpcReply reply = RunRPCTextReply(Name, Argument);
    if (failed)
        *failed = reply.failed;
    return reply.text;
}

RpcReply RunStepRPC(const QString &Name, const zv::com::Variant &Argument)
{
    dropCommandStatus();
    return run(&zv::ILYS_Session::RPCStr, Name, Argument, Box::UnlessLost);
}

RpcReply RunStepRPCText(const QString &Name, const zv::com::Variant &Argument)
{
    dropCommandStatus();
    return run(&zv::ILYS_Session::RPCText, Name, Argument, Box::UnlessLost);
}

RpcReply RunSaveStepRPC(const QString &Name, const zv::com::Variant &Argument)
{
    dropCommandStatus();
    return run(&zv::ILYS_Session::RPCStr, Name, Argument, Box::GoneBox);
}

RpcReply RunSettingRPC(const QString &Name, const zv::com::Variant &Argument)
{
    return run(&zv::ILYS_Session::RPCStr, Name, Argument, Box::UnlessLost);
}

RpcReply RunQuietRPCText(const QString &Name, const zv::com::Variant &Argument)
{
    return run(&zv::ILYS_Session::RPCText, Name, Argument, Box::Never);
}

int RPCErrorCode(const QString &Reply)
{
    const double value = std::round(leadingNumber(GetPiece(Reply, QStringLiteral("^"), 1)));
    if (value < 0 && value >= -2147483647.0)
        return int(-value);
    return 0;
}

QString RPCErrorText(const QString &Reply, const QString &Command)
{
    const int code = RPCErrorCode(Reply);
    if (code == 0)
        return {};
    const QString message = GetPiece(Reply, QStringLiteral("^"), 2);
    if (!message.trimmed().isEmpty() || Command.isEmpty())
        return message;
    // A command's error reply without its message still says that it was refused.
    return Command + QStringLiteral(" was refused by the server (error ") + QString::number(code)
        + QStringLiteral("), which gave no reason. Nothing was changed.");
}

bool CheckRPCError(const QString &Reply, const QString &Title, const QString &Command)
{
    if (RPCErrorCode(Reply) == 0)
        return false;
    ErrorBox(RPCErrorText(Reply, Command), Title);
    SetStatus(QString());
    return true;
}

QString CurrentErrorText()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return {};
    try {
        std::rethrow_exception(current);
    } catch (const zv::Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void ReportError(const QString &Module, const QString &Procedure)
{
    ReportError(Module, Procedure, CurrentErrorText());
}

void ReportError(const QString &Module, const QString &Procedure, const QString &Description)
{
    setDefaultCursor();
    SetStatus(QString());
    ErrorBox(QStringLiteral("Error in module ") + Module + QStringLiteral(" at ") + Procedure + crlf + crlf
                 + Description,
             QStringLiteral("System Error"));
}

void ShowBox(const QString &Prompt, QString &Title, int Buttons)
{
    if (Title.isEmpty()) {
        if (Buttons == 16)
            Title = QStringLiteral("Error");
        else if (Buttons == 64)
            Title = QStringLiteral("Information");
        else if (Buttons == 48)
            Title = QStringLiteral("Warning");
    }
    if (Prompt.isEmpty())
        return;
    zv::ui::messageBox(Prompt, Title, unsigned(Buttons));
}

void ShowBox(const QString &Prompt, const QString &Title, int Buttons)
{
    QString title = Title;
    ShowBox(Prompt, title, Buttons);
}

void ErrorBox(const QString &Prompt, const QString &Title)
{
    ShowBox(Prompt, Title, zv::ui::MB_ICONERROR);
}

void WarningBox(const QString &Prompt, const QString &Title)
{
    ShowBox(Prompt, Title, zv::ui::MB_ICONWARNING);
}

void InfoBox(const QString &Prompt, const QString &Title)
{
    ShowBox(Prompt, Title, zv::ui::MB_ICONINFORMATION);
}

bool ConfirmBox(const QString &Prompt, const QString &Title)
{
    const QString title = Title.isEmpty() ? QStringLiteral("Confirm") : Title;
    return zv::ui::messageBox(Prompt, title, zv::ui::MB_YESNO | zv::ui::MB_ICONQUESTION | zv::ui::MB_DEFBUTTON2)
        == zv::ui::IDYES;
}

void SetStatus(const QString &Text)
{
    if (!HostSession)
        return;
    setStatusValue(shownKey(), Text);
    try {
        HostSession->FireEvent(QStringLiteral("STATUS"), Text);
    } catch (const std::exception &) {
    }
}

void SetCommandStatus(const QString &Text)
{
    if (!HostSession)
        return;
    setStatusValue(wordKey(), Text);
    setStatusValue(wordContextKey(), contextOnShow());
    SetStatus(Text);
}

void EndLoadStatus(const QString &Shown)
{
    if (!HostSession || statusValue(shownKey()) != Shown)
        return;
    const QString word = statusValue(wordKey());
    if (word.isEmpty() || statusValue(wordContextKey()) != contextOnShow()) {
        setStatusValue(wordKey(), QString());
        SetStatus(QString());
        return;
    }
    SetStatus(word);
}

} // namespace modShared
