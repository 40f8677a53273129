#pragma once

#include "testkit/host/FakeSession.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace zv::testkit {

class VisitFixture;

// The super-bill side of the clinical server ("TAVCPTPR " + GETCATS, GETITEMS, SETFREQ,
// GETASSOC, VSTASSOC, GETLNAME, SETNAME, SETASSOC, DELASSOC, SETACHK, SETITEM, SETCAT, SETMGR,
// OTHCATS, CLONE, CLONEOTH, QUERY), kept as a small data set a test fills and reads back.
// An item is coded on the visit once "TAVVCPT SET" stored its CPT, until "TAVUTL VFDEL"
// removes that entry; GETITEMS then reports the entry in piece 6.
class SuperBillAnswers
{
public:
    struct Bill
    {
        int ien = 0;
        QString name;
        bool forVisit = true; // listed without "Show All"
        bool editable = true; // listed to the manager
        QStringList items;    // GETITEMS records, piece 6 filled in when answering
    };

    SuperBillAnswers();

    // Takes over the procedures above in the fixture's table, and "TAVVCPT SET" and "TAVUTL
    // VFDEL" as the fixture answers them (entries from its nextEntry, deletions in its
    // deletedEntries) while following what they code and remove.
    void install(VisitFixture &visit);
    // The procedures above, plus "TAVVCPT SET" and "TAVUTL VFDEL" of the visit.
    bool handles(const QString &name) const;
    FakeReply answer(const FakeCall &call);

    QList<Bill> bills;
    QHash<QString, QStringList> associations;      // "bill^item" -> GETASSOC records
    QHash<QString, QStringList> visitAssociations; // "bill^item^visit" -> VSTASSOC lines
    QHash<QString, QString> longNames;             // GETLNAME by CPT ien
    QHash<QString, QString> coded;                 // CPT ien -> visit procedure entry
    QHash<QString, QString> refusals;              // "name^argument" -> error reply to give
    int nextEntry = 7001;                          // what SETITEM and SETCAT answer next (and TAVVCPT SET without a fixture)
    QStringList log;                               // "GETITEMS 5^6^900^" and so on

private:
    VisitFixture *m_visit = nullptr;

    Bill *bill(const QString &ien);
    QString items(const Bill &bill) const;
    static QString piece(const QString &text, int n);
    static QString argumentText(const com::Variant &params);
};

} // namespace zv::testkit
