/*
 * Reads the text arguments of calls, checks visits and dates, builds replies and looks up entries
 * of in-memory files. A lookup call reaches the handler that serveFiles installs through
 * chainHandler; the first piece of its argument picks a table, whose lookup finds, screens and
 * formats the entries. A call for a file number not in the list goes on to the handler installed
 * earlier. Unreadable numbers come back as 0 and unreadable dates as invalid ones, so callers must
 * test for these.
 */
#include "testkit/demo/DemoSupport.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/broker/ServerDates.h"
#include "testkit/demo/DemoRecords.h"

#include <QDateTime>
#include <QRegularExpression>

namespace zv::testkit::demo {

// n must be at least 1: section counts from 0 and takes a negative index from the end, so n = 0
// would give the last piece.
QString piece(const QString &text, int n)
{
    return text.section(caret, n - 1, n - 1);
}

RpcReply lines(const QStringList &records)
{
    QString text;
    for (const QString &record : records)
        text += record + QStringLiteral("\r\n");
    return RpcReply::text(text);
}

RpcReply errorReply(const QString &message, int code)
{
    return RpcReply::text(QLatin1Char('-') + QString::number(code) + caret + message);
}

// The whole trimmed text must be a number, so "12^3", "-4" and a value too large for int all give
// 0, which callers treat as no entry.
int ienOf(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
}

bool isOpenVisit(int visit)
{
    return openVisit(visit) != nullptr;
}

int patientOfVisit(int visit)
{
    const Visit *open = openVisit(visit);
    return open ? open->dfn : 0;
}

QString openVisitError(const QString &visit, const QString &dfn)
{
    const Visit *open = openVisit(ienOf(visit));
    if (!open)
        return QStringLiteral("The visit was not found or is closed.");
    if (ienOf(dfn) != open->dfn)
        return QStringLiteral("The patient does not match the visit.");
    return {};
}

// Years count from 1700: 5 March 2024 gives 324 * 10000 + 3 * 100 + 5 = 3240305. The date must be
// valid, as nothing here tests it.
QString fileManDay(QDate date)
{
    return QString::number((date.year() - 1700) * 10000 + date.month() * 100 + date.day());
}

QString dateText(QDate date)
{
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QDate readDate(const QString &text)
{
    QString fileMan = text.trimmed();
    if (fileMan.contains(QLatin1Char('/')))
        fileMan = parseServerDate(fileMan, QStringLiteral("X"), demo::now());
    // Drops a time after the point, so "3240305.1430" is read as 3240305. Text that is no number
    // becomes 0 and ends as an invalid date.
    const int day = fileMan.section(QLatin1Char('.'), 0, 0).toInt();
    if (day <= 0)
        return {};
    // 3240305 splits into 324 + 1700 = 2024, 32403 % 100 = 3 and 5. QDate rejects a month or day
    // of 00, so readPartialDate must catch those forms before it calls this.
    return QDate(day / 10000 + 1700, day / 100 % 100, day % 100);
}

PartialDate readPartialDate(const QString &text)
{
    static const QRegularExpression month(QStringLiteral("^(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
    static const QRegularExpression fileMan(QStringLiteral("^(\\d{3})(\\d{2})(\\d{2})$"));
    const QString t = text.trimmed();
    PartialDate d;
    // The imprecise forms are tried first; a full date, such as 3240305 with its day other than
    // 00, falls through to readDate and keeps the precision Day.
    if (const QRegularExpressionMatch m = month.match(t); m.hasMatch()) {
        d.first = QDate(m.captured(2).toInt(), m.captured(1).toInt(), 1);
        d.precision = PartialDate::Month;
    } else if (year.match(t).hasMatch()) {
        d.first = QDate(t.toInt(), 1, 1);
        d.precision = PartialDate::Year;
    } else if (const QRegularExpressionMatch m = fileMan.match(t); m.hasMatch() && m.captured(3) == QLatin1String("00")) {
        const int y = m.captured(1).toInt() + 1700;
        const int mm = m.captured(2).toInt();
        // "3240300" is March 2024; "3240000" has month 00 too, so it is kept as 1 January 2024
        // with the precision Year.
        d.first = QDate(y, mm == 0 ? 1 : mm, 1);
        d.precision = mm == 0 ? PartialDate::Year : PartialDate::Month;
    } else {
        d.first = readDate(t);
    }
    // A short number such as "305" decodes in readDate to 5 March 1700; this makes it invalid
    // instead of a date.
    if (d.first.isValid() && d.first.year() <= 1700)
        d.first = QDate();
    return d;
}

bool PartialDate::isFuture(QDate today) const
{
    // Compares only as finely as the date is known: with today 10 March 2024, "03/2024" and "2024"
    // are not in the future, but "04/2024" is.
    switch (precision) {
    case Year: return first.year() > today.year();
    case Month: return first > QDate(today.year(), today.month(), 1);
    case Day: return first > today;
    }
    return false;
}

QString PartialDate::text() const
{
    if (!first.isValid())
        return {};
    switch (precision) {
    case Year: return first.toString(QStringLiteral("yyyy"));
    case Month: return first.toString(QStringLiteral("MM/yyyy"));
    case Day: return dateText(first);
    }
    return {};
}

void chainHandler(LoopbackBrokerServer &server, const QString &rpc,
                  std::function<std::optional<RpcReply>(const RpcContext &call)> serve)
{
    // Fetched before setHandler replaces it, and kept by the new handler. The module installed
    // last is therefore asked first, and a plain setHandler for the same rpc afterwards would cut
    // off the whole chain.
    const RpcHandler before = server.handler(rpc);
    server.setHandler(rpc, [before, serve, rpc](const RpcContext &call) {
        if (std::optional<RpcReply> reply = serve(call))
            return *reply;
        if (before)
            return before(call);
        return RpcReply::error(1, QStringLiteral("Remote procedure not found: ") + rpc);
    });
}

namespace {

// ".07'=1" and ".03=1": one field compared with one value.
std::optional<bool> fieldScreen(const FileEntry &entry, const QString &screen)
{
    // The negated form has to be recognised first, because "'=" also contains "=": split at "="
    // alone, ".07'=1" would give the field ".07'".
    const bool negated = screen.contains(QStringLiteral("'="));
    const QString field = screen.section(negated ? QStringLiteral("'=") : QStringLiteral("="), 0, 0);
    const QString value = screen.section(negated ? QStringLiteral("'=") : QStringLiteral("="), 1);
    // A space or "$" before the operator means more than a plain field name; no value tells lookup
    // to use the file's own test.
    if (field.isEmpty() || field.contains(QLatin1Char(' ')) || field.contains(QLatin1Char('$')))
        return std::nullopt;
    // A field the entry lacks compares as empty text, so ".07'=1" keeps an entry without .07.
    const bool equal = entry.fields.value(field) == value;
    return negated ? !equal : equal;
}

} // namespace

RpcReply FileTable::lookup(const QStringList &arguments) const
{
    // List indexes are one below the piece numbers: index 1 is piece 2, the value. It is put in
    // upper case, as the fields are below, so that case does not matter.
    const QString value = arguments.value(1).toUpper();
    const QString screenText = arguments.value(6);
    int limit = arguments.value(4).toInt();
    if (limit <= 0 || limit > 250)
        limit = 250;
    QStringList fieldList = arguments.value(8).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (fieldList.isEmpty())
        fieldList << QStringLiteral(".01");

    QList<const FileEntry *> found;
    // An entry asked for by number still has to pass the screen below; an unknown number gives an
    // empty reply, not an error.
    if (value.startsWith(QLatin1Char('`'))) {
        if (const FileEntry *entry = find(ienOf(value.mid(1))))
            found << entry;
    } else {
        for (const FileEntry &entry : entries) {
            // An empty value matches every entry, which lists the file up to the limit.
            bool match = value.isEmpty();
            for (const QString &field : searchFields)
                match = match || entry.fields.value(field).toUpper().startsWith(value);
            if (match)
                found << &entry;
        }
    }
    QStringList records;
    for (const FileEntry *entry : found) {
        if (!screenText.isEmpty()) {
            const std::optional<bool> byField = fieldScreen(*entry, screenText);
            // The file's own test is asked only when the screen could not be read as a field
            // comparison.
            if (byField ? !*byField : (screen && !screen(*entry, screenText)))
                continue;
        }
        // The name always follows the IEN, even when .01 is also asked for; with no fields given
        // the record is "IEN^.01^.01".
        QStringList record{QString::number(entry->ien), entry->fields.value(QStringLiteral(".01"))};
        for (const QString &field : fieldList)
            record << entry->fields.value(field);
        records << record.join(caret);
        // Counted after screening, so entries that were screened out do not use up the limit.
        if (records.size() >= limit)
            break;
    }
    return lines(records);
}

const FileEntry *FileTable::find(int ien) const
{
    for (const FileEntry &entry : entries) {
        if (entry.ien == ien)
            return &entry;
    }
    return nullptr;
}

void serveFiles(LoopbackBrokerServer &server, QList<FileTable> files)
{
    // The handler holds its own copy of the tables, so changes to the caller's list after this
    // call are not seen.
    chainHandler(server, QStringLiteral("TAVUTL DICLKUP"), [files](const RpcContext &call) -> std::optional<RpcReply> {
        const QStringList arguments = call.request.paramText(1).split(caret);
        for (const FileTable &file : files) {
            if (file.number == arguments.value(0))
                return file.lookup(arguments);
        }
        return std::nullopt;
    });
}

} // namespace zv::testkit::demo
