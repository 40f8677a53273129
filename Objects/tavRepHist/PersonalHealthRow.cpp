/*
 * Turns "^"-delimited records into grid rows with a key, a lock flag and one line of text.
 * fromReply cuts a reply into lines and fromLine picks the layout by type, with visitRow doing the
 * work for the kinds tied to a visit. The text grows through AppendField, which puts "; " before a
 * field only when text is already there, so the order of the calls is the order on screen and a
 * date prefix has to be added last.
 */
#include "Objects/tavRepHist/PersonalHealthRow.h"

#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/records/RecordReply.h"
#include "Objects/shared/records/RefusalRecord.h"
#include "Objects/tavRepHist/RecordTypes.h"
#include "platform/text/AsciiCase.h"

namespace KEPtavRepHist {

using modShared::RecordPieces;

namespace {

// One CR LF line of a list reply, read as the kind's row afterwards.
struct ReplyLine
{
    QString text;
    static ReplyLine fromLine(QStringView Line) { return {Line.toString()}; }
};

QString beforeBar(const QString &piece)
{
    return piece.section(QLatin1Char('|'), 0, 0);
}

// Unlike beforeBar, which returns a piece without "|" whole, this gives "" for it; later bars stay
// in the result.
QString afterBar(const QString &piece)
{
    const qsizetype bar = piece.indexOf(QLatin1Char('|'));
    return bar < 0 ? QString() : piece.mid(bar + 1);
}

void appendFields(QStringView record, QString &text, std::initializer_list<std::pair<int, const char *>> fields,
                  bool keepCase = false)
{
    for (const auto &[n, label] : fields)
        AppendField(record, text, n, QString::fromLatin1(label), keepCase);
}

// The kinds whose rows are dated by piece 3 and belong to its visit.
PersonalHealthRow visitRow(const char *prefix, QStringView line, std::initializer_list<std::pair<int, const char *>> fields)
{
    const RecordPieces p(line);
    PersonalHealthRow row;
    // The prefix keeps rows of different kinds apart when their record numbers are equal: record
    // 12 is "IF^12" in one kind and "FS^12" in another.
    row.rowKey = QString::fromLatin1(prefix) + p[1];
    row.recordKey = p[1];
    row.visit = afterBar(p[3]);
    row.lock = p[2];
    appendFields(line, row.text, fields);
    // Prepended after the fields, because a date already in the text would make the first field
    // start with "; ".
    row.text.prepend(DatePrefix(line, 3));
    return row;
}

} // namespace

// Words part at blanks and at commas, which stay as they are.
static QString properCase(const QString &value)
{
    return modShared::ProperCase(value, u",");
}

void AppendField(QStringView Record, QString &Text, int N, const QString &Label, bool KeepCase)
{
    // An empty part before the bar skips the field even when a code follows it, as in "|5".
    const QString value = beforeBar(RecordPieces(Record)[N]);
    if (value.isEmpty())
        return;
    if (!Text.isEmpty())
        Text += QStringLiteral("; ");
    if (!Label.isEmpty())
        Text += Label + QLatin1Char('=');
    Text += KeepCase ? value : properCase(value);
}

QString DatePrefix(QStringView Record, int N)
{
    const QString date = modShared::FMDateToText(beforeBar(RecordPieces(Record)[N]), false);
    return date.isEmpty() ? QString() : date + QStringLiteral(": ");
}

// Pieces 1 to 3 are pounds, ounces and kilograms. With 7, 2 and 3.2 the text is "Birth Weight=7
// lbs 2 ozs (3.2 kgs) ". The pounds are written even when empty; the other two are left out then.
QString BirthWeightText(QStringView Record)
{
    const RecordPieces p(Record);
    // Only the exact text "1" is singular, so "1.0" takes the plural.
    const auto plural = [](const QString &n) { return n == QLatin1String("1") ? QStringLiteral(" ") : QStringLiteral("s "); };
    QString text = QStringLiteral("Birth Weight=") + p[1] + QStringLiteral(" lb") + plural(p[1]);
    if (!p[2].isEmpty())
        text += p[2] + QStringLiteral(" oz") + plural(p[2]);
    if (!p[3].isEmpty())
        text += QLatin1Char('(') + p[3] + QStringLiteral(" kg") + (p[3] == QLatin1String("1") ? QStringLiteral(") ") : QStringLiteral("s) "));
    return text;
}

// Type "LAB" with item "GLUCOSE" gives "GLUCOSE (Lab)". The names are compared exactly, so a
// difference in case alone still shows both.
QString RefusalText(const QString &TypeName, const QString &ItemName)
{
    if (ItemName.isEmpty())
        return TypeName;
    if (TypeName == ItemName)
        return ItemName;
    return ItemName + QStringLiteral(" (") + properCase(TypeName) + QLatin1Char(')');
}

PersonalHealthRow PersonalHealthRow::fromLine(int Type, QStringView Line, int Dfn)
{
    PersonalHealthRow row;
    switch (Type) {
    case ReproductiveHistory: {
        const RecordPieces p(Line);
        row.rowKey = QStringLiteral("REPR");
        row.recordKey = QString::number(Dfn);
        // The upper-cased piece is itself passed as a record, so it is read as piece 1; the case
        // is kept, or proper case would undo the capitals.
        AppendField(zv::text::asciiUpper(p[1]), row.text, 1, QString(), true);
        appendFields(Line, row.text, {{2, "LMP"}, {3, "Contraceptive Method"}, {6, "Pregnant: Est. Delivery"}, {5, "Determined by"}});
        break;
    }
    case BirthMeasurements:
        row.rowKey = QStringLiteral("BMSR");
        row.recordKey = QString::number(Dfn);
        row.text = BirthWeightText(Line);
        // The order and the ages are as the user typed them ("3M": three months, not "3m").
        appendFields(Line, row.text, {{10, "Birth Order"}, {11, "Formula Started"}, {12, "Breast Stopped"}, {13, "Solids Started"}},
                     true);
        appendFields(Line, row.text, {{14, "Mother"}});
        break;
    case InfantFeeding:
        // The empty label makes the row show the feeding choice alone, without "=".
        row = visitRow("IF^", Line, {{4, ""}});
        break;
    case FunctionalStatus:
        row = visitRow("FS^", Line,
                       {{16, "Status Change"}, {17, "Caregiver"}, {4, "Toileting"}, {5, "Bathing"}, {6, "Dressing"},
                        {7, "Transfers"}, {8, "Feeding"}, {9, "Continence"}, {10, "Finances"}, {11, "Cooking"},
                        {12, "Shopping"}, {13, "Chores"}, {14, "Meds"}, {15, "Transportation"}});
        break;
    case AsthmaStatus:
        row = visitRow("AS^", Line,
                       {{4, "Severity"}, {5, "FEV"}, {6, "FEF"}, {7, "PEF"}, {8, "ETS"}, {9, "Particulates"},
                        {10, "Dust Mites"}, {11, "Mgt. Plan"}});
        break;
    case TreatmentContract:
        row = visitRow("TXC^", Line, {{5, "Initiated"}, {4, "Type"}, {6, "Provider"}});
        break;
    case Refusal: {
        const modShared::RefusalRecord r = modShared::RefusalRecord::fromLine(Line);
        row.rowKey = QStringLiteral("REF^") + r.refusalIen;
        row.recordKey = r.refusalIen;
        row.lock = r.locked;
        row.text = RefusalText(r.typeName, r.itemName);
        AppendField(Line, row.text, 12, QStringLiteral("Comment"), true);
        row.text.prepend(DatePrefix(Line, 9));
        break;
    }
    default:
        break;
    }
    // Set after the switch because visitRow returns a whole new row, which would overwrite an
    // earlier value. An unknown type gives a row with only its type filled in.
    row.type = Type;
    return row;
}

QList<PersonalHealthRow> PersonalHealthRow::fromReply(int Type, const QString &Reply, int Dfn)
{
    QList<PersonalHealthRow> rows;
    for (const ReplyLine &line : modShared::ReadReplyRecords<ReplyLine>(Reply))
        rows << fromLine(Type, line.text, Dfn);
    return rows;
}

} // namespace KEPtavRepHist
