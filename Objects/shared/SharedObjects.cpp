/*
 * Connects a control library to the host's session, patient, user, site, encounter and print
 * objects, and works out whether the user may edit. InitObjects and ReleaseObjects are counted:
 * the first call in fetches the shared references and the last one out drops them, with any owed
 * steps. CheckSecurity asks the server and leaves its findings in shared state, where an empty
 * SecurityMessage stands for permission. CanEdit and VersionText only read that message, so they
 * reflect the latest check. HandleEditKeys stands apart and runs the usual editing commands on a
 * text box.
 */
#include "Objects/shared/SharedObjects.h"

#include "Objects/shared/OwedSteps.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/control/KeptContext.h"
#include "common/host/HostClassIds.h"
#include "common/host/ILYS_Server.h"
#include "common/mstrings/Delimiters.h"
#include "platform/Error.h"
#include "platform/com/ClassRegistry.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace modShared {
namespace {

const QString suffix = QStringLiteral(", thus you cannot make modifications.");

template <class Reference>
void dropQuietly(Reference &reference)
{
    // A reference that throws while being let go must not keep the ones after it from being
    // dropped.
    try {
        reference.reset();
    } catch (...) {
    }
}

template <class T>
std::shared_ptr<T> service(const QString &progId)
{
    // Goes through HostSession without a test, so the session must be set first, as InitObjects
    // does.
    return zv::com::requireInterface<T>(HostSession->GetService(progId));
}

[[noreturn]] void notSet()
{
    throw zv::Error(QStringLiteral("Object variable or With block variable not set"));
}

bool flag(const QString &text)
{
    return text == QLatin1String("1");
}

// Clears every right along with the results of an earlier check, and leaves a message that is
// never empty, which makes CanEdit say no.
void refuse(const QString &reason)
{
    HasProviderKey = false;
    HasCACKey = false;
    IsViewOnly = false;
    HasEditKey = false;
    IsParamDisabled = false;
    UserClassName.clear();
    SecurityChecked = false;
    SecurityMessage = reason + suffix;
}

} // namespace

void InitObjects(bool LoadDummy)
{
    Q_UNUSED(LoadDummy);
    // Counted before anything can fail, so each call needs its own ReleaseObjects, even after an
    // error. Later calls find a count above 1 and return without fetching again.
    ++ObjectRefCount;
    if (ObjectRefCount != 1)
        return;
    try {
        {
            // The server object is needed only to obtain the session; the inner block lets go of
            // it right after.
            auto server = zv::com::ClassRegistry::instance().create<zv::ILYS_Server>(zv::hostids::serverClass());
            HostSession = server ? server->GetSession() : nullptr;
        }
        if (!HostSession)
            throw zv::Error(QStringLiteral("Unable to access session object."));
        HostJEX = zv::com::queryInterface<zv::IJEX>(HostSession->GetHostObject(zv::hostids::jexProgId()));
        // A missing HostJEX means the library runs outside the host, and only then does it open
        // the connection itself. This comes before the services are requested.
        if (!HostJEX && HostSession->ConnectionState() == 0)
            HostSession->ConnectSession(QString());
        HostPatient = service<zv::ILYS_Patient>(zv::hostids::patientProgId());
        HostUser = service<zv::ILYS_User>(zv::hostids::userProgId());
        HostSite = service<zv::ILYS_Site>(zv::hostids::siteProgId());
        HostEncounter = service<zv::ILYS_Encounter>(zv::hostids::encounterProgId());
        HostPrint = service<zv::IzvPrintX>(zv::hostids::printProgId());
        if (HostJEX)
            return;
        // Outside the host the component picks its own patient and encounter.
        if (!HostPatient || !HostEncounter)
            notSet();
        // The patient is settled before the encounter. A DFN or location of 0 means that none is
        // chosen yet, so values already set are not asked for again.
        if (HostPatient->DFN() == 0)
            HostPatient->SelectPatient();
        if (HostEncounter->LocationIEN() == 0)
            PrepareEncounter(1);
    } catch (...) {
        ReportError(QStringLiteral("modShared"), QStringLiteral("InitObjects"));
    }
}

void ReleaseObjects()
{
    // Never goes below zero: from -1 the next InitObjects would count to 0, miss its test for 1
    // and fetch nothing.
    if (ObjectRefCount > 0)
        --ObjectRefCount;
    if (ObjectRefCount > 0)
        return;
    // What this library's commands owed goes with its last control.
    modTKC::ForgetOwed();
    dropQuietly(HostSession);
    dropQuietly(HostPatient);
    dropQuietly(HostUser);
    dropQuietly(HostSite);
    dropQuietly(HostEncounter);
    dropQuietly(HostPrint);
    dropQuietly(HostJEX);
}

void CheckSecurity(const QString &Parameter, const QString &Key)
{
    // The reply's flags come back in the order of these names. Key "K" and Parameter "P" send
    // "PROVIDER|TAVZ CAC|TAVZ VIEW ONLY|K^P".
    const QString argument = QStringLiteral("PROVIDER|TAVZ CAC|TAVZ VIEW ONLY|") + Key + QLatin1Char('^') + Parameter;
    const RpcReply reply = RunRPCReply(QStringLiteral("TAVUTL CHKSEC"), argument);
    // Without an answer the user's rights are unknown, and unknown rights never allow editing.
    if (reply.failed) {
        refuse(QStringLiteral("Your editing permission could not be checked (") + reply.error + QLatin1Char(')'));
        return;
    }
    // The call went through but the server answered with an error; its second "^" piece is shown
    // as the reason.
    if (RPCErrorCode(reply.text) != 0) {
        refuse(QStringLiteral("Your editing permission could not be checked (")
               + GetPiece(reply.text, QStringLiteral("^"), 2) + QLatin1Char(')'));
        return;
    }

    using zv::caret;
    const QString bar = QStringLiteral("|");
    // For the reply "1|0|0|1^0~" the first piece "1|0|0|1" reads as provider key held, CAC key not
    // held, not view only and edit key held. The second piece, "0~", reads as parameter not set
    // and no user class, so editing is allowed.
    const QString keys = GetPiece(reply.text, caret, 1);
    const QString param = GetPiece(reply.text, caret, 2);
    SecurityChecked = true;
    HasProviderKey = flag(GetPiece(keys, bar, 1));
    HasCACKey = flag(GetPiece(keys, bar, 2));
    IsViewOnly = flag(GetPiece(keys, bar, 3));
    HasEditKey = Key.isEmpty() || flag(GetPiece(keys, bar, 4));
    IsParamDisabled = flag(GetPiece(param, QStringLiteral("~"), 1));
    UserClassName = GetPiece(param, QStringLiteral("~"), 2);

    QString message;
    // The order decides: the view-only key outweighs any other key held. After that, a user with a
    // suitable key can still be stopped by the parameter, given directly or through a user class.
    if (IsViewOnly) {
        message = QStringLiteral("You have the 'TAVZ VIEW ONLY' security key");
    } else if (HasProviderKey || HasEditKey) {
        if (IsParamDisabled) {
            message = QStringLiteral("You have been assigned the '") + Parameter + QStringLiteral("' parameter");
        } else if (!UserClassName.isEmpty()) {
            message = QStringLiteral("You are a member of the user class '") + UserClassName
                + QStringLiteral("' which has been assigned the '") + Parameter + QStringLiteral("' parameter");
        } else {
            // The one way through this function that grants editing; it must also wipe the refusal
            // an earlier check may have left.
            SecurityMessage.clear();
            return;
        }
    } else if (!Key.isEmpty()) {
        message = QStringLiteral("You do not have either the 'PROVIDER' or the '") + Key
            + QStringLiteral("' security keys");
    } else {
        message = QStringLiteral("You do not have the 'PROVIDER' key");
    }
    SecurityMessage = message + suffix;
}

bool CanEdit(bool Quiet)
{
    if (SecurityMessage.isEmpty())
        return true;
    if (!Quiet)
        ErrorBox(SecurityMessage, QStringLiteral("Insufficient Permissions"));
    return false;
}

QString VersionText()
{
    QString text = QStringLiteral("%1.%2.0.%3  %4")
                       .arg(LibraryVersion.major)
                       .arg(LibraryVersion.minor)
                       .arg(LibraryVersion.revision)
                       .arg(LibraryVersion.title);
    if (!SecurityMessage.isEmpty())
        text += QStringLiteral("\r\n\r\n") + SecurityMessage;
    return text;
}

void HandleEditKeys(int &KeyCode, int Shift, QWidget *Window)
{
    if (Shift != 2 || !Window)
        return;
    // None of these three classes derives from another, so at most one cast succeeds.
    auto *line = qobject_cast<QLineEdit *>(Window);
    auto *rich = qobject_cast<QTextEdit *>(Window);
    auto *plain = qobject_cast<QPlainTextEdit *>(Window);
    if (!line && !rich && !plain)
        return;
    // The three widgets share no base class that declares these editing methods, so a generic
    // lambda is compiled for each type.
    auto apply = [&](auto member) {
        if (line)
            member(line);
        else if (rich)
            member(rich);
        else
            member(plain);
    };
    switch (KeyCode) {
    // The cases are the codes of the capital letters A, C, V, X, Y and Z.
    case 65:
        apply([](auto *w) { w->selectAll(); });
        break;
    case 67:
        apply([](auto *w) { w->copy(); });
        break;
    case 86:
        apply([](auto *w) { w->paste(); });
        break;
    case 88:
        apply([](auto *w) { w->cut(); });
        break;
    case 89:
        apply([](auto *w) { w->redo(); });
        break;
    case 90:
        apply([](auto *w) { w->undo(); });
        break;
    default:
        return;
    }
    // Reached only when a command was run; other keys have returned above with their code intact,
    // so the caller can tell the two apart.
    KeyCode = 0;
}

} // namespace modShared
