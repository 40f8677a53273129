#pragma once

#include "platform/ui/Clock.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

// The patients, their open visits, the user and the site of the demo data set. The demo
// server keeps each patient's records under these numbers and the demo host shows one
// patient and that patient's open visit as its context.
namespace zv::testkit::demo {

// The day the demo runs on, read once: the open visits, the services on them and every date
// the demo data counts from keep it for the whole run, past midnight too.
inline QDate today()
{
    static const QDate day = QDate::currentDate();
    return day;
}

// Now on that day: the time of day goes on as the program's clock tells it (a test's clock
// in a test, so the server stamps what the host reads at the host's time), the date stays.
inline QDateTime now()
{
    return QDateTime(today(), zv::ui::clock().now().time());
}

struct Patient
{
    int dfn = 7;
    QString name = QStringLiteral("DEMO,PATIENT ONE");
    QString ssn = QStringLiteral("000-00-0007");
    QDate dob = QDate(1961, 3, 14);
    QString sex = QStringLiteral("F");
};

struct Visit
{
    int ien = 456;
    int dfn = 7; // the patient the visit is for
    int locationIen = 12;
    QString locationName = QStringLiteral("DEMO CLINIC");
    QString category = QStringLiteral("A"); // ambulatory; "E" would be historical
    QTime time = QTime(9, 30);
    // The visit is on the demo's day: it stays open whenever the demo runs.
    QDateTime when() const { return QDateTime(today(), time); }
};

struct User
{
    int duz = 9; // the demo user signs on with the codes of DemoDataSet
    QString name = QStringLiteral("DEMO,USER");
    // The security keys the user holds, as the user object's HasKeys answers them.
    QStringList keys{QStringLiteral("TAVZ ELDER CASE EDIT"), QStringLiteral("TAVZ ASTHMA EDIT"),
                     QStringLiteral("TAVZ TX CONTRACT EDIT"), QStringLiteral("VUDZMENU"),
                     QStringLiteral("QOZ MANAGER")};

    bool holds(const QString &key) const { return keys.contains(key, Qt::CaseInsensitive); }
};

struct Site
{
    int facilityIen = 500;
    QString facilityName = QStringLiteral("Demo Clinic");
    QString domainName = QStringLiteral("DEMO.ZOVANTI.TEST");
};

// The first patient, an adult, and her open visit: the host starts with them.
inline const Patient patient{};
inline const Visit visit{};
// The second patient, a boy of two years and four months whenever the demo runs, so that the
// forms kept for young children (infant feeding, birth measurements) are offered for him.
inline const Patient child{.dfn = 15,
                           .name = QStringLiteral("DEMO,CHILD TWO"),
                           .ssn = QStringLiteral("000-00-0015"),
                           .dob = today().addMonths(-28),
                           .sex = QStringLiteral("M")};
inline const Visit childVisit{.ien = 470, .dfn = 15, .time = QTime(10, 15)};
inline const User user{};
inline const Site site{};

// Every demo patient, in the order the host offers them.
inline QList<const Patient *> patients()
{
    return {&patient, &child};
}

// The demo patient of the number; nullptr for any other.
inline const Patient *patientOf(int dfn)
{
    for (const Patient *p : patients()) {
        if (p->dfn == dfn)
            return p;
    }
    return nullptr;
}

// The open visit of the number, which takes new data; nullptr for any other visit.
inline const Visit *openVisit(int ien)
{
    for (const Visit *v : {&visit, &childVisit}) {
        if (v->ien == ien)
            return v;
    }
    return nullptr;
}

// The demo patient's open visit; nullptr for a number that is no demo patient's.
inline const Visit *openVisitOf(int dfn)
{
    for (const Visit *v : {&visit, &childVisit}) {
        if (v->dfn == dfn)
            return v;
    }
    return nullptr;
}

} // namespace zv::testkit::demo
