/*
 * Answers the patient education calls of the demo server from memory: events, topics, pick lists,
 * saved links, and a few shared utility lookups and parameters. The constructor fills one State
 * with demo data, and install registers handlers that share it, each running with the State's
 * mutex held. A save passes through eventFields, which turns the request's caret pieces into a
 * 23-field record, and addEvent files it under its number; reads hand the records back joined by
 * carets. Events and pick-list items refer to topics by number, so a topic must exist before
 * either is built. Saving or deleting an event also posts a "TKC" event for its patient, after the
 * store has changed.
 */
#include "testkit/demo/DemoEducationModule.h"

#include "common/mstrings/Delimiters.h"
#include "testkit/demo/DemoCodes.h"
#include "testkit/demo/DemoPickLists.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <algorithm>
#include <mutex>
#include <utility>

namespace zv::testkit {

using demo::errorReply;
using demo::lines;
using demo::piece;

namespace {

// Category lines and teachable topics share one list and one number space. A topic points to its
// category by name, not by number, so renaming a category line means changing its topics too.
struct Topic
{
    QString name;
    QString category; // empty for a category line
    int ien = 0;
    bool isCategory = false;
    // Zero for a topic with no diagnosis. Only "TAVVPED SETDXTOP" sets it, and eventFields copies
    // it into field 21 of an event, leaving that field empty for zero.
    int icdIen = 0; // the diagnosis a topic was paired with
};

// A saved web link, found by type and item together. The member order matters: both the
// constructor and "TAVWEB SET" fill it by position, and that order is not the order of the
// request's pieces.
struct Link
{
    int id = 0;
    int type = 0;
    QString item;
    QString itemHigh;
    QString name;
    QString url;
    QString duz;
    QString category;
};

// One topic of an education pick list.
struct PickItem
{
    // Numbered across all the lists by State::lastPickItem, so it differs from the topic number:
    // the first list's items are 1 to 3 and the second's 4 and 5.
    int ien = 0;
    int topic = 0;
    QString name; // the quick-pick name
    // Ranks the items, highest first, in pickRecords. "TAVEDTPR QUERY" raises it, "SETITEM" can
    // write it and "SETFREQ" sets it back to zero.
    int frequency = 0;
    QString mnemonic;
};

// The items stay in the order they were added, and addPick keeps a topic from appearing twice in
// one list.
struct PickList : demo::PickListCategory
{
    QList<PickItem> items;
};

// An education event of a patient: the 23 fields "TAVVPED GET" answers.
struct Event
{
    int dfn = 0;
    // Indexed from 0 here but from 1 by piece() on the joined record, so the visit is fields[14]
    // and also piece 15.
    QStringList fields;
};

// Converts a FileMan day, whose year counts from 1700, and drops a time after the point: 3260310
// gives 326 + 1700 = 2026, month 3, day 10, so "03/10/2026". Text that is not a positive number,
// or a day that does not exist (3260000 has month 0), gives an empty string.
QString fileManToText(const QString &fileMan)
{
    bool ok = false;
    const int value = fileMan.section(QLatin1Char('.'), 0, 0).toInt(&ok);
    if (!ok || value <= 0)
        return {};
    const QDate date(value / 10000 + 1700, value / 100 % 100, value % 100);
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

} // namespace

// Shared by the module and its handlers. The helpers here do not lock; the caller holds the mutex.
// It is not recursive, so a handler must use these helpers and not the module's public readers,
// which would lock it again and hang.
struct DemoEducationModule::State
{
    mutable std::mutex mutex;
    QList<Topic> topics;
    QStringList genericTopics; // ien^text
    QMap<int, Event> events; // by VPED IEN
    int lastEvent = 0;
    // Topics made by "SETDXTOP" and "SETPXTOP" count up from here, the first being 1001, which
    // keeps them clear of the demo topics numbered below 100.
    int lastTopic = 1000;
    QHash<QString, QString> params;
    QList<Link> links;
    int lastLink = 0;
    QMap<int, PickList> pickLists;
    int lastPickList = 0;
    int lastPickItem = 0;
    // Number to name. An event with a provider number that is not listed here gets an empty
    // provider name, while its number is still kept.
    QHash<QString, QString> providers{{QString::number(demo::user.duz), demo::user.name},
                                      {QStringLiteral("10"), QStringLiteral("SMITH,JANE")}};

    // Finds category lines as well as topics, so a caller that needs a real topic checks
    // isCategory too. The pointer leads into the list and must not be kept across an append to it.
    const Topic *topic(int ien) const
    {
        for (const Topic &t : topics) {
            if (t.ien == ien)
                return &t;
        }
        return nullptr;
    }

    // The patient's events in order of event number, since the map is sorted by key, not in order
    // of date.
    QStringList record(int dfn) const
    {
        QStringList out;
        for (const Event &e : events) {
            if (e.dfn == dfn)
                out << e.fields.join(caret);
        }
        return out;
    }

    // Takes the key from field 13, so the record must be a complete one; the empty list
    // eventFields returns on failure must not reach it. An existing event with that number is
    // replaced, which is how an edit is stored.
    void addEvent(int dfn, const QStringList &fields) { events.insert(fields.at(13).toInt(), Event{dfn, fields}); }

    // The number a new event takes: the next one no event of the demo data holds.
    int nextEvent() const
    {
        // Starting after lastEvent steps over numbers already given out, even if their events were
        // deleted. The loop skips the child's events, numbered apart: with lastEvent at 50 and
        // events 51 and 52 stored, the answer is 53.
        int next = lastEvent + 1;
        while (events.contains(next))
            ++next;
        return next;
    }

    PickList *pickList(const QString &ienText) { return demo::findCategory(pickLists, ienText); }
    PickItem *pickItem(PickList &list, const QString &ienText) { return demo::findItem(list.items, ienText); }

    // Adds the topic to the list unless it holds it; answers the item either way.
    PickItem &addPick(PickList &list, int topicIen, const QString &name)
    {
        // A topic already in the list keeps its name and frequency, and the name passed in is
        // ignored. Callers that mean to rename it must set the name on the returned item.
        for (PickItem &i : list.items) {
            if (i.topic == topicIen)
                return i;
        }
        // With an empty name the topic's own name is used, so the topic must exist in that case.
        // The returned reference holds only until the list grows again.
        list.items << PickItem{++lastPickItem, topicIen, name.isEmpty() ? topic(topicIen)->name : name, 0, QString()};
        return list.items.last();
    }

    // "topic^name^frequency^at the visit^^item^mnemonic", the most used first.
    QStringList pickRecords(const PickList &list, int visit) const
    {
        QList<PickItem> byUse = list.items;
        // Sorts a copy, so the stored order stays as it was. The sort is stable, which keeps items
        // of equal frequency in the order they were added.
        std::stable_sort(byUse.begin(), byUse.end(), [](const PickItem &x, const PickItem &y) { return x.frequency > y.frequency; });
        QStringList out;
        for (const PickItem &i : byUse) {
            bool atVisit = false;
            // An item is marked when any stored event has both this visit (field 14) and this
            // topic (field 15). A visit of 0 marks nothing, which suits a caller that names no
            // visit.
            for (const Event &e : events)
                atVisit = atVisit
                          || (visit && e.fields.value(14) == QString::number(visit) && e.fields.value(15) == QString::number(i.topic));
            out << QStringList{QString::number(i.topic), i.name, QString::number(i.frequency), atVisit ? QStringLiteral("1") : QString(),
                               QString(), QString::number(i.ien), i.mnemonic}
                       .join(caret);
        }
        return out;
    }

    // Builds the record from the pieces of "TAVVPED SET", args[0] being piece 1. On failure it
    // sets the error and returns an empty list; on success the list has 23 fields. It stores
    // nothing, so a refused request leaves the State unchanged. Fields 6, 8, 19, 20 and 22 stay
    // empty.
    QStringList eventFields(int vped, const QStringList &args, QString *error) const
    {
        QStringList f(23);
        const int topicIen = piece(args.join(caret), 2).toInt();
        const Topic *t = topic(topicIen);
        if (!t || t->isCategory) {
            *error = QStringLiteral("Unknown education topic.");
            return {};
        }
        // A historical event brings its own date and place and needs no open visit. Any other must
        // name exactly the visit that is open for the patient.
        const bool historical = args.value(15) == QLatin1String("1");
        const QString visit = args.value(3);
        const demo::Visit *open = demo::openVisitOf(demo::ienOf(args.value(2)));
        // From here on, open may be null only for a historical event. Each later use of it stands
        // behind a test of historical, and a new field that reads open needs the same test.
        if (!historical && (!open || visit != QString::number(open->ien))) {
            *error = QStringLiteral("The visit is not open for this patient.");
            return {};
        }
        static const char *const comprehension[] = {"", "POOR", "FAIR", "GOOD", "GROUP - NO ASSESSMENT", "REFUSED"};
        const int code = args.value(5).toInt();
        static const QHash<QString, QString> statuses{{QStringLiteral("GS"), QStringLiteral("GOAL SET")},
                                                      {QStringLiteral("GM"), QStringLiteral("GOAL MET")},
                                                      {QStringLiteral("GNM"), QStringLiteral("GOAL NOT MET")}};
        f[0] = t->name;
        f[1] = historical ? fileManToText(args.value(12)) : open->when().date().toString(QStringLiteral("MM/dd/yyyy"));
        // The code is an index into the table: "3" gives "GOOD". Text that is not a number becomes
        // 0, and anything outside 1 to 5 leaves the field empty; the range test also keeps the
        // index inside the array.
        f[2] = code >= 1 && code <= 5 ? QString::fromLatin1(comprehension[code]) : QString();
        f[3] = providers.value(args.value(4));
        // Only "G" means a group; any other text, the empty one included, counts as individual.
        f[4] = args.value(6) == QLatin1String("G") ? QStringLiteral("GROUP") : QStringLiteral("INDIVIDUAL");
        f[5] = args.value(7);
        f[7] = args.value(9);
        f[9] = statuses.value(args.value(10));
        f[10] = args.value(11);
        // "1" here marks an event whose visit is closed, and SET and DEL then refuse to touch it.
        // New records start at "0"; only the constructor changes it, after building a record.
        f[11] = QStringLiteral("0");
        f[12] = historical ? args.value(14) : open->locationName;
        f[13] = QString::number(vped);
        // A historical event has no real visit, so it gets a number made from its own: event 2
        // gets visit "92", event 52 gets "952".
        f[14] = historical ? QStringLiteral("9%1").arg(vped) : visit;
        f[15] = QString::number(t->ien);
        f[16] = historical ? args.value(13) : QString::number(open->locationIen);
        f[17] = args.value(4);
        f[18] = historical ? QStringLiteral("E") : open->category;
        f[21] = t->icdIen ? QString::number(t->icdIen) : QString();
        return f;
    }
};

// Builds the demo data through the same helpers the handlers use, without locking, as no handler
// shares the State yet. Topics come first because eventFields and addPick look them up.
DemoEducationModule::DemoEducationModule()
    : m_state(std::make_shared<State>())
{
    State &s = *m_state;
    s.topics = {
        {QStringLiteral("DIABETES"), QString(), 1, true},
        {QStringLiteral("DM-DIET"), QStringLiteral("DIABETES"), 11, false},
        {QStringLiteral("DM-EXERCISE"), QStringLiteral("DIABETES"), 12, false},
        {QStringLiteral("DM-FOOT CARE"), QStringLiteral("DIABETES"), 13, false},
        {QStringLiteral("DM-MEDICATIONS"), QStringLiteral("DIABETES"), 14, false},
        {QStringLiteral("HYPERTENSION"), QString(), 2, true},
        {QStringLiteral("HTN-LIFESTYLE ADAPTATIONS"), QStringLiteral("HYPERTENSION"), 21, false},
        {QStringLiteral("HTN-MEDICATIONS"), QStringLiteral("HYPERTENSION"), 22, false},
        {QStringLiteral("TOBACCO"), QString(), 3, true},
        {QStringLiteral("TO-QUIT SMOKING"), QStringLiteral("TOBACCO"), 31, false},
        {QStringLiteral("WELL CHILD"), QString(), 4, true},
        {QStringLiteral("WC-NUTRITION"), QStringLiteral("WELL CHILD"), 41, false},
        {QStringLiteral("WC-SAFETY"), QStringLiteral("WELL CHILD"), 42, false},
        {QStringLiteral("WC-DEVELOPMENT"), QStringLiteral("WELL CHILD"), 43, false},
    };
    s.genericTopics = {QStringLiteral("101^DIET"), QStringLiteral("102^EXERCISE"), QStringLiteral("103^MEDICATIONS"),
                       QStringLiteral("104^DISEASE PROCESS")};
    // Two events: one at the open visit, one at an earlier visit that is closed.
    QString error;
    // The pieces follow the order of "TAVVPED SET", so this event reads as topic 11, DM-DIET, with
    // "GOOD" understanding, taught individually and with a goal set. It counts as not historical,
    // so demo::visit must be the patient's open visit.
    QStringList today = s.eventFields(1, {QString(), QStringLiteral("11"), QString::number(demo::patient.dfn),
                                          QString::number(demo::visit.ien), QString::number(demo::user.duz),
                                          QStringLiteral("3"), QStringLiteral("I"), QStringLiteral("15"), QString(),
                                          QStringLiteral("Reviewed the plate method"), QStringLiteral("GS"),
                                          QStringLiteral("Eat vegetables daily"), QString(), QString(), QString(), QStringLiteral("0")},
                                      &error);
    s.addEvent(demo::patient.dfn, today);
    // The last piece "1" makes it historical: the date 3260310 becomes 03/10/2026, provider 10
    // becomes SMITH,JANE, and the open visit is not consulted.
    QStringList earlier = s.eventFields(2, {QString(), QStringLiteral("31"), QString::number(demo::patient.dfn), QString(),
                                            QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("G"), QStringLiteral("30"),
                                            QString(), QStringLiteral("Group class"), QString(), QString(), QStringLiteral("3260310"),
                                            QString::number(demo::visit.locationIen), demo::visit.locationName, QStringLiteral("1")},
                                        &error);
    earlier[11] = QStringLiteral("1"); // that visit is closed
    s.addEvent(demo::patient.dfn, earlier);
    // The next new event is therefore 3, whatever the child's events 51 and 52 are numbered.
    s.lastEvent = 2;
    // The child's: safety taught at his open visit by the other provider, and nutrition at a
    // closed visit, numbered apart.
    const QString child = QString::number(demo::child.dfn);
    s.addEvent(demo::child.dfn,
               s.eventFields(51, {QString(), QStringLiteral("42"), child, QString::number(demo::childVisit.ien),
                                  QStringLiteral("10"), QStringLiteral("3"), QStringLiteral("I"), QStringLiteral("10"), QString(),
                                  QStringLiteral("Car seat and stair gates with the mother"), QString(), QString(), QString(),
                                  QString(), QString(), QStringLiteral("0")},
                             &error));
    QStringList nutrition = s.eventFields(52, {QString(), QStringLiteral("41"), child, QString(), QString::number(demo::user.duz),
                                               QStringLiteral("3"), QStringLiteral("I"), QStringLiteral("15"), QString(),
                                               QStringLiteral("Whole milk and table foods"), QString(), QString(),
                                               demo::fileManDay(demo::today().addMonths(-6)),
                                               QString::number(demo::childVisit.locationIen), demo::childVisit.locationName,
                                               QStringLiteral("1")},
                                          &error);
    nutrition[11] = QStringLiteral("1");
    s.addEvent(demo::child.dfn, nutrition);
    // This link has no category, so "TAVWEB GETCATS" does not list one for it, and "GETREF" finds
    // it only when asked without a category.
    s.links = {{1, 4, QStringLiteral("11"), QString(), QStringLiteral("Diabetes diet basics"),
                QStringLiteral("https://health.example.org/diabetes/diet"), QString::number(demo::user.duz), QString()}};
    s.lastLink = 1;
    const int duz = demo::user.duz;
    PickList diabetes{{++s.lastPickList, QStringLiteral("DIABETES CARE"), demo::visit.locationIen, 0, 0, duz, 0, {duz}}, {}};
    // Gives topics 11, 12 and 14 the frequencies 4, 3 and 1, so the list starts out in a visible
    // order of use. The map takes a copy of the list, so the items are added before the insert.
    for (int topic : {11, 12, 14})
        s.addPick(diabetes, topic, QString()).frequency = 15 - topic;
    s.pickLists.insert(diabetes.ien, diabetes);
    PickList general{{++s.lastPickList, QStringLiteral("GENERAL"), 0, 0, 0, duz, 0, {duz, 10}}, {}};
    for (int topic : {22, 31})
        s.addPick(general, topic, QString());
    s.pickLists.insert(general.ien, general);
}

// For callers outside the handlers: takes the lock, then answers the same records as "TAVVPED GET"
// without a visit.
QStringList DemoEducationModule::events(int dfn) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->record(dfn);
}

// Empty for an unknown number and for a category line alike.
QString DemoEducationModule::topicName(int ien) const
{
    std::lock_guard lock(m_state->mutex);
    const Topic *t = m_state->topic(ien);
    return t && !t->isCategory ? t->name : QString();
}

// Every saved link as "url^name^id^item", the layout the browser also gets from "TAVWEB GET".
QStringList DemoEducationModule::links() const
{
    std::lock_guard lock(m_state->mutex);
    QStringList out;
    for (const Link &l : m_state->links)
        out << QStringList{l.url, l.name, QString::number(l.id), l.item}.join(caret);
    return out;
}

QStringList DemoEducationModule::pickLists() const
{
    std::lock_guard lock(m_state->mutex);
    QStringList out;
    for (const PickList &l : m_state->pickLists)
        out << demo::categoryRecord(l);
    return out;
}

// Answers "topic^frequency" in stored order, not sorted by use as pickRecords does. An unknown
// list gives an empty answer, the same as a list without items.
QStringList DemoEducationModule::pickItems(int list) const
{
    std::lock_guard lock(m_state->mutex);
    QStringList out;
    if (const auto it = m_state->pickLists.constFind(list); it != m_state->pickLists.cend()) {
        for (const PickItem &i : it->items)
            out << QString::number(i.topic) + caret + QString::number(i.frequency);
    }
    return out;
}

void DemoEducationModule::install(LoopbackBrokerServer &server)
{
    // The handlers hold their own share of the State, so it outlives the module if the server
    // still has them.
    const std::shared_ptr<State> s = m_state;
    // Wraps each handler so that it gets the State with the lock already taken and held until its
    // reply is built. The server is captured by reference because this helper is used only during
    // install; the stored handlers capture only the State and their function.
    auto handle = [&server, s](const char *rpc, std::function<RpcReply(State &, const QString &, const RpcContext &)> f) {
        server.setHandler(QString::fromLatin1(rpc), [s, f](const RpcContext &call) {
            std::unique_lock lock(s->mutex);
            return f(*s, call.request.paramText(1), call);
        });
    };
    const auto postPatientEvent = [](const RpcContext &call, const QString &dfn) {
        call.server.postEvent(QStringLiteral("TKC.") + dfn + QStringLiteral(".PED"), QString());
    };

    // --- permission, parameters, report and lookups ---
    handle("TAVUTL CHKSEC", [](State &, const QString &, const RpcContext &) {
        return RpcReply::text(QStringLiteral("1|0|0|0^0~")); // a provider who may edit
    });
    handle("TAVUTL GETPARM", [](State &st, const QString &name, const RpcContext &) {
        return RpcReply::text(st.params.value(name));
    });
    handle("TAVUTL SETPARM", [](State &st, const QString &arg, const RpcContext &) {
        // The key ends at the first caret and the rest is kept whole: "A^1^2" stores "1^2" under
        // "A". GETPARM uses its entire argument as the key and answers an empty text for one never
        // set.
        st.params.insert(piece(arg, 1), arg.section(caret, 1));
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVUTL GETRPT", [](State &, const QString &visit, const RpcContext &) {
        const demo::Visit *open = demo::openVisit(demo::ienOf(visit));
        if (!open)
            return lines({QStringLiteral("No details are on file for visit ") + visit.trimmed() + QLatin1Char('.')});
        return lines({QStringLiteral("VISIT DETAIL"), QString(),
                      QStringLiteral("Patient:  ") + demo::patientOf(open->dfn)->name,
                      QStringLiteral("Visit:    ") + open->when().toString(QStringLiteral("MM/dd/yyyy hh:mm")),
                      QStringLiteral("Clinic:   ") + open->locationName,
                      QStringLiteral("Provider: ") + demo::user.name + QStringLiteral(" (primary)")});
    });
    handle("TAVUTL DICLKUP", [](State &st, const QString &arg, const RpcContext &) {
        const QString file = piece(arg, 1);
        const QString value = piece(arg, 2).toUpper();
        // Piece 9 lists the wanted fields, separated by semicolons; with none given, the name
        // field .01 is assumed. For provider 10 that gives the row "10^SMITH,JANE^SMITH,JANE".
        QStringList fields = piece(arg, 9).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (fields.isEmpty())
            fields << QStringLiteral(".01");
        QStringList rows;
        // As the server answers: the IEN, the .01 field, then each field asked for (only the
        // name is kept here), so every mode finds the name in the piece it reads.
        auto offer = [&](const QString &ien, const QString &name) {
            // Matches the beginning of the name without regard to case, value being in upper case
            // already. An empty value matches every name, so it lists the whole file.
            if (!name.toUpper().startsWith(value))
                return;
            QStringList row{ien, name};
            for (const QString &field : std::as_const(fields))
                row << (field == QLatin1String(".01") ? name : QString());
            rows << row.join(caret);
        };
        if (file == QLatin1String("200")) {
            for (auto it = st.providers.cbegin(); it != st.providers.cend(); ++it)
                offer(it.key(), it.value());
        } else if (file == QLatin1String("4") || file == QLatin1String("44")) {
            offer(QString::number(demo::visit.locationIen), demo::visit.locationName);
        } else if (file == QLatin1String("9999999.09")) {
            for (const Topic &t : st.topics) {
                if (!t.isCategory)
                    offer(QString::number(t.ien), t.name);
            }
        }
        // The providers come from a hash, whose order is not fixed; sorting makes the answer
        // repeatable. Rows sort as text, so they go by the digits of the number, not by name.
        rows.sort();
        return lines(rows);
    });

    // --- education events and topics ---
    // The patient's events, or with "DFN^visit" those of one visit.
    handle("TAVVPED GET", [](State &st, const QString &arg, const RpcContext &) {
        QStringList out;
        for (const QString &event : st.record(piece(arg, 1).toInt())) {
            // Piece 15 of the record is field 14, the visit. For a historical event that is its
            // made-up number, so asking for the open visit leaves it out.
            if (piece(arg, 2).isEmpty() || piece(event, 15) == piece(arg, 2))
                out << event;
        }
        return lines(out);
    });
    handle("TAVVPED SET", [postPatientEvent](State &st, const QString &arg, const RpcContext &call) {
        const QStringList args = arg.split(caret);
        const demo::Patient *patient = demo::patientOf(demo::ienOf(args.value(2)));
        // The text must be the plain number of the patient, not merely something that resolves to
        // one, because it is used as it stands in the name of the posted event.
        if (!patient || args.value(2) != QString::number(patient->dfn))
            return errorReply(QStringLiteral("Unknown patient."));
        const bool adding = args.value(0).isEmpty();
        // The number is settled before the record is built, since the record contains it. Text
        // that is not a number becomes 0.
        const int vped = adding ? st.nextEvent() : args.value(0).toInt();
        // An unknown number yields a default event with DFN 0, so it is refused here together with
        // an event of another patient.
        if (!adding && st.events.value(vped).dfn != patient->dfn)
            return errorReply(QStringLiteral("The education event was not found."));
        if (!adding && st.events.value(vped).fields.value(11) == QLatin1String("1"))
            return errorReply(QStringLiteral("The visit of this education event is closed."));
        QString error;
        const QStringList fields = st.eventFields(vped, args, &error);
        if (fields.isEmpty())
            return errorReply(error);
        // Moved forward only once the record is accepted, so a refused request uses up no number.
        if (adding)
            st.lastEvent = vped;
        st.addEvent(patient->dfn, fields);
        postPatientEvent(call, args.value(2));
        return RpcReply::text(QString::number(vped));
    });
    handle("TAVVPED DEL", [postPatientEvent](State &st, const QString &arg, const RpcContext &call) {
        const int vped = arg.trimmed().toInt();
        if (!st.events.contains(vped))
            return errorReply(QStringLiteral("The education event was not found."));
        if (st.events.value(vped).fields.value(11) == QLatin1String("1"))
            return errorReply(QStringLiteral("The visit of this education event is closed."));
        // Removing the event also hands it back, which is the last chance to learn whose it was
        // for the posted event.
        const int dfn = st.events.take(vped).dfn;
        postPatientEvent(call, QString::number(dfn));
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVVPED PRIPRV", [](State &, const QString &, const RpcContext &) {
        return RpcReply::text(QString::number(demo::user.duz) + caret + demo::user.name);
    });
    handle("TAVVPED GETTYPES", [](State &st, const QString &, const RpcContext &) {
        QStringList rows;
        for (const Topic &t : st.topics) {
            // A category answers like "DIABETES^DIA^^^1^C" and a topic like
            // "DM-DIET^DIABETES^^^11^", so the number is in piece 5 of both and the closing "C"
            // tells them apart.
            rows << (t.isCategory ? t.name + caret + t.name.left(3) + QStringLiteral("^^^") + QString::number(t.ien) + QStringLiteral("^C")
                                  : t.name + caret + t.category + QStringLiteral("^^^") + QString::number(t.ien) + caret);
        }
        return lines(rows);
    });
    handle("TAVVPED GETTOPIC", [](State &st, const QString &, const RpcContext &) { return lines(st.genericTopics); });
    // One handler serves both calls: they differ in the code table searched, the prefix of the
    // name, and the diagnosis, which only SETDXTOP stores. The flag is captured by value, as the
    // loop variable is gone when a call arrives.
    for (const char *rpc : {"TAVVPED SETDXTOP", "TAVVPED SETPXTOP"}) {
        const bool procedure = QByteArrayView(rpc).endsWith("SETPXTOP");
        handle(rpc, [procedure](State &st, const QString &arg, const RpcContext &) {
            QString generic;
            for (const QString &g : st.genericTopics) {
                if (piece(g, 1) == piece(arg, 2))
                    generic = piece(g, 2);
            }
            if (generic.isEmpty() || piece(arg, 1).isEmpty())
                return errorReply(QStringLiteral("Unknown generic topic or entry."));
            // The topic is named after the code of a diagnosis or procedure the server knows.
            const int entry = demo::ienOf(piece(arg, 1));
            const demo::IcdCode *icd = procedure ? nullptr : demo::icdByIen(entry);
            const demo::CptCode *cpt = procedure ? demo::cptByIen(entry) : nullptr;
            // An entry that neither table holds is still accepted, with its own text in place of a
            // code.
            const QString code = icd ? icd->code : cpt ? cpt->code : piece(arg, 1);
            const QString name = (procedure ? QStringLiteral("CPT ") : QStringLiteral("ICD ")) + code + QLatin1Char('-') + generic;
            // The name identifies the pairing, so asking twice for the same entry and generic
            // topic returns the first topic instead of adding another.
            for (const Topic &t : st.topics) {
                if (t.name == name)
                    return RpcReply::text(QString::number(t.ien) + caret + t.name);
            }
            const int ien = ++st.lastTopic;
            st.topics.append({name, QStringLiteral("OTHER"), ien, false, icd ? icd->ien : 0});
            return RpcReply::text(QString::number(ien) + caret + name);
        });
    }
    handle("TAVVPED GETOS", [](State &st, const QString &ien, const RpcContext &) {
        const Topic *t = st.topic(ien.toInt());
        if (!t)
            return errorReply(QStringLiteral("Unknown education topic."));
        return lines({QStringLiteral("TOPIC: ") + t->name, QString(),
                      QStringLiteral("OUTCOME:  The patient can say how ") + t->name.section(QLatin1Char('-'), 1).toLower()
                          + QStringLiteral(" affects their health."),
                      QStringLiteral("STANDARD: Discuss it with the patient and check understanding.")});
    });
    handle("TAVVPED GETNAME", [](State &st, const QString &ien, const RpcContext &) {
        // Unlike "TAVEDTPR GETLNAME", this also names a category line; an unknown number gives an
        // empty text, not an error.
        const Topic *t = st.topic(ien.toInt());
        return RpcReply::text(t ? t->name : QString());
    });

    // --- education pick lists ---
    const QString noun = QStringLiteral("pick list");
    handle("TAVEDTPR GETCATS", [](State &st, const QString &arg, const RpcContext &) {
        return demo::listCategories(st.pickLists, arg.split(caret));
    });
    // "list" from the manager, "list^visit" from the topic selector.
    handle("TAVEDTPR GETITEMS", [](State &st, const QString &arg, const RpcContext &) {
        const PickList *l = st.pickList(piece(arg, 1));
        return l ? lines(st.pickRecords(*l, demo::ienOf(piece(arg, 2)))) : errorReply(QStringLiteral("The pick list was not found."));
    });
    // Pieces: 1 list, 2 topic, 3 quick-pick name, 4 "1" to delete, 6 frequency (an import),
    // 7 "1" for a topic the user added, 8 the item (a delete).
    handle("TAVEDTPR SETITEM", [](State &st, const QString &arg, const RpcContext &) {
        const QStringList a = arg.split(caret);
        PickList *l = st.pickList(a.value(0));
        if (!l)
            return errorReply(QStringLiteral("The pick list was not found."));
        // Piece 6 must be present even for a delete, though it may be empty there, as the delete
        // is answered before the frequency is looked at.
        if (a.size() < 6 || a.size() > 8)
            return errorReply(QStringLiteral("An item takes six to eight pieces."));
        if (a.value(3) == QLatin1String("1")) {
            return demo::removeItem(l->items, &PickItem::topic, a) ? RpcReply::text(QStringLiteral("1"))
                                                                   : errorReply(QStringLiteral("The pick list item was not found."));
        }
        const Topic *t = st.topic(demo::ienOf(a.value(1)));
        if (!t || t->isCategory)
            return errorReply(QStringLiteral("The education topic ") + a.value(1) + QStringLiteral(" was not found."));
        if (!demo::isCount(a.value(5)))
            return errorReply(QStringLiteral("The frequency must be a whole number."));
        if (a.value(2).size() > 240)
            return errorReply(QStringLiteral("The name is longer than 240 characters."));
        PickItem &item = st.addPick(*l, t->ien, a.value(2).trimmed());
        // addPick ignores the name when the list already holds the topic, so it is written again
        // here. An empty name or frequency changes nothing on an existing item.
        if (!a.value(2).trimmed().isEmpty())
            item.name = a.value(2).trimmed();
        if (!a.value(5).isEmpty())
            item.frequency = a.value(5).toInt();
        return RpcReply::text(QString::number(item.ien));
    });
    handle("TAVEDTPR SETFREQ", [](State &st, const QString &arg, const RpcContext &) {
        const QStringList a = arg.split(caret);
        PickList *l = st.pickList(a.value(0));
        if (!l)
            return errorReply(QStringLiteral("The pick list was not found."));
        // Accepts only the exact form "list^^^0", so a request naming an item or another value is
        // refused before any count is lost.
        if (a.size() != 4 || !a.value(1).isEmpty() || a.value(3) != QLatin1String("0"))
            return errorReply(QStringLiteral("The frequencies are reset with list^^^0."));
        for (PickItem &i : l->items)
            i.frequency = 0;
        return RpcReply::text(QStringLiteral("1"));
    });
    // The rename form asks for the topic's own name, and renames "list^item^name".
    handle("TAVEDTPR GETLNAME", [](State &st, const QString &arg, const RpcContext &) {
        const Topic *t = st.topic(demo::ienOf(arg));
        return RpcReply::text(t && !t->isCategory ? t->name : QString());
    });
    handle("TAVEDTPR SETNAME", [](State &st, const QString &arg, const RpcContext &) {
        const QStringList a = arg.split(caret);
        PickList *l = st.pickList(a.value(0));
        // The item is found by its own number within the list, whereas GETLNAME takes the topic's.
        // A missing list leaves item null and ends in the same error as a missing item.
        PickItem *item = l ? st.pickItem(*l, a.value(1)) : nullptr;
        if (a.size() != 3 || !item)
            return errorReply(QStringLiteral("The pick list item was not found."));
        const QString name = a.value(2).trimmed();
        if (name.isEmpty() || name.size() > 240)
            return errorReply(QStringLiteral("A quick-pick name takes 1 to 240 characters."));
        item->name = name;
        return RpcReply::text(QStringLiteral("1"));
    });
    handle("TAVEDTPR SETCAT", [noun](State &st, const QString &arg, const RpcContext &) {
        return demo::saveCategory(st.pickLists, st.lastPickList, arg.split(caret), noun);
    });
    handle("TAVEDTPR GETMGRS", [](State &st, const QString &arg, const RpcContext &) {
        const PickList *l = st.pickList(piece(arg, 1));
        return l ? demo::managerRecords(*l) : errorReply(QStringLiteral("The pick list was not found."));
    });
    handle("TAVEDTPR SETMGR", [noun](State &st, const QString &arg, const RpcContext &) {
        PickList *l = st.pickList(piece(arg, 1));
        return l ? demo::setManager(*l, arg.split(caret), noun) : errorReply(QStringLiteral("The pick list was not found."));
    });
    handle("TAVEDTPR CLONE", [](State &st, const QString &arg, const RpcContext &) {
        const QStringList a = arg.split(caret);
        const PickList *source = st.pickList(a.value(0));
        PickList *target = st.pickList(a.value(1));
        if (a.size() != 2 || !source || !target)
            return errorReply(QStringLiteral("The source or target pick list was not found."));
        if (source->ien == target->ien)
            return errorReply(QStringLiteral("A pick list cannot be copied to itself."));
        const QList<PickItem> items = source->items;
        // Names are carried over but frequencies are not, so copied items start at 0. A topic the
        // target already holds keeps its own name and frequency.
        for (const PickItem &i : items)
            st.addPick(*target, i.topic, i.name);
        return RpcReply::text(QStringLiteral("1"));
    });
    // Fills the target from the education events between the dates (FileMan days, pieces 6
    // and 7) given by the provider, or at the clinic the demo visit is in, counting each event.
    handle("TAVEDTPR QUERY", [](State &st, const QString &arg, const RpcContext &) {
        const QStringList a = arg.split(caret);
        PickList *target = st.pickList(a.value(0));
        if (a.size() != 7 || !target)
            return errorReply(QStringLiteral("The query takes seven pieces and a target pick list."));
        demo::QueryRange range;
        if (const QString error = demo::readQueryRange(a, range); !error.isEmpty())
            return errorReply(error);
        const QList<Event> found = st.events.values();
        for (const Event &event : found) {
            const QStringList &e = event.fields;
            const QDate day = QDate::fromString(e.value(1), QStringLiteral("MM/dd/yyyy"));
            // A provider or clinic of 0 sets no limit, and if both are given both must hold. The
            // events are not compared by clinic: clinic 1 lets them through and any other number
            // excludes them all.
            if (!range.covers(day) || (range.provider && e.value(17) != QString::number(range.provider))
                || (range.clinic && range.clinic != 1))
                continue;
            // Counts add to what the target holds, so running the same query twice counts each
            // event twice. Events of every patient take part: one DM-DIET event in range raises
            // that item from 4 to 5 in the first demo list.
            if (const Topic *t = st.topic(e.value(15).toInt()); t && !t->isCategory)
                ++st.addPick(*target, t->ien, QString()).frequency;
        }
        return RpcReply::text(QStringLiteral("1"));
    });

    // --- reference sites and saved links ---
    handle("TAVWEB GETSITES", [](State &, const QString &, const RpcContext &) {
        return lines({QStringLiteral("Health Topics^1^https://health.example.org/search?q=[SEARCH TEXT]"),
                      QStringLiteral("Drug Reference^2^https://drugs.example.org/find?term=")});
    });
    handle("TAVWEB GET", [](State &st, const QString &arg, const RpcContext &) {
        const QStringList args = arg.split(caret);
        QStringList rows;
        for (const Link &l : st.links) {
            // Type and item must both match exactly, the type being compared as text, so "04" does
            // not find type 4.
            if (QString::number(l.type) != args.value(0) || l.item != args.value(1))
                continue;
            // The browser asks with two pieces, the build-link form with five.
            rows << (args.size() >= 5 ? l.name + caret + l.url + QLatin1Char('{') + QString::number(l.id)
                                      : QStringList{l.url, l.name, QString::number(l.id), l.item}.join(caret));
        }
        return lines(rows);
    });
    handle("TAVWEB SET", [](State &st, const QString &arg, const RpcContext &) {
        const QStringList args = arg.split(caret);
        if (args.size() != 7)
            return errorReply(QStringLiteral("A link takes seven pieces."));
        if (args.value(2).isEmpty() || args.value(3).isEmpty())
            return errorReply(QStringLiteral("A link needs a name and an address."));
        // A link is found through its item: one for none would be listed nowhere.
        if (args.value(1).isEmpty())
            return errorReply(QStringLiteral("A link needs the item it belongs to."));
        // Link is filled by position, so the pieces are taken out of order: piece 6 goes to
        // itemHigh, before the name and address from pieces 3 and 4. The number is drawn after the
        // checks, so a refused link uses none.
        Link l{++st.lastLink, args.value(0).toInt(), args.value(1), args.value(5), args.value(2), args.value(3), args.value(4), args.value(6)};
        st.links.append(l);
        return RpcReply::text(QString::number(l.id));
    });
    handle("TAVWEB DEL", [](State &st, const QString &arg, const RpcContext &) {
        const QStringList args = arg.split(caret);
        const int id = args.value(0).toInt();
        // A copy, not a reference into the list, because removeIf below moves and destroys links
        // while comparing against it. SET refuses an empty address, so an empty one here means no
        // link has that number.
        QString url;
        for (const Link &l : st.links) {
            if (l.id == id)
                url = l.url;
        }
        if (url.isEmpty())
            return errorReply(QStringLiteral("The link was not found."));
        // The identifier alone removes every link to that website.
        const qsizetype removed = args.size() == 1 ? st.links.removeIf([&](const Link &l) { return l.url == url; })
                                                   : st.links.removeIf([&](const Link &l) { return l.id == id; });
        return RpcReply::text(QString::number(removed));
    });
    handle("TAVWEB GETREF", [](State &st, const QString &arg, const RpcContext &) {
        QStringList rows;
        for (const Link &l : st.links) {
            // An empty second piece lists the user's links of every category; otherwise the
            // category must match exactly.
            if (l.duz == piece(arg, 1) && (piece(arg, 2).isEmpty() || l.category == piece(arg, 2)))
                rows << l.name;
        }
        return lines(rows);
    });
    handle("TAVWEB GETCATS", [](State &st, const QString &duz, const RpcContext &) {
        QStringList rows;
        for (const Link &l : st.links) {
            // Names each category once, in the order the user's links first mention it, and passes
            // over links without one.
            if (l.duz == duz && !l.category.isEmpty() && !rows.contains(l.category))
                rows << l.category;
        }
        return lines(rows);
    });
}

} // namespace zv::testkit
