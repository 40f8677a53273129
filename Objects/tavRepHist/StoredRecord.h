#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/SentReadBack.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDialog;

namespace modShared {
class KeptContext;
}

namespace KEPtavRepHist {

// A personal health form's result that asks the control to read its list again: a store's
// reply was lost, and the server's event may never come.
inline constexpr int ReadListAgain = 2;

// The record a personal health form stores, and how the form finds out, after a lost reply,
// whether the store took: every field the store sent is compared with what the server lists
// (RecordFields). A record of its own (the one it changes, or the one record a patient has of
// a kind like reproductive history) is read again; a new record is looked for among the
// patient's records of its visit that the control did not list when the form opened.
class StoredRecord
{
public:
    // The kind by its namespace ("TAVVAST", "TAVREP", "TAVREF"...).
    explicit StoredRecord(QString NameSpace);

    // The patient, the record the form changes ("" for a new one), and the visit a new one goes
    // on ("" when the kind has none).
    void setRecord(int Dfn, const QString &Ien, const QString &Visit);
    // The kind's records the control listed when the form opened.
    void setListed(const QStringList &Keys) { m_listed = Keys; }
    // A new record must pass this test of its line as well (a refusal, which has no visit).
    void setNewRecordTest(std::function<bool(const QString &Line)> Test) { m_newTest = std::move(Test); }

    // After the lost reply to the store of Argument: whether the server holds every field sent.
    modShared::SentReadBack readBack(const QString &Argument) const;

    // After the lost reply to the delete of the patient's record Key of the kind NameSpace:
    // Found while the record is still listed.
    static modShared::ReadBack readBackDeleted(const QString &NameSpace, int Dfn, const QString &Key);

    // A store of Argument (What) whose reply was lost while signed off, so it could not be
    // looked for: owed before the form sends anything more.
    void owe(const QString &Argument, const QString &What)
    {
        m_owedArgument = Argument;
        m_owedWhat = What;
    }
    void settleOwed() { m_owedArgument.clear(); m_owedWhat.clear(); }
    bool isOwed() const { return !m_owedWhat.isEmpty(); }
    QString owedArgument() const { return m_owedArgument; }
    QString owedWhat() const { return m_owedWhat; }

private:
    enum class Kind { List, OnePerPatient, Refusal };
    static Kind kindOf(const QString &NameSpace);
    // The record of its own read again: its first line, or none when the read failed.
    bool readOwn(QString &Line) const;

    QString m_nameSpace;
    Kind m_kind = Kind::List;
    int m_dfn = 0;
    QString m_ien;
    QString m_visit;
    QStringList m_listed;
    std::function<bool(const QString &)> m_newTest;
    QString m_owedArgument;
    QString m_owedWhat;
};

// After a lost "TAVVAST SETREG": Found when the patient's asthma registry status is Active
// (true) or, for false, anything but active (not in the registry counts).
modShared::ReadBack readBackRegistry(int Dfn, bool Active);

// After the lost reply to Form's store of Argument: tells the user what stands (What names the
// record, "the asthma record"), for the patient Kept began with, and closes Form with
// ReadListAgain, unless the record was found not stored: then the form stays, its entries
// ready for another OK. A read the gone connection kept from running leaves the form open too,
// its box offering the sign-on: signed on from it, the record is looked for at once; else it is
// owed by Record, and settleOwedStore looks for it at the form's next OK. Gives what the read
// found.
modShared::ReadBack settleLostStore(QDialog &Form, const modShared::KeptContext &Kept, StoredRecord &Record,
                                    const QString &Argument, const QString &What);
// At a form's OK: with a lost store owed, looks for it (as settleLostStore) and gives what it
// found, and the OK sends nothing; none owed, nothing.
std::optional<modShared::ReadBack> settleOwedStore(QDialog &Form, const modShared::KeptContext &Kept, StoredRecord &Record);

} // namespace KEPtavRepHist
