/*
 * Reads visit data again after a store or delete whose reply was lost, and words the message box
 * that tells the user how it stands. The record lookups run readRecords and hand its result to
 * compareRecords; they differ in the list they ask for, the records they take as candidates and
 * the entry they give back. FindPrimaryProvider compares a single reply instead. The resulting
 * Finding goes to the CanHold tests, which say whether a form may keep its entries, and to the
 * Tell functions, which show the box. No function here sends the store or delete again.
 */
#include "Objects/shared/modTKCReadBack.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/records/FieldRules.h"
#include "Objects/shared/records/ProblemNoteRecord.h"
#include "Objects/shared/records/ProblemRecord.h"
#include "Objects/shared/records/VPedRecord.h"
#include "Objects/shared/records/VPovRecord.h"
#include "common/mstrings/Delimiters.h"
#include "common/session/SignOnOffer.h"

#include <functional>
#include <optional>

namespace modTKC {

using namespace modShared;

namespace {

using zv::caret;

// The records of Rpc read again, no box shown, one a line as ReadBackRecords takes them;
// nullopt when the read failed or was refused.
template <class Record>
std::optional<QList<Record>> readRecords(const QString &Rpc, const QString &Argument)
{
    QList<Record> records;
    const ReadBack read = ReadBackRecords(Rpc, zv::com::Variant(Argument), [&](const QString &Line) {
        records.append(Record::fromLine(Line));
        // No line is claimed as the match here: every record is collected, and the choice is left
        // to compareRecords, which has to weigh them all.
        return false;
    });
    if (read == ReadBack::Unreadable)
        return std::nullopt;
    // An empty list is still a good read: compareRecords makes Missing of it, while nullopt stays
    // Unreadable.
    return records;
}

// Over the records Candidate takes: Found when one holds every field sent, else Unreadable
// when one may (a field it cannot show), else Missing.
template <class Record>
Finding compareRecords(const std::optional<QList<Record>> &Records, const zv::SentFields &Sent,
                       const std::function<bool(const Record &)> &Candidate, const std::function<QString(const Record &)> &Entry)
{
    // A fresh Finding is Unreadable with no unshown fields, and a failed read returns it as it is.
    // CanHoldStore relies on that to tell a failed read from a record that cannot show a field.
    Finding finding;
    if (!Records)
        return finding;
    finding.found = ReadBack::Missing;
    for (const Record &r : *Records) {
        if (!Candidate(r))
            continue;
        const zv::SentFields::Comparison c = Sent.compare(r.heldFields());
        // A full match ends the search even after an unclear record, so the names kept from that
        // one are cleared. With an unclear record 4 and then a matching record 7, the result is
        // Found with entry 7.
        if (c.verdict == ReadBack::Found) {
            finding.found = ReadBack::Found;
            finding.entry = Entry(r);
            finding.unshown.clear();
            return finding;
        }
        // The first unclear candidate settles which fields are named; later ones do not replace
        // them. The entry stays empty, since it is not known that this record is the one sent.
        if (c.verdict == ReadBack::Unreadable && finding.found == ReadBack::Missing) {
            finding.found = ReadBack::Unreadable;
            finding.unshown = c.unshown;
        }
    }
    return finding;
}

QString trimmed(const QString &Text)
{
    return Text.trimmed();
}

// A record without a number is never new. Only the record's side is trimmed, so HeldBefore must
// hold trimmed numbers: " 12 " is known when the list has "12", but not when the list has " 12 ".
bool isNew(const QString &Entry, const QStringList &HeldBefore)
{
    return !Entry.trimmed().isEmpty() && !HeldBefore.contains(Entry.trimmed());
}

} // namespace

bool SameNarrative(const QString &A, const QString &B)
{
    // The qualifier is needed: without it the name would find this function first and call itself
    // without end.
    return modShared::SameNarrative(A, B);
}

// HeldBefore keeps an older diagnosis with the same fields from passing for the one just sent, so
// it has to be gathered before the store.
Finding FindNewDiagnosis(int Visit, const zv::SentFields &Sent, const QStringList &HeldBefore)
{
    return compareRecords<VPovRecord>(
        readRecords<VPovRecord>(QStringLiteral("TAVVPOV GET"), QString::number(Visit)), Sent,
        [&](const VPovRecord &r) { return isNew(r.vpovIen, HeldBefore); }, [](const VPovRecord &r) { return trimmed(r.vpovIen); });
}

Finding FindDiagnosis(int Visit, const QString &VpovIen, const zv::SentFields &Sent)
{
    return compareRecords<VPovRecord>(
        readRecords<VPovRecord>(QStringLiteral("TAVVPOV GET"), QString::number(Visit)), Sent,
        [&](const VPovRecord &r) { return r.vpovIen.trimmed() == VpovIen.trimmed(); },
        [](const VPovRecord &r) { return trimmed(r.vpovIen); });
}

ReadBack FindPrimaryProvider(int Visit, int User)
{
    const RpcReply reply = RunQuietRPCText(QStringLiteral("TAVVPRV PRIPRV"), QString::number(Visit));
    if (reply.failed || RPCErrorCode(reply.text) != 0)
        return ReadBack::Unreadable;
    // The first piece is compared as text with the user's number: for User 57, "57^X" is Found,
    // and "58^X" or an empty first piece is Missing.
    return reply.text.trimmed().section(caret, 0, 0).trimmed() == QString::number(User) ? ReadBack::Found : ReadBack::Missing;
}

Finding FindNewEducation(int Dfn, int Visit, const zv::SentFields &Sent, const QStringList &HeldBefore)
{
    // Patient 12 with visit 5 asks for "12^5"; with visit 0 the argument is "12" alone, which
    // reads the events of all visits.
    const QString argument = QString::number(Dfn) + (Visit > 0 ? caret + QString::number(Visit) : QString());
    return compareRecords<VPedRecord>(
        readRecords<VPedRecord>(QStringLiteral("TAVVPED GET"), argument), Sent,
        [&](const VPedRecord &r) { return isNew(r.vpedIen, HeldBefore); }, [](const VPedRecord &r) { return trimmed(r.vpedIen); });
}

// The read is not narrowed to a visit, as the event's own number is enough to pick it out.
Finding FindEducation(int Dfn, const QString &VpedIen, const zv::SentFields &Sent)
{
    return compareRecords<VPedRecord>(
        readRecords<VPedRecord>(QStringLiteral("TAVVPED GET"), QString::number(Dfn)), Sent,
        [&](const VPedRecord &r) { return r.vpedIen.trimmed() == VpedIen.trimmed(); },
        [](const VPedRecord &r) { return trimmed(r.vpedIen); });
}

Finding FindNewProblem(int Dfn, const zv::SentFields &Sent, const QStringList &HeldBefore)
{
    return compareRecords<ProblemRecord>(
        readRecords<ProblemRecord>(QStringLiteral("TAVPROB GET"), QString::number(Dfn)), Sent,
        [&](const ProblemRecord &r) { return isNew(r.ien, HeldBefore); }, [](const ProblemRecord &r) { return trimmed(r.ien); });
}

Finding FindProblem(int Dfn, const QString &ProblemIen, const zv::SentFields &Sent)
{
    return compareRecords<ProblemRecord>(
        readRecords<ProblemRecord>(QStringLiteral("TAVPROB GET"), QString::number(Dfn)), Sent,
        [&](const ProblemRecord &r) { return r.ien.trimmed() == ProblemIen.trimmed(); },
        [](const ProblemRecord &r) { return trimmed(r.ien); });
}

Finding FindNewNote(const QString &ProblemIen, const zv::SentFields &Sent, const QStringList &HeldBefore)
{
    // HeldBefore holds whole keys here, as ProblemNoteRecord::key builds them, not bare note
    // numbers. A key always has its "^" and so is never empty, which is why isNew is not used.
    return compareRecords<ProblemNoteRecord>(
        readRecords<ProblemNoteRecord>(QStringLiteral("TAVPRBN GET"), ProblemIen), Sent,
        [&](const ProblemNoteRecord &r) { return !HeldBefore.contains(r.key()); },
        [](const ProblemNoteRecord &r) { return r.key(); });
}

Finding FindNote(const QString &ProblemIen, const QString &NoteKey)
{
    // With no fields to compare, the key alone decides, so a note whose text has changed is still
    // found.
    return compareRecords<ProblemNoteRecord>(
        readRecords<ProblemNoteRecord>(QStringLiteral("TAVPRBN GET"), ProblemIen), zv::SentFields(),
        [&](const ProblemNoteRecord &r) { return r.key() == NoteKey; }, [](const ProblemNoteRecord &r) { return r.key(); });
}

QString LostStoreText(const Finding &Found, const QString &What, const QString &Check, const QStringList &NotSent)
{
    // Field names are given only for an Unreadable that has some; a failed read gets the general
    // words. The steps in NotSent are likewise added for Unreadable alone, so a caller cannot
    // count on them being named after Missing.
    QString text = Found.found == ReadBack::Unreadable && !Found.unshown.isEmpty()
        ? zv::UnshownFieldsText(What, Found.unshown, Check)
        : modShared::LostStoreText(Found.found, What);
    if (Found.found == ReadBack::Unreadable && !NotSent.isEmpty())
        text += QLatin1Char(' ') + zv::StepsNotSentText(NotSent);
    return text;
}

void TellLostStore(const Finding &Found, const QString &What, const QString &Check, const QStringList &NotSent)
{
    // Untold because the connection is gone: the box offers the sign-on, whose REFRESH shows
    // the list as the server holds it.
    if (Found.found == ReadBack::Unreadable && modShared::SessionGone())
        zv::TellGone(LostStoreText(Found, What, Check, NotSent));
    else
        zv::TellLost(LostStoreText(Found, What, Check, NotSent), Found.found == ReadBack::Found);
}

// Found and Missing give false because the answer is already known. Unshown fields give false too,
// since another read of the same list would leave the same gap.
bool CanHoldStore(const Finding &Found)
{
    return Found.found == ReadBack::Unreadable && Found.unshown.isEmpty() && !modShared::SessionGone();
}

// The box promises that the next Save looks for the entry before sending. Call it only from a form
// that does so, or the same entry could be stored twice.
void TellHeldStore(const QString &What, const QStringList &NotSent)
{
    QString text = QStringLiteral("The server did not answer, and it cannot be told whether ") + What
        + QStringLiteral(" was stored. Your entries are kept: press Save again, and it is looked for first and only "
                         "what is missing is sent.");
    if (!NotSent.isEmpty())
        text += QLatin1Char(' ') + zv::StepsNotSentText(NotSent);
    zv::TellLost(text, false);
}

// Differs from CanHoldStore only in the state of the session, so for one Finding at most one of
// the two is true while that state stays the same.
bool CanHoldStoreWhileGone(const Finding &Found)
{
    return Found.found == ReadBack::Unreadable && Found.unshown.isEmpty() && modShared::SessionGone();
}

bool TellHeldStoreWhileGone(const QString &What, const QStringList &NotSent)
{
    QString text = QStringLiteral("The server did not answer, and the connection to it is gone, so it cannot be told now "
                                  "whether ")
        + What
        + QStringLiteral(" was stored. Your entries are kept: once you are signed on again, Save looks for it first "
                         "and sends only what is missing.");
    if (!NotSent.isEmpty())
        text += QLatin1Char(' ') + zv::StepsNotSentText(NotSent);
    return zv::TellGone(text, modShared::LostReplyTitle());
}

void TellLostDelete(ReadBack Found, const QString &What, const QStringList &NotSent)
{
    QString text = modShared::LostDeleteText(Found, What);
    if (Found == ReadBack::Unreadable && !NotSent.isEmpty())
        text += QLatin1Char(' ') + zv::StepsNotSentText(NotSent);
    // The flag is turned round from TellLostStore: a delete went through when the record is
    // Missing, a store when it is Found.
    zv::TellLost(text, Found == ReadBack::Missing);
}

} // namespace modTKC
