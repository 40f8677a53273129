#include "testkit/host/SuperBillAnswers.h"

#include "common/mstrings/Delimiters.h"
#include "common/mstrings/MFunctions.h"
#include "testkit/host/VisitFixture.h"

namespace zv::testkit {
namespace {

const QString prefix = QStringLiteral("TAVCPTPR ");
const QStringList actions{"GETCATS", "GETITEMS", "SETFREQ",  "GETASSOC", "VSTASSOC", "GETLNAME",
                          "SETNAME", "SETASSOC", "DELASSOC", "SETACHK",  "SETITEM",  "SETCAT",
                          "SETMGR",  "OTHCATS",  "CLONE",    "CLONEOTH", "QUERY"};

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

SuperBillAnswers::SuperBillAnswers() = default;

void SuperBillAnswers::install(VisitFixture &visit)
{
    m_visit = &visit;
    QStringList names{QStringLiteral("TAVVCPT SET"), QStringLiteral("TAVUTL VFDEL")};
    for (const QString &action : actions)
        names << prefix + action;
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

bool SuperBillAnswers::handles(const QString &name) const
{
    if (name == QLatin1String("TAVVCPT SET") || name == QLatin1String("TAVUTL VFDEL"))
        return true;
    return name.startsWith(prefix) && actions.contains(name.mid(prefix.size()));
}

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
    for (QString record : b.items) {
        setPiece(record, 6, coded.value(piece(record, 1)));
        out << record;
    }
    return records(out);
}

FakeReply SuperBillAnswers::answer(const FakeCall &call)
{
    const QString argument = argumentText(call.params);
    const QString action = call.name.startsWith(prefix) ? call.name.mid(prefix.size()) : call.name;
    log << action + QLatin1Char(' ') + argument;
    if (const auto refusal = refusals.constFind(call.name + QLatin1Char('^') + argument); refusal != refusals.constEnd())
        return FakeReply::text(*refusal);

    if (call.name == QLatin1String("TAVVCPT SET")) {
        if (m_visit && !m_visit->cptDuplicateEntry.isEmpty())
            return FakeReply::text(QStringLiteral("-1068^The procedure is already on this visit^") + m_visit->cptDuplicateEntry);
        const QString entry = QString::number(m_visit ? m_visit->nextEntry++ : nextEntry++);
        coded.insert(piece(argument, 2), entry);
        return FakeReply::text(entry);
    }
    if (call.name == QLatin1String("TAVUTL VFDEL")) {
        if (m_visit)
            m_visit->deletedEntries << argument;
        const QString entry = piece(argument, 2);
        for (auto it = coded.begin(); it != coded.end(); ++it) {
            if (it.value() == entry) {
                coded.erase(it);
                break;
            }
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
        if (piece(argument, 4) == QLatin1String("1")) {
            b->items.removeIf([&](const QString &record) { return piece(record, 9) == piece(argument, 8); });
            return FakeReply::text(QStringLiteral("1"));
        }
        const QString item = QString::number(nextEntry++);
        b->items << piece(argument, 2) + QLatin1Char('^') + piece(argument, 5) + QStringLiteral("^^") + piece(argument, 3)
                + QLatin1Char('^') + (piece(argument, 6).isEmpty() ? QStringLiteral("0") : piece(argument, 6))
                + QStringLiteral("^^^^") + item + QStringLiteral("^^");
        return FakeReply::text(item);
    }
    if (action == QLatin1String("SETCAT")) {
        Bill b;
        b.ien = nextEntry++;
        b.name = piece(argument, 1);
        bills << b;
        return FakeReply::text(QString::number(b.ien));
    }
    if (action == QLatin1String("OTHCATS"))
        return FakeReply::text(QString());
    // SETNAME, SETASSOC, DELASSOC, SETACHK, SETMGR, CLONE, CLONEOTH, QUERY: stored as logged.
    return FakeReply::text(QStringLiteral("1"));
}

} // namespace zv::testkit
