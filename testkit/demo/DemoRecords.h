#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

// The one patient, open visit, user and site of the demo data set. The demo server keeps the
// patient's records under these numbers and the demo host shows them as its context.
namespace zv::testkit::demo {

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
    int locationIen = 12;
    QString locationName = QStringLiteral("DEMO CLINIC");
    QString category = QStringLiteral("A"); // ambulatory; "E" would be historical
    QTime time = QTime(9, 30);
    // The visit is today's: it stays open whenever the demo runs.
    QDateTime when() const { return QDateTime(QDate::currentDate(), time); }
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

inline const Patient patient{};
inline const Visit visit{};
inline const User user{};
inline const Site site{};

} // namespace zv::testkit::demo
