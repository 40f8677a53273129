/*
 * Holds the user context as a current and a pending record, and checks electronic signatures.
 * SetContextData, LoadDefault and ClearContext prepare a pending change, and EndChange then adopts
 * or drops it; the properties read the current record throughout. Signature codes are enciphered
 * and sent to the server, and the refusals are counted in m_refusedCodes, which the prompt and
 * ESigValidate share.
 */
#include "components/LYSUser/TUser.h"

#include "common/cipher/zvHash.h"
#include "common/host/ILYS_UserEvents.h"
#include "common/session/zvInit.h"
#include "common/utility/Utility.h"
#include "components/LYSUser/TfrmESig.h"
#include "platform/settings/RegistryStore.h"
#include "platform/ui/Prompts.h"

#include <climits>

namespace LYSUser {

namespace {

// Stands for the signed-on user in LoadUser.
constexpr int SignedOnUser = INT_MIN;

const QString kUserInfo = QStringLiteral("JOVOUSCX USERINFO");

QString userInfo(int Handle)
{
    try {
        return zv::CallRPCStr(kUserInfo, {Handle});
    } catch (...) {
        // A failed look-up counts as an empty reply: no user.
        return {};
    }
}

} // namespace

TUser::TUser()
    : m_maxTries(MaxESigTries())
{
    m_current.Clear();
    m_pending.Clear();
}

TUser::~TUser() = default;

int TUser::MaxESigTries()
{
    const zv::settings::RegistryStore store(zv::settings::RegistryRoot::LocalMachine,
                                            QStringLiteral("Software\\Halvorn\\LYS_User"));
    const int tries = store.readInteger(QString(), QStringLiteral("ESigMaxTries"), 3);
    // A limit of 0 or less would make isESigLocked() true before the first try, so such a setting
    // counts as unset.
    return tries > 0 ? tries : 3;
}

QString TUser::GetContextData(bool Pending)
{
    if (!Pending)
        return m_current.ContextText();
    // A pending change to no user still gives text, a handle line with 0; the empty string means
    // that no change is pending.
    return m_changePending ? m_pending.ContextText() : QString();
}

bool TUser::SetContextData(const QString &Data)
{
    const int handle = HandleFromContextText(Data);
    // Only the user signed on to this session, or no user, may be proposed: another number
    // would make someone else the user without a sign-on.
    if (handle > 0 && handle != SignedOnHandle()) {
        // Dropping any earlier proposal too means that a later EndChange(true) leaves the current
        // record as it was.
        m_pending.Clear();
        m_changePending = false;
        return false;
    }
    return LoadUser(handle);
}

void TUser::EndChange(bool Accept)
{
    if (m_changePending && Accept)
        m_current = m_pending;
    m_changePending = false;
    m_pending.Clear();
}

QUuid TUser::EventsIID()
{
    return zv::ILYS_UserEvents::iid();
}

void TUser::LoadDefault()
{
    if (m_current.Handle != 0)
        return;
    try {
        LoadUser(SignedOnUser);
    } catch (...) {
        ClearContext();
    }
}

// Unlike LoadUser(0), this marks a change as pending even when there is no current user.
void TUser::ClearContext()
{
    m_pending.Clear();
    m_changePending = true;
}

// Prepares the pending record and answers True only when it names a user. False does not mean that
// nothing is pending: a change to no user also answers False, so callers need ChangePending() to
// tell.
bool TUser::LoadUser(int Handle)
{
    m_pending.Clear();
    if (Handle <= 0 && Handle != SignedOnUser) {
        // A change to no user stays pending unless there is no user already.
        m_changePending = m_current.Handle != 0;
        return false;
    }
    m_changePending = Handle != m_current.Handle;
    if (!m_changePending)
        return false;
    // The server is sent 0 for the signed-on user. If its reply starts with 42, the pending handle
    // becomes 42 and m_signedOn keeps it, which spares SignedOnHandle a look-up.
    m_pending = TContextData::FromUserInfo(userInfo(Handle == SignedOnUser ? 0 : Handle));
    if (Handle == SignedOnUser && m_pending.Handle > 0)
        m_signedOn = m_pending.Handle;
    return m_pending.Handle > 0;
}

int TUser::SignedOnHandle()
{
    if (!m_signedOn) {
        const int handle = TContextData::FromUserInfo(userInfo(0)).Handle;
        // A failed look-up is not remembered, so the next call asks again; until one succeeds,
        // SetContextData refuses every positive handle.
        if (handle <= 0)
            return 0;
        m_signedOn = handle;
    }
    return *m_signedOn;
}

QString TUser::ValidateESig(const QString &Code)
{
    const QString enciphered = zv::Encrypt(Code);
    if (zv::CallRPCBool(QStringLiteral("JOVOUSCX VALIDSIG"), {enciphered})) {
        // Only refusals in a row count: with a limit of 3, two refusals and then an accepted code
        // leave three tries again. If the RPC throws, the count stays as it is.
        m_refusedCodes = 0;
        return enciphered;
    }
    ++m_refusedCodes;
    return {};
}

QString TUser::ESig()
{
    if (!isESigLocked()) {
        // Both callbacks work on this object, so each try in the form counts towards the same
        // limit as ESigValidate.
        TfrmESig form([this](const QString &code) { return ValidateESig(code); },
                      [this] { return !isESigLocked(); });
        if (zv::ui::runModal(form) == QDialog::Accepted)
            return form.Result();
        // The form closes as rejected both on Cancel and when the tries run out; the lock tells
        // the two apart, and a plain Cancel needs no message.
        if (!isESigLocked())
            return {};
    }
    // Said each time: otherwise the prompt would seem to vanish, and then never to open again.
    zv::ShowError(QStringLiteral("Too many wrong electronic signature codes were entered. The signature prompt "
                                 "stays closed for the rest of this session: sign on again to sign."));
    return {};
}

QString TUser::ESigValidate(const QString &ESig)
{
    // An empty argument asks the user through the prompt. The parameter hides the method of the
    // same name, hence the explicit this.
    if (ESig.isEmpty())
        return this->ESig();
    // Once locked, even a correct code is answered with empty and the server is not asked.
    if (isESigLocked())
        return {};
    return ValidateESig(ESig);
}

QString TUser::HasKeys(const QString &KeyNames)
{
    return zv::CallRPCStr(QStringLiteral("JOVOUSCX HASKEYS"), {KeyNames});
}

bool TUser::HasKey(const QString &KeyName)
{
    return zv::CallRPCBool(QStringLiteral("JOVOUSCX HASKEYS"), {KeyName});
}

} // namespace LYSUser
