/*
 * Answers remote procedure calls for tests from a table of handlers keyed by the procedure's name.
 * The fixture hooks into the session as its fallback, so a call arrives in dispatch(), which runs
 * the handler found or gives a failure naming the call. The standard handlers read the public
 * tables at the moment of the call and write deletions and saved parameters back, so a test can
 * change the data between calls and inspect it after. The session is held by reference and must
 * outlive the fixture.
 */
#include "testkit/host/VisitFixture.h"

#include "platform/com/SafeArray.h"

namespace zv::testkit {

namespace {

const QString reactionFile = QStringLiteral("9002084.8^^^^^^.03=1^^.01");

} // namespace

VisitFixture::VisitFixture(FakeSession &session)
    : m_session(session)
{
    installStandardAnswers();
    m_session.setFallback([this](const FakeCall &call) { return dispatch(call); });
}

VisitFixture::~VisitFixture()
{
    // The fallback holds this fixture's address, so it must go before the fixture does; a later
    // call through the session would otherwise run into a destroyed table.
    m_session.setFallback({});
}

void VisitFixture::on(const QString &name, Handler handler)
{
    m_handlers.insert(name, std::move(handler));
}

void VisitFixture::answerNth(const QString &name, int Nth, const FakeReply &reply)
{
    // The handler in force is copied into the closure before on() replaces it, so the call passes
    // through to the older answer and not to itself. With Nth 2 the first call counts to 1 and
    // goes on to next, the second gets reply, and the third goes on again.
    on(name, [calls = 0, Nth, reply, next = handler(name)](const FakeCall &call) mutable {
        if (++calls == Nth)
            return reply;
        return next ? next(call) : FakeReply::failure(QStringLiteral("No handler for ") + call.name);
    });
}

void VisitFixture::onText(const QString &name, const QString &text)
{
    on(name, [text](const FakeCall &) { return FakeReply::text(text); });
}

void VisitFixture::onList(const QString &name, const QStringList &records)
{
    on(name, [records](const FakeCall &) { return FakeReply::list(records); });
}

void VisitFixture::onFailure(const QString &name, const QString &message)
{
    on(name, [message](const FakeCall &) { return FakeReply::failure(message); });
}

void VisitFixture::remove(const QString &name)
{
    m_handlers.remove(name);
}

QString VisitFixture::piece(const QString &text, int n)
{
    return text.section(QLatin1Char('^'), n - 1, n - 1);
}

QString VisitFixture::argumentText(const com::Variant &params)
{
    if (params.isArray())
        return params.array()->toStringList().join(QLatin1Char('^'));
    return params.isEmpty() || params.isNull() ? QString() : params.toString();
}

QStringList VisitFixture::calledNames() const
{
    QStringList names;
    for (const FakeCall &call : m_session.calls())
        names << call.name;
    return names;
}

QStringList VisitFixture::argumentsOf(const QString &name) const
{
    QStringList out;
    for (const FakeCall &call : m_session.callsOf(name))
        out << argumentText(call.params);
    return out;
}

QString VisitFixture::lastArgument(const QString &name) const
{
    const QStringList all = argumentsOf(name);
    // An empty text can also mean a call without arguments; countOf() tells the two apart.
    return all.isEmpty() ? QString() : all.back();
}

FakeReply VisitFixture::dispatch(const FakeCall &call)
{
    const auto it = m_handlers.constFind(call.name);
    if (it == m_handlers.cend())
        return FakeReply::failure(QStringLiteral("The visit fixture has no answer for %1").arg(call.name));
    // The handler runs in place in the table, not as a copy, so the count kept by answerNth()
    // lasts from call to call.
    return (*it)(call);
}

void VisitFixture::installStandardAnswers()
{
    on(QStringLiteral("TAVUTL CHKSEC"), [this](const FakeCall &) { return FakeReply::text(securityReply); });
    on(QStringLiteral("TAVUTL GETPARM"), [this](const FakeCall &call) {
        return FakeReply::text(userParams.value(argumentText(call.params)));
    });
    on(QStringLiteral("TAVUTL SETPARM"), [this](const FakeCall &call) {
        const QString text = argumentText(call.params);
        savedParams << text;
        // Only the first caret splits: A^B^C stores B^C under A, which GETPARM then returns.
        userParams.insert(text.section(QLatin1Char('^'), 0, 0), text.section(QLatin1Char('^'), 1));
        return FakeReply::text(QStringLiteral("1"));
    });
    on(QStringLiteral("TAVUTL DICLKUP"), [this](const FakeCall &call) {
        const QString argument = argumentText(call.params);
        // A test's own records come first, so they can replace even the reaction list.
        if (dicLookups.contains(argument))
            return FakeReply::list(dicLookups.value(argument));
        if (argument == reactionFile)
            return FakeReply::list(reactions);
        return FakeReply::text(QString());
    });
    on(QStringLiteral("TAVUTL VFDEL"), [this](const FakeCall &call) {
        deletedEntries << argumentText(call.params);
        return FakeReply::text(QStringLiteral("1"));
    });

    for (const char *file : {"TAVVPOV", "TAVVPRC", "TAVVCPT", "TAVVSK", "TAVVHF", "TAVVTC", "TAVREF", "TAVVIMM", "TAVVPED"}) {
        on(QString::fromLatin1(file) + QStringLiteral(" SET"), [this](const FakeCall &call) {
            // This error leaves nextEntry as it was; otherwise the files share one counter, so two
            // saves in different files get 5001 and 5002.
            if (call.name == QLatin1String("TAVVCPT SET") && !cptDuplicateEntry.isEmpty())
                return FakeReply::text(QStringLiteral("-1068^The procedure is already on this visit^") + cptDuplicateEntry);
            return FakeReply::text(QString::number(nextEntry++));
        });
    }
    for (const char *file : {"TAVVIMM", "TAVVSK", "TAVVPED"}) {
        on(QString::fromLatin1(file) + QStringLiteral(" DEL"), [this](const FakeCall &call) {
            // Deleting 5001 through TAVVSK DEL is logged as TAVVSK^5001.
            deletedEntries << call.name.section(QLatin1Char(' '), 0, 0) + QLatin1Char('^') + argumentText(call.params);
            return FakeReply::text(QStringLiteral("1"));
        });
    }

    on(QStringLiteral("TAVVIMM LOADIMM"), [this](const FakeCall &call) {
        // Without data the vaccine has no defaults and no contraindications: one empty record.
        return FakeReply::list(loadImm.value(argumentText(call.params), QStringList{QString()}));
    });
    on(QStringLiteral("TAVVIMM LOT"), [this](const FakeCall &call) {
        return FakeReply::list(lots.value(argumentText(call.params)));
    });
    on(QStringLiteral("TAVVIMM SETCONT"), [](const FakeCall &) { return FakeReply::text(QStringLiteral("1")); });
    on(QStringLiteral("TAVVPED GETNAME"), [this](const FakeCall &call) {
        return FakeReply::text(topicNames.value(argumentText(call.params)));
    });
    on(QStringLiteral("TAVVPED GETTOPIC"), [this](const FakeCall &) { return FakeReply::list(topicItems); });
    on(QStringLiteral("TAVVPED GETOS"), [this](const FakeCall &call) {
        return FakeReply::text(outcomes.value(argumentText(call.params)));
    });
}

} // namespace zv::testkit
