#pragma once

#include <QString>

namespace LYSUser {

// One state of the user context.
struct TContextData
{
    int Handle = 0; // the user's internal number (DUZ); 0 = no user
    QString Name;
    int UserClass = 0;
    bool CanSignOrders = false;
    bool IsProvider = false;
    int OrderRole = 0;
    bool NoOrdering = false;
    int TimeOut = 0;
    int TimeOut2 = 0;
    int CountDown = 0;
    int Service = 0;
    QString ServiceName;

    void Clear() { *this = TContextData(); }
    bool isClear() const { return *this == TContextData(); }
    friend bool operator==(const TContextData &, const TContextData &) = default;

    // A "JOVOUSCX USERINFO" reply: handle^name^class^can sign^provider^role^no ordering^
    // time-out;time-out 2;count-down^service^service name. Missing numbers are 0, missing
    // time-outs 300, 300 and 10.
    static TContextData FromUserInfo(const QString &Reply);
    // The host's context text: the handle line, then the name line when there is a name.
    QString ContextText() const;
};

// The handle a context text names ("User.ID.[%s]Logon.Zovanti=" line, any case); 0 when it
// names none or no number.
int HandleFromContextText(const QString &Data);

} // namespace LYSUser
