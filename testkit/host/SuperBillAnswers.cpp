/*
 * Simulates the server behind super-bills and ICD pick lists, with a Layout naming the calls and
 * piece positions in which the two differ. After install the fixture sends each of those calls to
 * answer, which logs it, looks for a prepared refusal and then reads or changes the bills. Adding
 * a code notes its visit entry in coded, GETITEMS shows that entry beside the item, and removing
 * the entry takes it out again. The handlers hold this, so the object must outlive their use.
 */
#include "testkit/host/SuperBillAnswers.h"

#include "common/mstrings/Delimiters.h"
#include "common/mstrings/MFunctions.h"
#include "testkit/host/VisitFixture.h"

namespace zv::testkit {
namespace {

// Every line ends in CR LF, the last one too, and no lines give an empty text.
QString records(const QStringList &lines)
{
    QString out;
    for (const QString &line : lines)
        out += line + crlf;
    return out;
}

void setPiece(QString &text, int n, const QString &value)
{
    zv::SetPiece(text, u"^", value, n);
}

} // namespace

// An item's own number sits in piece 9 here and in piece 8 for the pick lists. The empty
// removeLogName makes a removal log its whole argument.
SuperBillAnswers::Layout SuperBillAnswers::superBills()
{
    return {.routine = QStringLiteral("TAVCPTPR"),
            .actions = {"GETCATS", "GETITEMS", "SETFREQ", "GETASSOC", "VSTASSOC", "GETLNAME", "SETNAME", "SETASSOC",
                        "DELASSOC", "SETACHK", "SETITEM", "SETCAT", "SETMGR", "OTHCATS", "CLONE", "CLONEOTH", "QUERY"},
            .itemPiece = 9,
            .codeCall = QStringLiteral("TAVVCPT SET"),
            .codePiece = 2,
            .removeCall = QStringLiteral("TAVUTL VFDEL"),
            .removePiece = 2,
            .removeLogName = QString()};
}

SuperBillAnswers::Layout SuperBillAnswers::icdPickLists()
{
    return {.routine = QStringLiteral("TAVICDPR"),
            .actions = {"GETCATS", "GETITEMS", "SETFREQ", "SETITEM", "SETNAME", "GETLNAME", "SETCAT", "GETMGRS",
                        "SETMGR", "OTHCATS", "CLONE", "CLONEOTH", "QUERY"},
            .itemPiece = 8,
            .codeCall = QStringLiteral("TAVVPOV SET"),
            .codePiece = 3,
            .removeCall = QStringLiteral("TAVVPOV DEL"),
            .removePiece = 1,
            .removeLogName = QStringLiteral("TAVVPOV")};
}

SuperBillAnswers::SuperBillAnswers(Layout layout)
    : m_layout(std::move(layout))
{
}

// Registers the same names that handles accepts. The fixture is kept by pointer, as answer draws
// entry numbers from it and logs deletes there, so it must live as long as calls are answered.
void SuperBillAnswers::install(VisitFixture &visit)
{
    m_visit = &visit;
    QStringList names{m_layout.codeCall, m_layout.removeCall};
    for (const QString &action : m_layout.actions)
        names << m_layout.routine + QLatin1Char(' ') + action;
    for (const QString &name : names)
        visit.on(name, [this](const FakeCall &call) { return answer(call); });
}

QString SuperBillAnswers::piece(const QString &text, int n)
{
    return zv::Piece(text, QStringLiteral("^"), n);
}

QString SuperBillAnswers::argumentText(const com::Variant &params)
{
    return VisitFixture::argumentText(params);
}

// With the super-bill layout "TAVCPTPR GETCATS" is accepted, while "TAVCPTPR GETMGRS" is not,
// since that action belongs to the pick lists alone.
bool SuperBillAnswers::handles(const QString &name) const
{
    if (name == m_layout.codeCall || name == m_layout.removeCall)
        return true;
    const QString prefix = m_layout.routine + QLatin1Char(' ');
    return name.startsWith(prefix) && m_layout.actions.contains(name.mid(prefix.size()));
}

// The result points into bills, so SETFREQ and SETITEM change the stored bill through it; it is
// null when no number matches.
SuperBillAnswers::Bill *SuperBillAnswers::bill(const QString &ien)
{
    for (Bill &b : bills) {
        if (QString::number(b.ien) == ien.trimmed())
            return &b;
    }
    return nullptr;
}

QString SuperBillAnswers::items(const Bill &b) const
{
    QStringList out;
    // Each record is copied on purpose: piece 6 is filled from coded for this answer only, and the
    // stored item keeps what it had. A code not on the visit gets an empty piece 6.
    for (QString record : b.items) {
        setPiece(record, 6, coded.value(piece(record, 1)));
        out << record;
    }
    return records(out);
}

FakeReply SuperBillAnswers::answer(const FakeCall &call)
{
    const QString argument = argumentText(call.params);
    const QString prefix = m_layout.routine + QLatin1Char(' ');
    const QString action = call.name.startsWith(prefix) ? call.name.mid(prefix.size()) : call.name;
    // Logging comes before the refusal check, so refused calls are logged as well. The routine is
    // cut from the name: "TAVCPTPR GETITEMS" with "12" is logged as "GETITEMS 12".
    log << action + QLatin1Char(' ') + argument;
    // The key uses the full call name, unlike the log: "TAVCPTPR GETITEMS^12". A refusal returns
    // before anything is changed.
    if (const auto refusal = refusals.constFind(call.name + QLatin1Char('^') + argument); refusal != refusals.constEnd())
        return FakeReply::text(*refusal);

    if (call.name == m_layout.codeCall) {
        // The duplicate answer comes before a number is drawn, so neither the counter nor coded
        // changes.
        if (m_visit && !m_visit->cptDuplicateEntry.isEmpty() && call.name == QLatin1String("TAVVCPT SET"))
            return FakeReply::text(QStringLiteral("-1068^The procedure is already on this visit^") + m_visit->cptDuplicateEntry);
        // With a fixture installed its counter is used, so these entries are numbered in one run
        // with the others drawn from it.
        const QString entry = QString::number(m_visit ? m_visit->nextEntry++ : nextEntry++);
        QString code = piece(argument, m_layout.codePiece);
        // A code sent as "`301" is kept as "301", the form in which items looks it up by piece 1
        // of the record.
        if (code.startsWith(QLatin1Char('`')))
            code.remove(0, 1);
        coded.insert(code, entry);
        return FakeReply::text(entry);
    }
    if (call.name == m_layout.removeCall) {
        const QString entry = piece(argument, m_layout.removePiece);
        if (m_visit)
            m_visit->deletedEntries << (m_layout.removeLogName.isEmpty() ? argument : m_layout.removeLogName + QLatin1Char('^') + entry);
        for (auto it = coded.begin(); it != coded.end(); ++it) {
            if (it.value() == entry) {
                coded.erase(it);
                // The loop must stop here, as erasing makes the iterator unusable.
                break;
            }
        }
        // The item's entries are listed while its own entry (the first) is on the visit.
        for (QStringList &lines : visitAssociations) {
            // With entries 901 and 902 in piece 5 of two lines, removing 901 empties the list,
            // while removing 902 leaves the first line. The isEmpty test guards first().
            if (!lines.isEmpty() && piece(lines.first(), 5) == entry)
                lines.clear();
            else
                lines.removeIf([&](const QString &line) { return piece(line, 5) == entry; });
        }
        return FakeReply::text(QStringLiteral("1"));
    }
    if (action == QLatin1String("GETCATS")) {
        // The manager asks with six pieces (the last "2"), the control with "Show All" in piece 5.
        const bool manager = piece(argument, 6) == QLatin1String("2") || piece(argument, 5) == QLatin1String("-1")
            || piece(argument, 5) == QLatin1String("0");
        const bool showAll = piece(argument, 5) == QLatin1String("1");
        QStringList out;
        for (const Bill &b : bills) {
            // For the manager editable alone decides, even if piece 5 asks for all; otherwise a
            // bill shows when it is for the visit or all are asked for.
            if (manager ? b.editable : (showAll || b.forVisit))
                out << b.name + QLatin1Char('^') + QString::number(b.ien);
        }
        return FakeReply::text(records(out));
    }
    if (action == QLatin1String("GETITEMS")) {
        const Bill *b = bill(piece(argument, 1));
        return FakeReply::text(b ? items(*b) : QString());
    }
    if (action == QLatin1String("SETFREQ")) {
        Bill *b = bill(piece(argument, 1));
        if (!b)
            return FakeReply::text(QStringLiteral("-1^No such super-bill"));
        const QString cpt = piece(argument, 2);
        const int step = piece(argument, 3).toInt();
        for (QString &record : b->items) {
            // An empty code with "0" in piece 4 resets every item's count. Otherwise the step is
            // added to the items with that code: 3 with step 1 becomes 4, and an empty count
            // starts from 0.
            if (cpt.isEmpty() && piece(argument, 4) == QLatin1String("0"))
                setPiece(record, 5, QStringLiteral("0"));
            else if (piece(record, 1) == cpt)
                setPiece(record, 5, QString::number(piece(record, 5).toInt() + step));
        }
        return FakeReply::text(QStringLiteral("1"));
    }
    if (action == QLatin1String("GETASSOC"))
        return FakeReply::text(records(associations.value(argument)));
    if (action == QLatin1String("VSTASSOC"))
        return FakeReply::text(records(visitAssociations.value(argument)));
    if (action == QLatin1String("GETLNAME"))
        return FakeReply::text(longNames.value(argument));
    if (action == QLatin1String("SETITEM")) {
        Bill *b = bill(piece(argument, 1));
        if (!b)
            return FakeReply::text(QStringLiteral("-1^No such super-bill"));
        // A "1" in piece 4 deletes: the item whose own number equals piece 8 goes, and the answer
        // is "1" even if none matched.
        if (piece(argument, 4) == QLatin1String("1")) {
            b->items.removeIf([&](const QString &record) { return piece(record, m_layout.itemPiece) == piece(argument, 8); });
            return FakeReply::text(QStringLiteral("1"));
        }
        const QString item = QString::number(nextEntry++);
        // The sent pieces are rearranged: "12^301^A^^Text" becomes "301^Text^^A^0", the last being
        // the count that SETFREQ raises.
        QString record = piece(argument, 2) + QLatin1Char('^') + piece(argument, 5) + QStringLiteral("^^") + piece(argument, 3)
            + QLatin1Char('^') + (piece(argument, 6).isEmpty() ? QStringLiteral("0") : piece(argument, 6));
        setPiece(record, m_layout.itemPiece + 2, QString()); // the empty pieces after it, as the server sends them
        // The number goes where the layout expects it, so that a later delete through SETITEM
        // finds the item.
        setPiece(record, m_layout.itemPiece, item);
        b->items << record;
        return FakeReply::text(item);
    }
    if (action == QLatin1String("SETCAT")) {
        Bill b;
        // Bills and items draw from the same counter here, the object's own and not the fixture's.
        b.ien = nextEntry++;
        b.name = piece(argument, 1);
        bills << b;
        return FakeReply::text(QString::number(b.ien));
    }
    if (action == QLatin1String("OTHCATS") || action == QLatin1String("GETMGRS"))
        return FakeReply::text(QString());
    // SETNAME, SETASSOC, DELASSOC, SETACHK, SETMGR, CLONE, CLONEOTH, QUERY: stored as logged.
    return FakeReply::text(QStringLiteral("1"));
}

} // namespace zv::testkit
