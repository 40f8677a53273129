/*
 * Turns each remote call that the session's own table leaves unanswered into a reply, by comparing
 * the procedure name down one long chain of cases. Construction installs answer() as the session's
 * fallback and destruction takes it out again, so the host's session must outlive this object.
 * Arguments are flattened to one caret-delimited string and cut into pieces, so an array and a
 * ready-made string read alike. The calls that store or delete change the same lists the GET calls
 * read, so a later GET shows what an earlier call did.
 */
#include "testkit/host/FakeProblemServer.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/host/FakeHost.h"
#include "platform/com/SafeArray.h"

namespace zv::testkit {
namespace {

QStringList argumentList(const com::Variant &params)
{
    if (params.isArray())
        return params.array()->toStringList();
    if (params.isEmpty() || params.isNull())
        return {};
    return {params.toString()};
}

QString argumentText(const com::Variant &params)
{
    return argumentList(params).join(caret);
}

// Counts from 1, as the server's delimited pieces do. A piece past the end reads as empty, so a
// short argument is allowed: of "a^b", piece 2 is "b" and piece 3 is "".
QString piece(const QStringList &pieces, int n)
{
    return pieces.value(n - 1);
}

} // namespace

QString FakeProblemServer::Problem::record() const
{
    // Readers find the fields by position, so an empty one must keep its caret. The second of the
    // 16 pieces is blank, which puts ien at piece 10.
    return QStringList{id,     QString(), icd,     modified, historyClass, narrative, entered,     status,
                       onset,  ien,       notes,   icdIen,   icdName,      provider,  facilityIen, priority}
        .join(caret);
}

FakeProblemServer::FakeProblemServer(FakeHost &host, bool inclPersHist)
    : m_session(*host.session())
{
    host.user()->setKey(QStringLiteral("@TAV PL INCLUDE PERS HIST W ACT"), inclPersHist);
    // The handler holds this object's address, which is why the destructor has to remove it.
    m_session.setFallback([this](const FakeCall &call) { return answer(call); });
}

FakeProblemServer::~FakeProblemServer()
{
    m_session.setFallback({});
}

const FakeProblemServer::Problem *FakeProblemServer::problem(const QString &ien) const
{
    // Searches all patients, since the caller gives no DFN. The pointer leads into the stored
    // list, so adding or deleting problems can invalidate it.
    for (const QList<Problem> &list : m_problems) {
        for (const Problem &p : list) {
            if (p.ien == ien)
                return &p;
        }
    }
    return nullptr;
}

QStringList FakeProblemServer::argumentsOf(const QString &name) const
{
    QStringList out;
    for (const FakeCall &call : m_session.callsOf(name))
        out << argumentText(call.params);
    return out;
}

FakeReply FakeProblemServer::answer(const FakeCall &call)
{
    // An override wins over one-time answers and stays until clearOverride().
    if (m_overrides.contains(call.name))
        return m_overrides.value(call.name);
    const QStringList args = argumentList(call.params);
    const QString arg = args.join(caret);
    for (qsizetype i = 0; i < m_once.size(); ++i) {
        // Taking the entry out is what makes it answer once. An empty part matches whatever
        // argument is sent.
        if (m_once[i].name == call.name && arg.contains(m_once[i].part))
            return m_once.takeAt(i).reply;
    }
    const QStringList pieces = arg.split(caret);
    const QString &name = call.name;

    if (name == QLatin1String("TAVPROB GET")) {
        QString text;
        // value() leaves no entry behind for an unknown patient, whose reply is empty text.
        for (const Problem &p : m_problems.value(arg.toInt()))
            text += p.record() + crlf;
        return FakeReply::text(text);
    }
    if (name == QLatin1String("TAVPROB NEXTID"))
        return FakeReply::text(m_nextId);
    if (name == QLatin1String("TAVPROB CKID"))
        return FakeReply::text(m_ckid);
    if (name == QLatin1String("TAVPROB SET"))
        return setProblem(pieces);
    if (name == QLatin1String("TAVPROB DEL")) {
        for (QList<Problem> &list : m_problems)
            list.removeIf([&](const Problem &p) { return p.ien == arg; });
        return FakeReply::text(QStringLiteral("1"));
    }
    if (name == QLatin1String("TAVPRBN GET")) {
        QString text;
        for (const Note &n : m_notes.value(arg))
            text += QStringList{n.facility, n.ien, n.number, n.text, n.status, n.fmDate, n.author}.join(caret) + crlf;
        return FakeReply::text(text);
    }
    if (name == QLatin1String("TAVPRBN SET")) {
        QList<Note> &list = m_notes[piece(pieces, 1)];
        Note n;
        n.facility = piece(pieces, 3);
        // The ien comes from a counter shared by all problems, while the number follows the size
        // of this problem's list. The first note filed here gets ien 51, and number 1 if the
        // problem had none.
        n.ien = QString::number(++m_lastNote);
        n.number = QString::number(list.size() + 1);
        n.text = piece(pieces, 5);
        list << n;
        return FakeReply::text(QStringList{QStringLiteral("1"), n.ien, n.facility, n.number, n.text, n.status, n.fmDate, n.author}
                                   .join(caret));
    }
    if (name == QLatin1String("TAVPRBN DEL")) {
        // The facility is piece 2 here but piece 3 in the SET call. The reply is "1" even when no
        // note matched.
        m_notes[piece(pieces, 1)].removeIf([&](const Note &n) { return n.facility == piece(pieces, 2) && n.ien == piece(pieces, 3); });
        return FakeReply::text(QStringLiteral("1"));
    }
    if (name == QLatin1String("XANQMRPC GETPAR"))
        return FakeReply::text(args.value(0) == QLatin1String("TAV PL DEFAULT FILTER") ? m_defaultFilter : QString());
    if (name == QLatin1String("XANQMRPC SETPAR")) {
        if (args.value(0) == QLatin1String("TAV PL DEFAULT FILTER"))
            m_defaultFilter = args.value(1);
        return FakeReply::text(QStringLiteral("1"));
    }
    if (name == QLatin1String("TAVUTL CHKSEC"))
        return FakeReply::text(m_security);
    if (name == QLatin1String("TAVUTL GETPARM"))
        return FakeReply::text(arg == QLatin1String("PovLookup-Opt") ? m_lookupOption : QString());
    if (name == QLatin1String("TAVICDLK ICDLKUP"))
        return FakeReply::list(m_icdRecords);
    if (name == QLatin1String("TAVVPOV GETICD"))
        return FakeReply::text(QStringLiteral("1^") + arg);
    if (name == QLatin1String("TAVVPOV CHECK"))
        return FakeReply::text(QStringLiteral("1"));
    if (name == QLatin1String("TAVVPOV GET"))
        return FakeReply::list(m_visitDiagnoses.value(arg));
    if (name == QLatin1String("TAVVPOV SET")) {
        // A VPovRecord line: 1 entry, 5 code, 7 narrative, 17 diagnosis, 19 visit.
        const QString icd = piece(pieces, 3).mid(1);
        // The visit call carries the diagnosis entry without its code, so the code is borrowed
        // from a listed problem with the same entry. With no such problem it stays empty.
        const Problem *p = nullptr;
        for (const QList<Problem> &list : std::as_const(m_problems)) {
            for (const Problem &candidate : list) {
                if (candidate.icdIen == icd)
                    p = &candidate;
            }
        }
        // Indexes are one below the piece numbers: record[4] is piece 5.
        QStringList record(19);
        record[0] = QString::number(++m_lastPov);
        record[4] = p ? p->icd : QString();
        record[6] = piece(pieces, 5);
        record[16] = icd;
        record[18] = piece(pieces, 2);
        m_visitDiagnoses[piece(pieces, 2)] << record.join(caret);
        return FakeReply::text(record[0]);
    }
    if (name == QLatin1String("TAVVPRV SETVPRV"))
        return FakeReply::text(QStringLiteral("1"));
    // An unknown procedure fails by name, so a test that needs another reply shows which one.
    return FakeReply::failure(QStringLiteral("The fake problem server has no reply for %1 with %2").arg(name, arg));
}

FakeReply FakeProblemServer::setProblem(const QStringList &pieces)
{
    const int dfn = piece(pieces, 7).toInt();
    QList<Problem> &list = m_problems[dfn];
    Problem *p = nullptr;
    const QString ien = piece(pieces, 8);
    // An empty or unknown ien finds nothing and leads to a new problem, numbered from 901 on.
    for (Problem &existing : list) {
        if (!ien.isEmpty() && existing.ien == ien)
            p = &existing;
    }
    if (!p) {
        list.append(Problem{});
        p = &list.back();
        p->ien = QString::number(++m_lastIen);
        p->entered = QStringLiteral("12/15/2026");
        p->facilityIen = piece(pieces, 3);
    }
    // An entry is filed as the diagnosis; a code (".9999" uncoded among them) is listed as sent.
    const QString icd = piece(pieces, 1);
    if (icd.contains(QLatin1Char('.'))) {
        p->icd = icd;
        p->icdIen.clear();
    } else {
        p->icdIen = icd;
    }
    p->narrative = piece(pieces, 2);
    // For onset and priority, "@" deletes the value, an empty piece keeps the old one, and other
    // text replaces it.
    if (piece(pieces, 4) == QLatin1String("@"))
        p->onset.clear();
    else if (!piece(pieces, 4).isEmpty())
        p->onset = piece(pieces, 4);
    p->historyClass = piece(pieces, 5);
    p->status = piece(pieces, 6);
    const QString number = piece(pieces, 9);
    // A new problem without a number takes its ien, as in "B-901"; an edit without one keeps its
    // id.
    if (!number.isEmpty() || p->id.isEmpty())
        p->id = QStringLiteral("B-") + (number.isEmpty() ? p->ien : number);
    const QString priority = piece(pieces, 10);
    if (priority == QLatin1String("@"))
        p->priority.clear();
    else if (!priority.isEmpty())
        p->priority = priority;
    p->modified = QStringLiteral("12/15/2026");
    return FakeReply::text(p->ien);
}

} // namespace zv::testkit
