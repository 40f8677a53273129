#pragma once

#include "common/host/ILYS_Context.h"
#include "common/host/ILYS_User.h"
#include "components/LYSUser/TContextData.h"
#include "components/zvActiveForms/LiveObjects.h"

#include <optional>

namespace LYSUser {

// The user context object: the signed-on user's attributes from the server, the "User" item
// of the host's context protocol (a current and a pending record), security keys, and the
// electronic signature check.
class TUser : public zv::ILYS_User, public zv::ILYS_Context
{
public:
    TUser();
    ~TUser() override;

    // ILYS_User: every property reads the current record.
    QString Name() override { return m_current.Name; }
    int UserClass() override { return m_current.UserClass; }
    bool CanSignOrders() override { return m_current.CanSignOrders; }
    bool IsProvider() override { return m_current.IsProvider; }
    int OrderRole() override { return m_current.OrderRole; }
    bool NoOrdering() override { return m_current.NoOrdering; }
    int TimeOut() override { return m_current.TimeOut; }
    int Handle() override { return m_current.Handle; }
    int Service() override { return m_current.Service; }
    QString ServiceName() override { return m_current.ServiceName; }
    QString ESig() override;
    QString ESigValidate(const QString &ESig) override;
    QString HasKeys(const QString &KeyNames) override;
    bool HasKey(const QString &KeyName) override;
    int CountDown() override { return m_current.CountDown; }
    int TimeOut2() override { return m_current.TimeOut2; }

    // ILYS_Context
    QString ContextName() override { return QStringLiteral("User"); }
    QString GetContextData(bool Pending) override;
    bool SetContextData(const QString &Data) override;
    void EndChange(bool Accept) override;
    bool ChangePending() override { return m_changePending; }
    int ContextFlags() override { return 0; }
    QUuid EventsIID() override;
    void LoadDefault() override;
    void ClearContext() override;

    // The refused codes after which the prompt and the check answer empty for the rest of
    // the session: the machine's setting Software\Halvorn\LYS_User ESigMaxTries, 3 when unset.
    static int MaxESigTries();
    bool isESigLocked() const { return m_refusedCodes >= m_maxTries; }

private:
    bool LoadUser(int Handle);
    // The enciphered code when the server accepts it, else empty (a refusal counted).
    QString ValidateESig(const QString &Code);
    // The handle "JOVOUSCX USERINFO" gives for the signed-on user; 0 when it cannot be read.
    int SignedOnHandle();

    TContextData m_current;
    TContextData m_pending;
    bool m_changePending = false;
    std::optional<int> m_signedOn;
    int m_refusedCodes = 0;
    int m_maxTries = 3;
    zvActiveForms::LiveObject m_live;
};

} // namespace LYSUser
