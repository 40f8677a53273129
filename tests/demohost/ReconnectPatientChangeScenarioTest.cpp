// zvDemoHost commits another patient while the broker re-establishes a lost connection (behind
// "Do you wish to reconnect?" or while the Reconnecting window is up), as a workstation host or
// a second program in the shared context does. The controls drop the old patient's server
// events and take the new one's: no error box comes of it, the server ends holding the new
// patient's names only, the new patient's list is read once the connection stands and his
// events arrive. Declined, the session is gone: the registrations are kept and subscribed at
// the next sign-on.

#include "DemoScenario.h"

#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <ostream>
#include <string>
#include <vector>

namespace {

namespace demo = zv::testkit::demo;

struct ReconnectControl
{
    const char *progId;
    const char *reads;             // the call its load makes, with the patient's DFN
    std::vector<const char *> own; // its patient's event names, "%1" for the DFN
};

const ReconnectControl reconnectControls[] = {
    {"KepTavImmunization.tavImm", "TAVVIMM GET", {"TKC.%1.IMM", "REFUSAL.%1.IMMUNIZATION", "CONTRAINDICATION.%1.IMMUNIZATION"}},
    {"KepTavPatientED.tavPatEd", "TAVVPED GET", {"TKC.%1.PED"}},
};

// Where the patient changes.
enum class ReconnectDoor { Question, ReconnectingWindow, SignOnForm, Declined };

struct ReconnectCase
{
    ReconnectControl control;
    ReconnectDoor door;
};

void PrintTo(const ReconnectCase &row, std::ostream *os)
{
    const char *doors[] = {" question", " window", " sign-on form", " declined"};
    *os << row.control.progId << doors[int(row.door)];
}

std::vector<ReconnectCase> reconnectCases()
{
    std::vector<ReconnectCase> all;
    for (const ReconnectControl &c : reconnectControls) {
        for (const ReconnectDoor door :
             {ReconnectDoor::Question, ReconnectDoor::ReconnectingWindow, ReconnectDoor::SignOnForm, ReconnectDoor::Declined})
            all.push_back({c, door});
    }
    return all;
}

const QString reconnectQuestion = QStringLiteral("Do you wish to reconnect");
const QString signOnAgainOffer = QStringLiteral("Session > Sign On Again... signs on later.");

class ReconnectPatientChangeScenario : public DemoScenario, public ::testing::WithParamInterface<ReconnectCase>
{
protected:
    QStringList names(int dfn) const
    {
        QStringList out;
        for (const char *name : GetParam().control.own)
            out << QString::fromLatin1(name).arg(dfn);
        return out;
    }
    // The reads of the control's list for the patient.
    int readsFor(int dfn) const
    {
        return int(argumentsOf(QString::fromLatin1(GetParam().control.reads)).count(QString::number(dfn)));
    }
    bool holds(const QString &name) const { return server.subscriptions(uid()).contains(name); }
    // The boxes shown besides the question and the host's offer to sign on again.
    QStringList errorBoxes() const
    {
        QStringList out;
        for (const QString &text : prompts.messages()) {
            if (!text.contains(reconnectQuestion) && !text.contains(signOnAgainOffer))
                out << text;
        }
        return out;
    }
};

} // namespace

TEST_P(ReconnectPatientChangeScenario, ThePatientsEventsFollowTheChangeOnceConnectedAndNoErrorBoxIsShown)
{
    const ReconnectCase row = GetParam();
    const int first = demo::patient.dfn;
    const int second = demo::child.dfn;
    ASSERT_TRUE(open(QString::fromLatin1(row.control.progId)));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return readsFor(first) > 0; }));
    for (const QString &name : names(first))
        ASSERT_TRUE(holds(name)) << name.toStdString();

    // The server drops the connection; the poller finds it and the broker asks to reconnect.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return host->broker().Poller() && host->broker().Poller()->Cycles() >= 1; }));
    server.closeAllConnections();
    ASSERT_TRUE(zv::testkit::waitFor([&] { return server.openConnections() == 0; }));
    bool changed = false;
    QObject context;
    const auto change = [&] {
        EXPECT_TRUE(host->broker().Connecting() || row.door == ReconnectDoor::SignOnForm);
        changed = window->changePatient(second);
    };
    const bool declined = row.door == ReconnectDoor::Declined;
    prompts.answer(declined ? zv::ui::IDNO : zv::ui::IDYES, reconnectQuestion, QStringLiteral("Connection Lost")).during([&] {
        if (row.door == ReconnectDoor::ReconnectingWindow)
            QMetaObject::invokeMethod(&context, change, Qt::QueuedConnection); // runs while the attempts do
        else if (row.door != ReconnectDoor::SignOnForm)
            change();
    });
    if (row.door == ReconnectDoor::SignOnForm) {
        // The new session's sign-on asks for the codes.
        host->broker().UserName.clear();
        host->broker().Password.clear();
        prompts.onForm(QStringLiteral("frmSignon"), [](QDialog &form) {
            form.findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(zv::testkit::DemoDataSet::accessCode());
            form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(zv::testkit::DemoDataSet::verifyCode());
            form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        }).during(change);
    }
    if (declined)
        prompts.answer(zv::ui::IDNO, signOnAgainOffer, QStringLiteral("zvDemoHost"));
    // Every other box is looked at below.
    prompts.answerAnyWith(zv::ui::IDOK);
    prompts.clearShown();
    clock.advance(host->broker().Poller()->Interval());
    ASSERT_TRUE(zv::testkit::waitFor([&] { return changed && !host->broker().Connecting(); }));
    ASSERT_EQ(host->broker().Connected(), !declined);

    if (declined) {
        // The host tells the loss once, with the way back.
        ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); }));
        for (const QString &name : names(second))
            EXPECT_TRUE(host->session()->registeredEvents().contains(name)) << name.toStdString();
        for (const QString &name : names(first))
            EXPECT_FALSE(host->session()->registeredEvents().contains(name)) << name.toStdString();
        ASSERT_TRUE(host->signOnAgain());
    }
    for (const QString &name : names(second))
        EXPECT_TRUE(holds(name)) << name.toStdString();
    for (const QString &name : names(first))
        EXPECT_FALSE(holds(name)) << name.toStdString();

    // The new patient's list is read once the connection stands, and read again when the
    // server tells of a change.
    ASSERT_TRUE(pollUntil([&] { return readsFor(second) > 0; }));
    const int reads = readsFor(second);
    server.postEvent(names(second).first(), QString());
    ASSERT_TRUE(pollUntil([&] { return readsFor(second) > reads; }));
    EXPECT_TRUE(errorBoxes().isEmpty()) << qPrintable(errorBoxes().join(u'|'));
    EXPECT_EQ(prompts.messages().filter(reconnectQuestion).size(), 1);
    // The immunization control's registry mark, owed while nothing could be sent, goes once
    // the connection stands, for the new patient.
    if (QByteArray(row.control.progId).startsWith("KepTavImmunization"))
        EXPECT_TRUE(argumentsOf(QStringLiteral("TAVVIMM SETREG")).contains(QString::number(second)))
            << qPrintable(argumentsOf(QStringLiteral("TAVVIMM SETREG")).join(u'|'));
}

INSTANTIATE_TEST_SUITE_P(Controls, ReconnectPatientChangeScenario, ::testing::ValuesIn(reconnectCases()),
                         [](const ::testing::TestParamInfo<ReconnectCase> &info) {
                             std::string name = QString::fromLatin1(info.param.control.progId).section(u'.', 1).toStdString();
                             switch (info.param.door) {
                             case ReconnectDoor::Question: return name + "_BehindTheQuestion";
                             case ReconnectDoor::ReconnectingWindow: return name + "_WhileReconnecting";
                             case ReconnectDoor::SignOnForm: return name + "_BehindTheSignOnForm";
                             case ReconnectDoor::Declined: return name + "_Declined";
                             }
                             return name;
                         });
