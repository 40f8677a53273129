/*
 * Takes the name, number and keys from the demo record and answers the rest with fixed values, so
 * the object keeps no state.
 */
#pragma once

#include "common/host/ILYS_User.h"
#include "testkit/demo/DemoRecords.h"

#include <QStringList>

namespace zvDemoHost {

// The demo user: a provider holding the demo data's keys; the demo takes no electronic
// signature.
class DemoUser : public zv::ILYS_User
{
public:
    QString Name() override { return zv::testkit::demo::user.name; }
    int UserClass() override { return 0; }
    bool CanSignOrders() override { return false; }
    bool IsProvider() override { return true; }
    int OrderRole() override { return 0; }
    bool NoOrdering() override { return true; }
    int TimeOut() override { return 0; }
    // CaptureDebts files debts under this number; at 0 or less it keeps them in memory alone.
    int Handle() override { return zv::testkit::demo::user.duz; }
    int Service() override { return 0; }
    QString ServiceName() override { return {}; }
    QString ESig() override { return {}; }
    QString ESigValidate(const QString &) override { return {}; }
    // Answers by position, one "1" or "0" per "^" piece: for "A^B" with only B held the result is
    // "0^1". An empty piece still gets an answer.
    QString HasKeys(const QString &KeyNames) override
    {
        QStringList answers;
        for (const QString &key : KeyNames.split(QLatin1Char('^')))
            answers << (zv::testkit::demo::user.holds(key) ? QStringLiteral("1") : QStringLiteral("0"));
        return answers.join(QLatin1Char('^'));
    }
    bool HasKey(const QString &KeyName) override { return zv::testkit::demo::user.holds(KeyName); }
    int CountDown() override { return 0; }
    int TimeOut2() override { return 0; }
};

} // namespace zvDemoHost
