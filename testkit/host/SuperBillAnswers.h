#pragma once

#include "testkit/host/FakeSession.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace zv::testkit {

class VisitFixture;

// The pick-list side of the clinical server, kept as a small data set a test fills and reads
// back: by default the super-bills ("TAVCPTPR " + GETCATS, GETITEMS, SETFREQ, GETASSOC,
// VSTASSOC, GETLNAME, SETNAME, SETASSOC, DELASSOC, SETACHK, SETITEM, SETCAT, SETMGR, OTHCATS,
// CLONE, CLONEOTH, QUERY), with icdPickLists() the ICD pick lists ("TAVICDPR " + GETCATS,
// GETITEMS, SETFREQ, SETITEM, SETNAME, GETLNAME, SETCAT, GETMGRS, SETMGR, OTHCATS, CLONE,
// CLONEOTH, QUERY). An item is coded on the visit once the layout's coding call stored its
// code ("TAVVCPT SET", "TAVVPOV SET"), until its removal ("TAVUTL VFDEL", "TAVVPOV DEL") takes
// that entry away; GETITEMS then reports the entry in piece 6, and VSTASSOC lists it no more
// (nor any entry of an item whose own entry went).
class SuperBillAnswers
{
public:
    // What tells one family of pick lists from the other.
    struct Layout
    {
        QString routine;       // "TAVCPTPR"
        QStringList actions;   // the routine's calls answered
        int itemPiece = 9;     // the piece of an item record holding the item's IEN
        QString codeCall;      // stores a code on the visit
        int codePiece = 2;     // the piece of its argument naming the code ("`" before it dropped)
        QString removeCall;    // removes a coded entry from the visit
        int removePiece = 2;   // the piece of its argument naming the entry
        QString removeLogName; // what deletedEntries logs before "^" and the entry ("" logs the argument)
    };
    static Layout superBills();
    static Layout icdPickLists();

    struct Bill
    {
        int ien = 0;
        QString name;
        bool forVisit = true; // listed without "Show All"
        bool editable = true; // listed to the manager
        QStringList items;    // GETITEMS records, piece 6 filled in when answering
    };

    explicit SuperBillAnswers(Layout layout = superBills());

    // Takes over the procedures above in the fixture's table, and the layout's coding and
    // removal calls as the fixture answers them (entries from its nextEntry, deletions in its
    // deletedEntries) while following what they code and remove.
    void install(VisitFixture &visit);
    // The procedures above, plus the layout's coding and removal calls.
    bool handles(const QString &name) const;
    FakeReply answer(const FakeCall &call);

    QList<Bill> bills;
    QHash<QString, QStringList> associations;      // "bill^item" -> GETASSOC records
    QHash<QString, QStringList> visitAssociations; // "bill^item^visit" -> VSTASSOC lines
    QHash<QString, QString> longNames;             // GETLNAME by code ien
    QHash<QString, QString> coded;                 // code ien -> visit entry
    QHash<QString, QString> refusals;              // "name^argument" -> error reply to give
    int nextEntry = 7001;                          // what SETITEM and SETCAT answer next (and TAVVCPT SET without a fixture)
    QStringList log;                               // "GETITEMS 5^6^900^" and so on

private:
    Layout m_layout;
    VisitFixture *m_visit = nullptr;

    Bill *bill(const QString &ien);
    QString items(const Bill &bill) const;
    static QString piece(const QString &text, int n);
    static QString argumentText(const com::Variant &params);
};

} // namespace zv::testkit
