#pragma once

#include "testkit/host/FakeSession.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace zv::testkit {

class FakeHost;

// The problem list's side of the clinical server for a fake host: problems and their notes
// held in memory and the remote procedures the problem list calls answered from them (the
// problem and note calls, the default-filter parameter, the permission check, the lookup
// option, the ICD lookup, the visit diagnosis and provider calls). It answers through the
// session's fallback, so a test's own table entries still come first; override() answers one
// procedure by name whatever its argument (an error reply, a failure).
class FakeProblemServer
{
public:
    struct Problem
    {
        QString ien;
        QString id; // "<prefix>-<number>"
        QString icd;
        QString modified;
        QString historyClass; // "P", "F" or ""
        QString narrative;
        QString entered;
        QString status; // "A" or "I"
        QString onset;
        QString notes;
        QString icdIen;
        QString icdName;
        QString provider;
        QString facilityIen;
        QString priority;

        // The "TAVPROB GET" line, without its CR LF.
        QString record() const;
    };
    struct Note
    {
        QString facility;
        QString ien;
        QString number;
        QString text;
        QString status = QStringLiteral("A");
        QString fmDate = QStringLiteral("3261201");
        QString author = QStringLiteral("PROVIDER,PAT");
    };

    // Answers on the host's session; the user holds the problem list key and, when
    // inclPersHist, the parameter that shows personal history under "Active Only".
    explicit FakeProblemServer(FakeHost &host, bool inclPersHist = false);
    ~FakeProblemServer();

    // The list of one patient (the DFN the calls carry).
    QList<Problem> &problems(int dfn) { return m_problems[dfn]; }
    QList<Note> &notes(const QString &problemIen) { return m_notes[problemIen]; }
    const Problem *problem(const QString &ien) const;

    // The diagnoses of a visit ("TAVVPOV GET" lines): what "TAVVPOV SET" stored on it.
    QStringList &visitDiagnoses(const QString &visitIen) { return m_visitDiagnoses[visitIen]; }

    void setNextId(const QString &reply) { m_nextId = reply; }
    void setIdCheckReply(const QString &reply) { m_ckid = reply; }
    void setDefaultFilter(const QString &value) { m_defaultFilter = value; }
    const QString &defaultFilter() const { return m_defaultFilter; }
    // "TAVUTL CHKSEC"'s reply; the default holds every key but view-only, nothing disabled.
    void setSecurityReply(const QString &reply) { m_security = reply; }
    void setLookupOption(const QString &value) { m_lookupOption = value; }
    // The ICD lookup's records ("<text>^<id>^<description>^<code>").
    void setIcdRecords(const QStringList &records) { m_icdRecords = records; }
    void override(const QString &name, const FakeReply &reply) { m_overrides.insert(name, reply); }
    // The next call of name whose argument holds Part gets reply, once.
    void answerOnce(const QString &name, const QString &part, const FakeReply &reply) { m_once.append({name, part, reply}); }
    void clearOverride(const QString &name) { m_overrides.remove(name); }

    // The arguments each procedure received, in order.
    QStringList argumentsOf(const QString &name) const;

private:
    FakeReply answer(const FakeCall &call);
    FakeReply setProblem(const QStringList &pieces);

    FakeSession &m_session;
    QHash<int, QList<Problem>> m_problems;
    QHash<QString, QList<Note>> m_notes;
    QHash<QString, QStringList> m_visitDiagnoses;
    QString m_nextId = QStringLiteral("B-12");
    QString m_ckid = QStringLiteral("0");
    QString m_defaultFilter;
    QString m_security = QStringLiteral("1|0|0|1^0~");
    QString m_lookupOption;
    QStringList m_icdRecords;
    QHash<QString, FakeReply> m_overrides;
    struct Once
    {
        QString name;
        QString part;
        FakeReply reply;
    };
    QList<Once> m_once;
    int m_lastIen = 900;
    int m_lastNote = 50;
    int m_lastPov = 7000;
};

} // namespace zv::testkit
