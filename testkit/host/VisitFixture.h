#pragma once

#include "testkit/host/FakeSession.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace zv::testkit {

// The clinical server of a visit, as the data-entry forms see it through a fake session:
// remote procedures are answered by name from a handler table that tests and other fixtures
// extend or replace (on("TAVCPTPR GETCATS", ...)), and every call is logged. Names without a
// handler fail as the host would, naming the call. The standard answers:
//   "TAVUTL CHKSEC"   securityReply
//   "TAVUTL GETPARM"  userParams[name] ("" when unset); "TAVUTL SETPARM" stores and answers "1"
//   "TAVUTL DICLKUP"  dicLookups[argument], reactions for the reaction file; "" otherwise
//   "TAVUTL VFDEL"    logs "<file>^<entry>" in deletedEntries, answers "1"
//   " SET" of the visit files: logs the argument, answers nextEntry (then counts it up)
//   " DEL" of the visit files: logs the entry in deletedEntries, answers "1"
//   "TAVVIMM " LOADIMM, LOT, SETCONT and "TAVVPED " GETNAME, GETTOPIC, GETOS from the tables
//   below
// Answers given to the session directly (FakeSession::reply) still take precedence.
class VisitFixture
{
public:
    using Handler = std::function<FakeReply(const FakeCall &)>;

    explicit VisitFixture(FakeSession &session);
    ~VisitFixture();
    VisitFixture(const VisitFixture &) = delete;
    VisitFixture &operator=(const VisitFixture &) = delete;

    // Sets (or replaces) the handler of one remote procedure.
    void on(const QString &name, Handler handler);
    // Fixed answers: a text, CR LF records, or a failed call (no reply at all).
    void onText(const QString &name, const QString &text);
    void onList(const QString &name, const QStringList &records);
    void onFailure(const QString &name, const QString &message);
    // The Nth call of a name from now (1: the next) gets Reply, the others what the handler in
    // force answers: one step of a command failing in turn.
    void answerNth(const QString &name, int Nth, const FakeReply &reply);
    // Drops the handler, so the name fails again as unknown.
    void remove(const QString &name);
    bool handles(const QString &name) const { return m_handlers.contains(name); }
    // The handler in force for a name (empty when none), so another answer can wrap it.
    Handler handler(const QString &name) const { return m_handlers.value(name); }

    // The log: names in call order, and the arguments of one name as "^" text (an array's
    // elements joined by "^").
    QStringList calledNames() const;
    QStringList argumentsOf(const QString &name) const;
    QString lastArgument(const QString &name) const;
    int countOf(const QString &name) const { return int(argumentsOf(name).size()); }
    void clearLog() { m_session.clearCalls(); }
    static QString argumentText(const com::Variant &params);
    // The n-th "^" piece (from 1) of an argument text or a reply line.
    static QString piece(const QString &text, int n);

    FakeSession &session() { return m_session; }

    // CHKSEC: provider and edit key held, not view-only, not disabled.
    QString securityReply = QStringLiteral("1|0|0|1^0~");
    QHash<QString, QString> userParams;
    QStringList savedParams; // "name^value" of every SETPARM
    QHash<QString, QStringList> dicLookups; // DICLKUP argument -> records
    QStringList reactions{QStringLiteral("6^FEVER"), QStringLiteral("7^IRRITABILITY"),
                          QStringLiteral("8^LOCAL REACTION OR SWELLING"), QStringLiteral("9^VOMITING"),
                          QStringLiteral("12^ANAPHYLAXIS OR COLLAPSE")};
    QStringList deletedEntries; // VFDEL "<file>^<entry>", and "<name>^<entry>" of each " DEL"
    int nextEntry = 5001;       // what the next " SET" answers
    // Not empty: "TAVVCPT SET" answers the server's "already on the visit" error 1068 with
    // this entry number in piece 3.
    QString cptDuplicateEntry;

    // Immunization data: LOADIMM by "<DFN>^<vaccine>", LOT by vaccine.
    QHash<QString, QStringList> loadImm;
    QHash<QString, QStringList> lots;
    // Education data: GETNAME and GETOS by topic, GETTOPIC's topic items.
    QHash<QString, QString> topicNames;
    QHash<QString, QString> outcomes;
    QStringList topicItems;

private:
    FakeReply dispatch(const FakeCall &call);
    void installStandardAnswers();

    FakeSession &m_session;
    QHash<QString, Handler> m_handlers;
};

} // namespace zv::testkit
