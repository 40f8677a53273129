/*
 * Works out what a store or a delete left on the server by reading the image list again and
 * comparing it with what was sent. For a store, FilingValues turns the sent entries into named
 * fields, FilingSent gives each its comparing rule, FilingHeld builds the same fields from a
 * listed record, and FiledRecordsIn keeps the records that may be the one filed. For a delete,
 * DeleteImageRecord looks for the record's number in the list when the call did not succeed. The
 * field names are the keys that join the sent side to the held side, so both must spell them
 * alike.
 */
#include "imaging/server/ImageReadBack.h"

#include "common/dates/DateFunctions.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "controls/dates/DateRoutines.h"
#include "imaging/server/zvrImaging.h"
#include "platform/text/AsciiCase.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace zvImaging70 {

using zv::Piece;

namespace {

// These texts must match the second column of the table in fieldOf: FilingValues and FilingSent
// choose a field's treatment by comparing its name with them.
const QString patientField = QStringLiteral("the patient");
const QString groupField = QStringLiteral("the image group");
const QString descriptionField = QStringLiteral("the short description");
const QString dateField = QStringLiteral("the date");
const QString typeField = QStringLiteral("the object type");
const QString classField = QStringLiteral("the image class");
const QString fileTypeField = QStringLiteral("the file type");
const QString categoryField = QStringLiteral("the category");
const QString longDescriptionField = QStringLiteral("the long description");

// The entries that file a value of the record, by the name the user knows each by; the rest
// (the user, "NOW", the abstract's location, a group record's second description) are none.
QString fieldOf(const QString &Subscript)
{
    static const QList<std::pair<const char *, const char *>> names{
        {"magDFN", "the patient"},
        {"DATETIMEPROC", "the date"},
        {"PROC", "the image class"},
        {"DESC", "the short description"},
        {"GROUP", "the image group"},
        {"OBJTYPE", "the object type"},
        {"FileExt", "the file type"},
        {"DESCCAT", "the category"},
        {"PATHACCNO", "the accession number"},
        {"PATHSPECDSC", "the specimen"},
        {"PATHSPECNO", "the specimen number"},
        {"PATHSTAIN", "the stain"},
        {"PATHMICRO", "the objective"},
    };
    for (const auto &[subscript, name] : names) {
        if (Subscript == QLatin1String(subscript))
            return QString::fromLatin1(name);
    }
    return {};
}

// A date sent empty is the server's choice (now); otherwise the same day, and the same minute
// where both carry a time.
bool sameDate(const QString &Sent, const QString &Held)
{
    if (Sent.trimmed().isEmpty())
        return true;
    const double sent = FilingDate(Sent);
    const double held = FilingDate(Held);
    // When either text is no date FilingDate knows, only the same text counts as the same date.
    if (sent <= 0 || held <= 0)
        return zv::SameText(Sent, Held);
    // The whole part of a FileMan date is the day and the fraction is the time, so floor()
    // compares days alone.
    if (std::floor(sent) != std::floor(held))
        return false;
    const bool sentTime = sent != std::floor(sent);
    const bool heldTime = held != std::floor(held);
    // Four decimals hold hours and minutes: "3240107.103" and "Jan 07, 2024@10:30:00" both come to
    // 32401071030. A side without a time matches on the day alone.
    return !sentTime || !heldTime || std::lround(sent * 10000) == std::lround(held * 10000);
}

QString fileType(const QString &Text)
{
    const QString type = zv::text::asciiUpper(Text.trimmed());
    if (type == QLatin1String("JPEG"))
        return QStringLiteral("JPG");
    if (type == QLatin1String("TIFF"))
        return QStringLiteral("TIF");
    return type;
}

bool sameFileType(const QString &Sent, const QString &Held)
{
    return fileType(Sent) == fileType(Held);
}

// The category a record's viewer text names, as its identifier; empty when it names none.
QString categoryNamed(const QString &Name)
{
    if (Name.trimmed().isEmpty())
        return {};
    // A category line holds the name in piece 1 and the identifier in piece 2. If the categories
    // cannot be read the result is empty, so FilingHeld leaves the field unset and does not report
    // a different category.
    try {
        for (const QString &line : GetDescCats()) {
            if (zv::SameText(Piece(line, u'^', 1), Name))
                return Piece(line, u'^', 2);
        }
    } catch (const std::exception &) {
    }
    return {};
}

} // namespace

bool ReadImageRecords(int Patient, const QString &Group, QStringList &Records)
{
    Records.clear();
    // Without a connection no call is attempted, and the caller gets false, which is not the same
    // as an empty list.
    if (SessionGone())
        return false;
    try {
        // A Group of "0" means no group, just as an empty one does; FilingHeld keeps to the same
        // rule.
        if (!Group.isEmpty() && Group != QLatin1String("0"))
            GetGroupImages(Records, Group);
        else
            GetPatientImages(Records, Patient);
    } catch (const std::exception &) {
        Records.clear();
        return false;
    }
    // The first line is the reply's header. A reply with nothing in it is still a successful read
    // of no records.
    if (!Records.isEmpty())
        Records.removeFirst();
    return true;
}

ReadBack ImageOnFile(int Patient, const QString &Group, const QString &Ien)
{
    QStringList records;
    const bool read = ReadImageRecords(Patient, Group, records);
    return ImageListed(read, records, Ien);
}

ReadBack ImageListed(bool Read, const QStringList &Records, const QString &Ien)
{
    // A delete sends the record's number alone.
    zv::SentFields sent;
    sent.add(QStringLiteral("the image"), Ien);
    // The number is piece 2 of a record, and the verdict comes from the same field comparison that
    // filings use.
    return zv::FindRecord(Read, Records, [&](const QString &record) {
        return sent.verdict(zv::HeldFields().set(QStringLiteral("the image"), Piece(record, u'^', 2))) == ReadBack::Found;
    });
}

FieldValues FilingValues(const FilingEntries &Entries)
{
    FieldValues values;
    QStringList longDescription;
    for (const auto &[subscript, entry] : Entries) {
        // An entry is a field number, "^" and the value, so "10^Consent" gives "Consent".
        // section() takes all that follows the first "^".
        const QString value = entry.section(QLatin1Char('^'), 1);
        if (subscript.startsWith(QLatin1String("LONGDES"))) {
            longDescription << value;
            continue;
        }
        const QString name = fieldOf(subscript);
        // An entry sent empty files nothing a record could show.
        if (name.isEmpty() || (value.trimmed().isEmpty() && name != dateField))
            continue;
        values.append({name, value});
    }
    // The LONGDES lines arrive in order and become one field again, placed after the others.
    if (!longDescription.isEmpty())
        values.append({longDescriptionField, longDescription.join(QLatin1Char('\n'))});
    return values;
}

zv::SentFields FilingSent(const FieldValues &Values)
{
    zv::SentFields sent;
    for (const auto &[name, value] : Values) {
        if (name == dateField)
            sent.add(name, value, sameDate);
        else if (name == fileTypeField)
            sent.add(name, value, sameFileType);
        else if (name == patientField || name == groupField || name == typeField)
            sent.add(name, value, zv::SameNumber);
        else
            sent.add(name, value);
    }
    return sent;
}

zv::HeldFields FilingHeld(const QString &Record, int Patient, const QString &Group)
{
    zv::HeldFields held;
    // A record is taken to belong to the patient and group whose list was read, so the caller must
    // pass the same two values that it read the list with.
    held.set(patientField, QString::number(Patient));
    if (!Group.isEmpty() && Group != QLatin1String("0"))
        held.set(groupField, Group);
    held.set(descriptionField, Piece(Record, u'^', 5));
    held.set(dateField, Piece(Record, u'^', 6));
    held.set(typeField, Piece(Record, u'^', 7));
    held.set(classField, Piece(Record, u'^', 8));
    // The folder is cut off before the dot is looked for, so that a dot in a folder's name is not
    // taken for the extension: "A.1\B12.TIF" gives "TIF", and "A.1\B12" gives no file type.
    QString file = Piece(Record, u'^', 3);
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    file = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    if (const qsizetype dot = file.lastIndexOf(QLatin1Char('.')); dot >= 0)
        held.set(fileTypeField, file.mid(dot + 1));
    // The viewer's text after the class names an administrative document's category.
    if (const QString category = categoryNamed(Piece(Record, u'^', 9)); !category.isEmpty())
        held.set(categoryField, category);
    return held;
}

// Accepts two forms: a FileMan number, returned as it is, and a month name with day and year, with
// or without a time. Text of neither form, or naming a day that does not exist, gives 0, which
// callers must treat as no date.
double FilingDate(const QString &Text)
{
    const QString text = Text.trimmed();
    static const QRegularExpression fileMan(QStringLiteral("^\\d{7}(\\.\\d{1,6})?$"));
    if (fileMan.match(text).hasMatch())
        return text.toDouble();
    static const QRegularExpression external(
        QStringLiteral("^([A-Za-z]{3})[A-Za-z]*\\s*(\\d{1,2}),\\s*(\\d{4})(?:@(\\d{1,2}):?(\\d{2})(?::?(\\d{2}))?)?$"));
    const QRegularExpressionMatch match = external.match(text);
    if (!match.hasMatch())
        return 0;
    static const QStringList months{QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"), QStringLiteral("APR"),
                                    QStringLiteral("MAY"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AUG"),
                                    QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")};
    // Only the first three letters of the month count, in either case. An unknown month makes
    // indexOf return -1 and month 0, which the next test turns away.
    const int month = int(months.indexOf(zv::text::asciiUpper(match.captured(1)))) + 1;
    const int day = match.captured(2).toInt();
    const int year = match.captured(3).toInt();
    if (month <= 0 || !QDate::isValid(year, month, day))
        return 0;
    // FileMan counts years from 1700: January 7, 2024 is 324 * 10000 + 100 + 7 = 3240107.
    double date = (year - 1700) * 10000 + month * 100 + day;
    if (!match.captured(4).isEmpty()) {
        const int hour = match.captured(4).toInt();
        const int minute = match.captured(5).toInt();
        const int second = match.captured(6).toInt();
        if (hour > 24 || minute > 59 || second > 59)
            return 0;
        // The time becomes the six decimals HHMMSS: 10:30:00 adds 103000 / 1000000 = 0.103.
        // Seconds left out count as 0.
        date += (hour * 10000 + minute * 100 + second) / 1000000.0;
    }
    return date;
}

bool FiledRecords(int Patient, const QString &Group, const zv::SentFields &Sent, double Since, const QStringList &Known,
                  QList<FiledCandidate> &Records)
{
    Records.clear();
    QStringList all;
    if (!ReadImageRecords(Patient, Group, all))
        return false;
    // Since and Known narrow the list to what this save can have made; the field comparison then
    // decides among those left.
    FiledRecordsIn(all, Patient, Group, Sent, Since, Known, Records);
    return true;
}

void FiledRecordsIn(const QStringList &All, int Patient, const QString &Group, const zv::SentFields &Sent, double Since,
                    const QStringList &Known, QList<FiledCandidate> &Records)
{
    Records.clear();
    for (const QString &record : All) {
        const QString ien = Piece(record, u'^', 2);
        // Known holds the numbers of records that are not to be considered. A record without a
        // number could not be told apart from them, so it is skipped too.
        if (ien.isEmpty() || Known.contains(ien))
            continue;
        bool ok = false;
        const double captured = Piece(record, u'^', 24).toDouble(&ok);
        // Piece 24 must be a number even when Since is 0. One second is 0.000001 in FileMan form,
        // so the 1e-7 absorbs rounding in the double without admitting a record from a second
        // earlier.
        if (!ok || captured < Since - 1e-7)
            continue;
        const zv::SentFields::Comparison comparison = Sent.compare(FilingHeld(record, Patient, Group));
        // Only a record that contradicts a sent field is dropped. One that cannot show some field
        // stays, with its comparison, for the caller to judge.
        if (comparison.verdict != ReadBack::Missing)
            Records.append({record, comparison});
    }
    // The higher record number is taken as the newer record. The numbers are compared as integers,
    // since as text "999" would come after "1000".
    std::stable_sort(Records.begin(), Records.end(), [](const FiledCandidate &a, const FiledCandidate &b) {
        return Piece(a.record, u'^', 2).toLongLong() > Piece(b.record, u'^', 2).toLongLong();
    });
}

double FilingClock()
{
    double now = 0;
    try {
        // A little early: the clock asked is the host's estimate of the one the server files
        // by. A record filed in between by another save has its picture, and is never taken.
        const QDateTime asked = zv::SessionNow().toQDateTime();
        if (!asked.isValid())
            return 0;
        now = zv::DateToFMDate(zv::TDateTime::fromQDateTime(asked.addSecs(-FilingClockSlackSeconds)));
    } catch (const std::exception &) {
        return 0;
    }
    // Cuts the seconds off, so 3240107.103045 becomes 3240107.103. Rounding down keeps the start
    // of the filing's own minute inside the range.
    return std::floor(now * 10000 + 1e-6) / 10000;
}

bool SessionGone()
{
    try {
        return zv::zvSession()->ConnectionState() <= 0;
    } catch (const std::exception &) {
        // A host that cannot say is taken at its word when its calls are made.
        return false;
    }
}

QString SignOnAgainWay()
{
    try {
        const zv::com::Variant way = zv::zvSession()->GetProperty(zv::SignOnAgainKey());
        return way.isNull() || way.isEmpty() ? QString() : way.toString();
    } catch (const std::exception &) {
        return {};
    }
}

// The state comes from the call, or from the list when the call did not report success. The error
// and outcome stay those of the call even when the list shows the record gone, so a caller must
// look at the state before it shows the error.
DeleteResult DeleteImageRecord(const QString &Ien, int Patient, const QString &Group)
{
    DeleteResult result;
    if (DeleteImage(Ien, result.error, &result.outcome)) {
        result.state = Deletion::Deleted;
        return result;
    }
    switch (ImageOnFile(Patient, Group, Ien)) {
    case ReadBack::Missing: result.state = Deletion::Deleted; break;
    case ReadBack::Found: result.state = Deletion::Kept; break;
    case ReadBack::Unreadable:
        // A refusal is the server's word; a lost reply with no list says nothing.
        result.state = result.lost() ? Deletion::Unknown : Deletion::Kept;
        break;
    }
    return result;
}

} // namespace zvImaging70
