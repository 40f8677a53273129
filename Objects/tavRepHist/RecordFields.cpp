/*
 * Describes, for each kind of record, how the fields of a save argument compare with the record
 * line read back. Each description holds two functions: sent cuts the argument into named values
 * with a comparison rule, and held cuts the line into values under the same names. Most kinds come
 * from a table of piece numbers through fromTable; birth measurements, reproductive history and
 * refusals build their own pair. RecordFieldsOf picks the description by name space. A field's
 * name is what ties its two sides together, so it must be spelled alike in both.
 */
#include "Objects/tavRepHist/RecordFields.h"

#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/forms/entry/RefusalFields.h"
#include "Objects/shared/records/RefusalRecord.h"
#include "Objects/shared/records/RefusalSaveArgs.h"
#include "Objects/tavRepHist/FunctionalStatusItems.h"
#include "common/mstrings/RecordPieces.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <iterator>

namespace KEPtavRepHist {
namespace {

// How a record line shows a field sent in one piece.
enum class Shown {
    Text,   // as text; a coded piece by its shown text before "|"
    Code,   // a coded piece by its code after "|" (a plain piece as it is)
    Number, // a number, "0.50" and ".5" alike
    Day,    // a date text ("03/01/2024", "3/1/2024", a time after "@" aside)
    Stamp,  // sent as a FileMan date and time, shown as "mm/dd/yyyy@hh:mm"
    Place,  // sent as "VEN.`301" or "LOC.`12", shown as "NAME|301;EWDTVNDR("
};

// One row of a comparison table. The same field often sits at different positions in the argument
// and the line, so both are given, and shown selects the rule as well as the way the line's piece
// is prepared.
struct Field
{
    const char *name;
    int argumentPiece; // 1-based; a piece the argument does not hold is not sent
    int linePiece;     // 1-based
    Shown shown;
};

QString textPart(const QString &Piece)
{
    return Piece.section(QLatin1Char('|'), 0, 0);
}

// Only the part between the first and second bar is taken: "HIGH|3" gives "3". Without a bar the
// whole piece counts as the code.
QString codePart(const QString &Piece)
{
    return Piece.contains(QLatin1Char('|')) ? Piece.section(QLatin1Char('|'), 1, 1) : Piece;
}

// A time after "@" or a blank is cut off before parsing, so "3/1/2024 10:15" reads as 1 March
// 2024. Text in neither format gives an invalid date, which the callers test for.
QDate dayOf(const QString &Text)
{
    const QString day = Text.section(QLatin1Char('@'), 0, 0).section(QLatin1Char(' '), 0, 0).trimmed();
    const QDate date = QDate::fromString(day, QStringLiteral("MM/dd/yyyy"));
    return date.isValid() ? date : QDate::fromString(day, QStringLiteral("M/d/yyyy"));
}

bool sameDay(const QString &Sent, const QString &Held)
{
    // Two empty values agree; an empty one never matches a filled one.
    if (Sent.trimmed().isEmpty() || Held.trimmed().isEmpty())
        return Sent.trimmed().isEmpty() && Held.trimmed().isEmpty();
    const QDate sent = dayOf(Sent);
    // A sent text that is no calendar date in these formats is compared as text. When it is a
    // date, an unreadable held value yields an invalid date and so counts as different.
    return sent.isValid() ? sent == dayOf(Held) : zv::SameText(Sent, Held);
}

// "mm/dd/yyyy@hh:mm" as a FileMan date and time ("3240115.143"); "" when it is none.
QString fileManStamp(const QString &Shown)
{
    const QDate date = dayOf(Shown);
    if (!date.isValid())
        return {};
    // FileMan counts years from 1700: 01/15/2024 gives 324 * 10000 + 100 + 15 = 3240115.
    QString stamp = QString::number((date.year() - 1700) * 10000 + date.month() * 100 + date.day());
    const QTime time = QTime::fromString(Shown.section(QLatin1Char('@'), 1, 1).trimmed(), QStringLiteral("hh:mm"));
    // Hours and minutes are padded to two digits, since they are read as decimals: 08:05 must give
    // ".0805". Midnight or an unreadable time leaves the day alone.
    if (time.isValid() && (time.hour() || time.minute()))
        stamp += QLatin1Char('.') + QStringLiteral("%1%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
    return stamp;
}

// The held stamp is first put into FileMan form. The comparison is numeric because trailing zeros
// may differ: 3240115.1430 and 3240115.143 are the same minute.
bool sameStamp(const QString &Sent, const QString &Held)
{
    if (Sent.trimmed().isEmpty() || Held.trimmed().isEmpty())
        return Sent.trimmed().isEmpty() && Held.trimmed().isEmpty();
    return zv::SameNumber(Sent, fileManStamp(Held));
}

// "NAME|301;EWDTVNDR(" as the form sends it: "VEN.`301".
QString placeSent(const QString &Shown)
{
    // For "NAME|301;EWDTVNDR(" the code is "301;EWDTVNDR(", which parts into the number 301 and
    // the file "EWDTVNDR(". A piece without a number gives "", and a number from another file
    // keeps its code unchanged.
    const QString code = codePart(Shown);
    const QString ien = code.section(QLatin1Char(';'), 0, 0);
    const QString file = code.section(QLatin1Char(';'), 1);
    if (ien.isEmpty())
        return {};
    if (file.startsWith(QLatin1String("EWDTVNDR")))
        return QStringLiteral("VEN.`") + ien;
    if (file.startsWith(QLatin1String("EWDTLOC")))
        return QStringLiteral("LOC.`") + ien;
    return code;
}

// Works as a pair with heldOf. Days and stamps are converted inside their rules, so heldOf passes
// those pieces raw; a place is already in its sent form when it gets here, so plain text
// comparison is enough.
zv::SameValue ruleOf(Shown How)
{
    switch (How) {
    case Shown::Number: return zv::SameNumber;
    case Shown::Day: return sameDay;
    case Shown::Stamp: return sameStamp;
    case Shown::Code: return modShared::SameEntry;
    case Shown::Text:
    case Shown::Place: break;
    }
    return zv::SameText;
}

QString heldOf(Shown How, const QString &Piece)
{
    switch (How) {
    case Shown::Text: return textPart(Piece);
    case Shown::Code: return codePart(Piece);
    case Shown::Place: return placeSent(Piece);
    case Shown::Number:
    case Shown::Day:
    case Shown::Stamp: break;
    }
    return Piece;
}

// Both functions capture the table by value, because they are called after this function has
// returned and the callers pass temporary lists.
RecordFields fromTable(const QList<Field> &Fields)
{
    RecordFields fields;
    fields.sent = [Fields](const QString &Argument) {
        const QStringList a = Argument.split(QLatin1Char('^'));
        zv::SentFields sent;
        for (const Field &f : Fields) {
            // Table positions count from 1 and list indexes from 0. A field beyond the end of a
            // short argument is left out, not treated as sent empty.
            if (f.argumentPiece <= a.size())
                sent.add(QString::fromLatin1(f.name), a.at(f.argumentPiece - 1), ruleOf(f.shown));
        }
        return sent;
    };
    fields.held = [Fields](const QString &Line) {
        const zv::RecordPieces p(Line);
        zv::HeldFields held;
        for (const Field &f : Fields)
            held.set(QString::fromLatin1(f.name), heldOf(f.shown, p[f.linePiece]));
        return held;
    };
    return fields;
}

QList<Field> functionalStatusFields()
{
    // The fourteen items, sent in pieces 3 to 16, listed in pieces 4 to 17.
    static const char *const names[] = {"the toileting", "the bathing", "the dressing", "the transfers", "the feeding",
                                        "the continence", "the finances", "the cooking", "the shopping", "the housework",
                                        "the medications", "the transportation", "the change in status",
                                        "whether the patient is a caregiver"};
    // Stops the build when an item is added to the form's list without a name here; the order of
    // the two lists still has to be kept in step by hand, since they are joined by index.
    static_assert(std::size(names) == std::size(functionalStatusItems));
    QList<Field> fields;
    for (int i = 0; i < FunctionalStatusItemCount; ++i)
        fields << Field{names[i], 3 + i, FirstItemPiece + i, Shown::Text};
    return fields;
}

// The birth weight as sent ("7-2", "7 2", "3.4K", "3289G") and as listed: pounds, ounces,
// kilograms and grams, held joined by "|".
bool sameWeight(const QString &Sent, const QString &Held)
{
    const QStringList held = Held.split(QLatin1Char('|'));
    const QString sent = Sent.trimmed().toUpper();
    // An empty weight agrees only when all four held pieces are empty too.
    if (sent.isEmpty())
        return std::all_of(held.cbegin(), held.cend(), [](const QString &Piece) { return Piece.trimmed().isEmpty(); });
    // The unit letter decides which held piece counts: "3.4K" is compared with the kilograms at
    // index 2 and "3289G" with the grams at index 3. Lower-case letters work as well, since the
    // text was upper-cased.
    if (sent.endsWith(QLatin1Char('K')))
        return zv::SameNumber(sent.chopped(1), held.value(2));
    if (sent.endsWith(QLatin1Char('G')))
        return zv::SameNumber(sent.chopped(1), held.value(3));
    const QStringList parts = sent.contains(QLatin1Char(' ')) ? sent.split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                                              : sent.split(QLatin1Char('-'));
    // Pounds and ounces must both be there: "7-2" is checked as 7 against the pounds and 2 against
    // the ounces, and any other number of parts counts as different.
    return parts.size() == 2 && zv::SameNumber(parts[0], held.value(0)) && zv::SameNumber(parts[1], held.value(1));
}

RecordFields birthMeasurements()
{
    // The five pieces after the weight: sent in 3 to 7, listed in 10 to 14.
    static const char *const names[] = {"the birth order", "when formula started", "when breast feeding stopped",
                                        "when solids started", "the mother"};
    RecordFields fields;
    fields.sent = [](const QString &Argument) {
        const QStringList a = Argument.split(QLatin1Char('^'));
        zv::SentFields sent;
        sent.add(QStringLiteral("the birth weight"), a.value(1), sameWeight);
        // The mother is a coded entry and gets the entry rule, matched by codePart on the held
        // side; the other four pass an empty rule. value() gives "" for a piece missing from the
        // argument, so all six fields are added every time.
        for (int i = 0; i < 5; ++i)
            sent.add(QString::fromLatin1(names[i]), a.value(2 + i), i == 4 ? zv::SameValue(modShared::SameEntry) : zv::SameValue());
        return sent;
    };
    fields.held = [](const QString &Line) {
        const zv::RecordPieces p(Line);
        zv::HeldFields held;
        // The four weight pieces travel as one value because the sent weight may be in any of
        // their units; sameWeight splits them again by position.
        held.set(QStringLiteral("the birth weight"), QStringList{p[1], p[2], p[3], p[4]}.join(QLatin1Char('|')));
        for (int i = 0; i < 4; ++i)
            held.set(QString::fromLatin1(names[i]), p[10 + i]);
        held.set(QString::fromLatin1(names[4]), codePart(p[14]));
        return held;
    };
    return fields;
}

RecordFields reproductiveHistory()
{
    RecordFields fields;
    fields.sent = [](const QString &Argument) {
        const QStringList a = Argument.split(QLatin1Char('^'));
        zv::SentFields sent;
        sent.add(QStringLiteral("the gravida-para formula"), a.value(1))
            .add(QStringLiteral("the LMP"), a.value(2), sameDay)
            .add(QStringLiteral("the family planning method"), a.value(3))
            .add(QStringLiteral("the date family planning began"), a.value(4), sameDay);
        // The pregnancy flag, delivery date and method are pieces 6 to 8. A shorter argument
        // leaves the pregnancy fields out of the comparison.
        if (a.size() >= 8) {
            // The record shows a pregnancy by its delivery date and method alone: not pregnant
            // leaves both empty.
            const bool pregnant = a.value(5) == QLatin1String("1");
            sent.add(QStringLiteral("the estimated delivery date"), pregnant ? a.value(6) : QString(), sameDay)
                .add(QStringLiteral("how the delivery date was determined"), pregnant ? a.value(7) : QString());
        }
        return sent;
    };
    // The line lists the method in piece 5 and the delivery date in piece 6, the reverse of their
    // order in the argument; the names keep them matched.
    fields.held = [](const QString &Line) {
        const zv::RecordPieces p(Line);
        zv::HeldFields held;
        held.set(QStringLiteral("the gravida-para formula"), p[1])
            .set(QStringLiteral("the LMP"), p[2])
            .set(QStringLiteral("the family planning method"), p[3])
            .set(QStringLiteral("the date family planning began"), p[4])
            .set(QStringLiteral("how the delivery date was determined"), p[5])
            .set(QStringLiteral("the estimated delivery date"), p[6]);
        return held;
    };
    return fields;
}

RecordFields refusal()
{
    RecordFields fields;
    fields.sent = [](const QString &Argument) {
        const QStringList a = Argument.split(QLatin1Char('^'));
        modShared::RefusalSaveArgs args;
        args.refusalIen = a.value(0);
        args.typeName = a.value(1);
        args.itemIen = a.value(2);
        args.dfn = a.value(3);
        args.refusedDate = a.value(4);
        args.comment = a.value(5);
        // Provider and reason are set only when the argument holds their pieces; otherwise the
        // members keep their defaults instead of getting an empty text.
        if (a.size() > 6)
            args.provider = a.value(6);
        if (a.size() > 7)
            args.reason = a.value(7);
        return modShared::RefusalSentFields(args);
    };
    fields.held = [](const QString &Line) { return modShared::RefusalHeldFields(modShared::RefusalRecord::fromLine(Line)); };
    return fields;
}

} // namespace

// Name spaces are matched exactly, case included. In the first four tables each field sits one
// piece later in the line than in the argument.
RecordFields RecordFieldsOf(const QString &NameSpace)
{
    if (NameSpace == QLatin1String("TAVVIF"))
        return fromTable({{"the feeding choice", 3, 4, Shown::Code}});
    if (NameSpace == QLatin1String("TAVVELD"))
        return fromTable(functionalStatusFields());
    if (NameSpace == QLatin1String("TAVVAST"))
        return fromTable({{"the severity", 3, 4, Shown::Code},
                          {"the FEV 1", 4, 5, Shown::Number},
                          {"the FEF 25-75", 5, 6, Shown::Number},
                          {"the peak flow", 6, 7, Shown::Number},
                          {"the tobacco smoke", 7, 8, Shown::Text},
                          {"the particulate matter", 8, 9, Shown::Text},
                          {"the dust mites", 9, 10, Shown::Text},
                          {"the management plan", 10, 11, Shown::Text}});
    if (NameSpace == QLatin1String("TAVVTXC"))
        return fromTable({{"the contract type", 3, 4, Shown::Code},
                          {"the date initiated", 4, 5, Shown::Day},
                          {"the provider", 5, 6, Shown::Code}});
    // Here the two orders differ, so no fixed offset applies: who brought the patient in is sent
    // in piece 4 but listed in piece 7, and who was notified goes from 7 to 9.
    if (NameSpace == QLatin1String("TAVVER"))
        return fromTable({{"the urgency", 3, 4, Shown::Code},
                          {"who brought the patient in", 4, 7, Shown::Code},
                          {"the means of arrival", 5, 5, Shown::Code},
                          {"the other means of arrival", 6, 6, Shown::Text},
                          {"who was notified", 7, 9, Shown::Code},
                          {"the informant", 8, 8, Shown::Text},
                          {"the disposition", 9, 10, Shown::Code},
                          {"the other disposition", 10, 11, Shown::Text},
                          {"the departure", 11, 12, Shown::Stamp},
                          {"the departure against medical advice", 12, 13, Shown::Stamp},
                          {"the condition on departure", 13, 14, Shown::Text},
                          {"the place of transfer", 14, 15, Shown::Place}});
    if (NameSpace == QLatin1String("TAVBMSR"))
        return birthMeasurements();
    if (NameSpace == QLatin1String("TAVREP"))
        return reproductiveHistory();
    if (NameSpace == QLatin1String("TAVREF"))
        return refusal();
    // An unknown name space gets a default description, with neither function set here.
    return {};
}

} // namespace KEPtavRepHist
