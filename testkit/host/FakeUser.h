#pragma once

#include "common/host/ILYS_User.h"
#include "common/host/ILYS_UserEvents.h"
#include "testkit/host/FakeContextEvents.h"

#include <QHash>
#include <QStringList>

namespace zv::testkit {

// The signed-on user as a test sets it. Keys (and "@" parameters) answer "1" when held.
class FakeUser : public ILYS_User, public FakeContextEvents<ILYS_UserEvents>
{
public:
    QString Name() override { return m_name; }
    int UserClass() override { return m_userClass; }
    bool CanSignOrders() override { return m_canSignOrders; }
    bool IsProvider() override { return m_isProvider; }
    int OrderRole() override { return m_orderRole; }
    bool NoOrdering() override { return m_noOrdering; }
    int TimeOut() override { return m_timeOut; }
    int Handle() override { return m_handle; }
    int Service() override { return m_service; }
    QString ServiceName() override { return m_serviceName; }
    QString ESig() override;
    QString ESigValidate(const QString &ESig) override;
    QString HasKeys(const QString &KeyNames) override;
    bool HasKey(const QString &KeyName) override;
    int CountDown() override { return m_countDown; }
    int TimeOut2() override { return m_timeOut2; }

    void setName(const QString &name) { m_name = name; }
    void setHandle(int duz) { m_handle = duz; }
    void setUserClass(int value) { m_userClass = value; }
    void setCanSignOrders(bool value) { m_canSignOrders = value; }
    void setIsProvider(bool value) { m_isProvider = value; }
    void setOrderRole(int value) { m_orderRole = value; }
    void setNoOrdering(bool value) { m_noOrdering = value; }
    void setTimeOuts(int timeOut, int timeOut2, int countDown);
    void setService(int ien, const QString &name);
    // A key or "@"-parameter answer; names compare without case.
    void setKey(const QString &name, bool held) { setKeyAnswer(name, held ? QStringLiteral("1") : QStringLiteral("0")); }
    void setKeyAnswer(const QString &name, const QString &answer);
    // The code the user "types" at the prompt and the enciphered text a valid code gives.
    void setESig(const QString &typedCode, const QString &validCode, const QString &enciphered);

    // HasKeys raises a com::ComError, as a user object whose call fails does.
    void setHasKeysFails(bool fails) { m_hasKeysFails = fails; }

    const QStringList &keyQueries() const { return m_keyQueries; }

private:
    QString m_name;
    int m_handle = 0;
    int m_userClass = 0;
    bool m_canSignOrders = false;
    bool m_isProvider = false;
    int m_orderRole = 0;
    bool m_noOrdering = false;
    int m_timeOut = 300;
    int m_timeOut2 = 300;
    int m_countDown = 10;
    int m_service = 0;
    QString m_serviceName;
    QHash<QString, QString> m_keys;
    QStringList m_keyQueries;
    bool m_hasKeysFails = false;
    QString m_typedCode;
    QString m_validCode;
    QString m_enciphered;
};

} // namespace zv::testkit
