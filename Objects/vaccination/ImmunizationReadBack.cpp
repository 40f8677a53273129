/*
 * Works out, from a fresh read of the patient's immunizations, what became of a store or delete
 * whose reply was lost. ReadBackEntry parses the list with readRecords, picks candidates with
 * IsSentEntry, weighs them with CompareSentEntry and merges the verdicts; the read-backs by entry
 * number and of contraindications pass a test of their own to readBack. A new entry has no number
 * to look for, so ReadEntryKeys or ListedContraindications must run before the store for a later
 * read to pass over what was there already.
 */
#include "Objects/vaccination/ImmunizationReadBack.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/records/RefusalSaveArgs.h"
#include "Objects/vaccination/ImmunizationRecord.h"
#include "Objects/vaccination/VImmSaveArgs.h"
#include "common/mstrings/Delimiters.h"
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Prompts.h"

#include <QRegularExpression>

#include <functional>

namespace zvVaccination {

namespace {

using modShared::ReadBack;

// Parses each line before Matches sees it, so the callers test numbered pieces instead of raw
// text.
ReadBack readBack(int Dfn, const std::function<bool(const ImmunizationRecord &)> &Matches)
{
    return modShared::ReadBackRecords(QStringLiteral("TAVVIMM GET"), QString::number(Dfn),
                                      [&](const QString &line) { return Matches(ImmunizationRecord::fromLine(line)); });
}

// The patient's immunizations, read without a box; none when the read fails.
std::optional<QList<ImmunizationRecord>> readRecords(int Dfn)
{
    const modShared::RpcReply reply = modShared::RunQuietRPCText(QStringLiteral("TAVVIMM GET"), QString::number(Dfn));
    // An error code in the reply counts as a failed read. Returned as an empty list, it would pass
    // for a patient without any entries, and older entries would later be taken for new ones.
    if (reply.failed || modShared::RPCErrorCode(reply.text) != 0)
        return std::nullopt;
    // Read as the read-back reads, so that every entry it can find is known.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QList<ImmunizationRecord> records;
    for (const QString &line : reply.text.split(breaks, Qt::SkipEmptyParts))
        records << ImmunizationRecord::fromLine(line);
    return records;
}

} // namespace

// The kind is tested before any piece is read, because positions depend on it: a refusal has its
// entry number in piece 2 and its vaccine in piece 5, a vaccination has them in pieces 4 and 7.
bool IsSentEntry(const ImmunizationRecord &Record, const SentEntry &Sent)
{
    if (Sent.kind == SentEntry::Refusal) {
        if (Record.kind != QLatin1String("R"))
            return false;
        // A changed entry is settled by its number alone; vaccine, visit and known entries play no
        // part.
        if (!Sent.entry.isEmpty())
            return Record.piece(2).trimmed() == Sent.entry;
        // The key must be spelled as ReadEntryKeys spells it, prefix and trimmed number ("R^12"),
        // or a refusal from before the store would be taken for the new one.
        return Record.piece(5).trimmed() == Sent.vaccine && !Sent.known.contains(QStringLiteral("R^") + Record.piece(2).trimmed());
    }
    if (Record.kind != QLatin1String("I"))
        return false;
    if (!Sent.entry.isEmpty())
        return Record.piece(4).trimmed() == Sent.entry;
    if (Record.piece(7).trimmed() != Sent.vaccine || Sent.known.contains(QStringLiteral("I^") + Record.piece(4).trimmed()))
        return false;
    // "E" in piece 17 is what tells a historical vaccination from a current one. The visit is
    // compared for a current one only.
    const bool historical = Record.piece(17) == QLatin1String("E");
    if (Sent.kind == SentEntry::Historical)
        return historical;
    return !historical && Record.piece(16).trimmed() == Sent.visit;
}

zv::SentFields::Comparison CompareSentEntry(const ImmunizationRecord &Record, const SentEntry &Sent)
{
    return Sent.fields.compare(Record.held());
}

zv::SentFields RefusalFields(const modShared::RefusalSaveArgs &Args)
{
    zv::SentFields sent;
    sent.add(field::refusalDate, Args.refusedDate, SameEventDate);
    // A provider that is not set is left out of the comparison, so whatever provider the list
    // shows cannot count against the refusal.
    if (Args.provider)
        sent.add(field::provider, *Args.provider);
    return sent;
}

bool IsContraindicationOf(const ImmunizationRecord &Record, const QString &Vaccine, const QString &Reason)
{
    return Record.kind == QLatin1String("C") && modShared::EqualsNoCase(Record.piece(5).trimmed(), Vaccine.trimmed())
        && modShared::EqualsNoCase(Record.piece(4).trimmed(), Reason.trimmed());
}

EntryFound ReadBackEntry(int Dfn, const SentEntry &Sent)
{
    const std::optional<QList<ImmunizationRecord>> records = readRecords(Dfn);
    // The default EntryFound is Unreadable without field names, which UnshownEntryText answers
    // with "": the cause is the list, not a field.
    if (!records)
        return {};
    QList<ReadBack> verdicts;
    QStringList unshown;
    // More than one record can match, for instance two new vaccinations of the same vaccine at one
    // visit, so the loop does not stop at the first. A field name missing in several of them is
    // kept once.
    for (const ImmunizationRecord &r : *records) {
        if (!IsSentEntry(r, Sent))
            continue;
        const zv::SentFields::Comparison c = CompareSentEntry(r, Sent);
        verdicts << c.verdict;
        if (c.verdict == ReadBack::Unreadable) {
            for (const QString &name : c.unshown) {
                if (!unshown.contains(name))
                    unshown << name;
            }
        }
    }
    EntryFound out;
    out.found = zv::BestOf(verdicts);
    // The names go out only when the merged verdict is Unreadable; one record's gaps do not matter
    // once another has settled the question.
    if (out.found == ReadBack::Unreadable)
        out.unshown = unshown;
    // A new entry found where the entries before could not be read may be an older one.
    if (out.found == ReadBack::Found && Sent.entry.isEmpty() && Sent.knownUnread)
        out.found = ReadBack::Unreadable;
    return out;
}

QString UnshownEntryText(const EntryFound &Found, const QString &What)
{
    if (Found.found != ReadBack::Unreadable || Found.unshown.isEmpty())
        return {};
    return zv::UnshownFieldsText(What, Found.unshown, QStringLiteral("the patient's immunizations"));
}

std::optional<QStringList> ReadEntryKeys(int Dfn)
{
    const std::optional<QList<ImmunizationRecord>> records = readRecords(Dfn);
    if (!records)
        return std::nullopt;
    QStringList keys;
    // Contraindications and forecasts get no key, as IsSentEntry looks up vaccinations and
    // refusals alone.
    for (const ImmunizationRecord &r : *records) {
        if (r.kind == QLatin1String("I"))
            keys << QStringLiteral("I^") + r.piece(4).trimmed();
        else if (r.kind == QLatin1String("R"))
            keys << QStringLiteral("R^") + r.piece(2).trimmed();
    }
    return keys;
}

ReadBack ReadBackEntryNumber(int Dfn, const QString &Kind, const QString &Entry)
{
    return readBack(Dfn, [&](const ImmunizationRecord &r) {
        // The entry number is in piece 4 of a vaccination and in piece 2 of the other kinds. Entry
        // is compared as given, so it must come without blanks around it.
        return r.kind == Kind && r.piece(Kind == QLatin1String("I") ? 4 : 2).trimmed() == Entry;
    });
}

ReadBack ReadBackContraindication(int Dfn, const QString &Vaccine, const QString &Reason, const QList<int> &Before)
{
    return readBack(Dfn, [&](const ImmunizationRecord &r) {
        // The number is converted just as ListedContraindications converts it, so that entries
        // listed before the store are recognized in Before. With Before empty, any
        // contraindication of the same vaccine and reason counts.
        return IsContraindicationOf(r, Vaccine, Reason) && !Before.contains(r.piece(2).trimmed().toInt());
    });
}

std::optional<QList<int>> ListedContraindications(int Dfn, const QString &Vaccine, const QString &Reason)
{
    const std::optional<QList<ImmunizationRecord>> records = readRecords(Dfn);
    // None and an empty list must stay apart: MayStoreContraindication stores without a question
    // on an empty list, but asks when nothing could be read.
    if (!records)
        return std::nullopt;
    QList<int> entries;
    for (const ImmunizationRecord &r : *records) {
        if (IsContraindicationOf(r, Vaccine, Reason))
            entries << r.piece(2).trimmed().toInt();
    }
    return entries;
}

bool MayStoreContraindication(int Dfn, const QString &Vaccine, const QString &Reason, std::optional<QList<int>> *Listed)
{
    const std::optional<QList<int>> listed = ListedContraindications(Dfn, Vaccine, Reason);
    // Filled before the question is put, so the caller has the list whichever way the user
    // answers.
    if (Listed)
        *Listed = listed;
    // Only a list that was read and holds no such entry passes without a question.
    if (listed && listed->isEmpty())
        return true;
    return ConfirmContraindicationAgain(Reason.trimmed() + QStringLiteral(" for ") + Vaccine.trimmed(), !listed);
}

bool ConfirmContraindicationAgain(const QString &Named, bool Unread)
{
    const QString text = Unread ? QStringLiteral("It cannot be told whether ") + Named
                                      + QStringLiteral(" is already a contraindication of this patient: the patient's "
                                                       "immunizations could not be read. Add it?")
                                : Named + QStringLiteral(" is already a contraindication of this patient. Add it again?");
    // No is the default button, so pressing Enter by habit does not store a second
    // contraindication.
    return zv::ui::messageBox(text, QStringLiteral("Contraindication on File"),
                              zv::ui::MB_YESNO | zv::ui::MB_ICONQUESTION | zv::ui::MB_DEFBUTTON2)
        == zv::ui::IDYES;
}

QString ContraindicationReasonName(int Reason)
{
    const modShared::RpcReply reply = modShared::RunQuietRPCText(QStringLiteral("TAVVIMM GETCONT"), QString());
    if (reply.failed || modShared::RPCErrorCode(reply.text) != 0)
        return {};
    for (const QString &line : modShared::ReplyRecords(reply.text)) {
        // The number is compared as text, so reason 4 matches a first piece of "4" but not "04". A
        // reason that is not listed ends in "", the same as a failed read.
        if (modShared::GetPiece(line, zv::caret, 1).trimmed() == QString::number(Reason))
            return modShared::GetPiece(line, zv::caret, 2);
    }
    return {};
}

} // namespace zvVaccination
