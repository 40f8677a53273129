#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>

namespace zv {

// The signed-on user (the user context object "LYS_User.User").
class ZV_COMMON_EXPORT ILYS_User : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{CCF4F3DF-678D-415B-A677-00084F2052A3}")
    ~ILYS_User() override;

    virtual QString Name() = 0;
    virtual int UserClass() = 0;
    virtual bool CanSignOrders() = 0;
    virtual bool IsProvider() = 0;
    virtual int OrderRole() = 0;
    virtual bool NoOrdering() = 0;
    virtual int TimeOut() = 0;
    virtual int Handle() = 0; // the user's internal number (DUZ); 0 = no user
    virtual int Service() = 0;
    virtual QString ServiceName() = 0;
    // Prompts for the electronic signature code; the enciphered code once the server accepts
    // it, empty when cancelled.
    virtual QString ESig() = 0;
    // Checks ESig without a prompt (an empty ESig prompts as ESig() does).
    virtual QString ESigValidate(const QString &ESig) = 0;
    // One "^"-piece answer per "^"-joined key name; a name beginning "@" asks for a parameter.
    virtual QString HasKeys(const QString &KeyNames) = 0;
    virtual bool HasKey(const QString &KeyName) = 0;
    virtual int CountDown() = 0;
    virtual int TimeOut2() = 0;
};

} // namespace zv
