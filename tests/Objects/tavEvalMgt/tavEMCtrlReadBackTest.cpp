#include "EMFixture.h"

#include "../ContextChanges.h"
#include "common/session/LostReply.h"
#include "platform/ui/MessageFlags.h"

#include <optional>
#include <string>

using namespace zv;
using testkit::FakeReply;

namespace {

QString sentLevel(const char *code, const char *ien = "", const char *quantity = "", const char *narrative = "")
{
    return QStringLiteral("456^%1^7^^%2^^^^^%3^%4")
        .arg(QString::fromLatin1(code), QString::fromLatin1(quantity), QString::fromLatin1(ien), QString::fromLatin1(narrative));
}

// How the reply of a store or a delete is lost, and what comes after it.
enum class Loss {
    Ran,          // the server ran it; the read-back works
    RanTwice,     // the server ran it, and the read-back's reply is lost too
    NeverRanTwice, // it never ran, and the read-back's reply is lost
    RanGone,      // the server ran it, and the user said No to reconnecting
    NeverRanGone, // it never ran, and the user said No to reconnecting
};

} // namespace

class EMReadBack : public EMFixture
{
protected:
    void SetUp() override
    {
        EMFixture::SetUp();
        host.user()->setName(QStringLiteral("PROVIDER,ONE"));
        session().SetProperty(SignOnAgainKey(), QStringLiteral("Session > Sign On Again..."));
        keepServices();
    }
    // The first call of Rpc whose argument holds Part loses its reply as Loss says.
    void lose(const char *Rpc, const char *Part, Loss How)
    {
        lostRuns = How == Loss::Ran || How == Loss::RanTwice || How == Loss::RanGone;
        fault = [this, Rpc, Part, How, lost = false, readsToLose = 0](const QString &Name, const QString &Argument) mutable
            -> std::optional<FakeReply> {
            if (Name == QLatin1String("TAVVCPT GET") && readsToLose > 0) {
                --readsToLose;
                return FakeReply::failure(QStringLiteral("The connection was lost."));
            }
            if (lost || Name != QLatin1String(Rpc) || !Argument.contains(QLatin1String(Part)))
                return std::nullopt;
            lost = true;
            if (How == Loss::RanTwice || How == Loss::NeverRanTwice)
                readsToLose = 1;
            if (How == Loss::RanGone || How == Loss::NeverRanGone)
                session().setConnectionState(0);
            return FakeReply::lost();
        };
    }
    // Signs on again: the host's REFRESH reads the table, which finishes what is owed.
    void signOnAgain()
    {
        fault = nullptr;
        session().setConnectionState(1);
        session().fireServerEvent(QStringLiteral("REFRESH"));
        ASSERT_TRUE(testkit::waitFor([&] { return !control->owesChange(); }));
        QCoreApplication::processEvents();
    }
    QStringList sent() { return CallsOf(session(), {"TAVVCPT SET", "TAVVCPT DEL"}); }
    // The codes the visit holds with its principal flag.
    QStringList principals() const
    {
        QStringList out;
        for (const QString &line : server.services) {
            if (line.section(u'^', 7, 7) == QLatin1String("Y"))
                out << line.section(u'^', 3, 3);
        }
        return out;
    }
    static QString principalService(const char *code, const char *ien)
    {
        return testkit::ServiceAnswers::record(
            {{4, QString::fromLatin1(code)}, {8, QStringLiteral("Y")}, {11, QString::fromLatin1(ien)}});
    }
};

// A lost reply's box, then the host commits another patient or visit behind it: the command
// stops, and its last words say what the visit it began with holds, read from the server after
// that box, never what the command meant to leave there.
TEST_F(EMReadBack, APatientChangeBehindALostReplysBoxNamesWhatThatVisitHolds)
{
    const struct
    {
        const char *name;
        QStringList services;
        const char *type;
        std::function<void()> press;
        const char *rpc;
        const char *part;
        const char *box;   // the lost reply's box, behind which the host moves on
        const char *holds; // as the user is told
        QStringList held;  // the visit's codes then
    } rows[] = {
        {"the new level's store, found", {service("99213", "601")}, "Office Visit", [this] { space(4); }, "TAVVCPT SET", "",
         "The server did not answer, but 99214 is on file.", "99214 and 99213", {"99213", "99214"}},
        {"the replaced level's removal, done", {service("99213", "601")}, "Office Visit", [this] { space(4); },
         "TAVVCPT DEL", "601", "The server did not answer, but 99213 was deleted.", "99214", {"99214"}},
        {"a level's removal, done", {service("99213", "601")}, "Office Visit", [this] { clickText(3); }, "TAVVCPT DEL", "601",
         "The server did not answer, but 99213 was deleted.", "none of these levels", {}},
        {"an open table's store, found", {}, "Newborn Care", [this] { space(1); }, "TAVVCPT SET", "",
         "The server did not answer, but 99431 is on file.", "99431", {"99431"}},
        {"the minutes' add-on, found",
         {service("99291", "501", "80 MINUTES"), service("99292", "502", "80 MINUTES", "1")}, "Other ER Services",
         [this] {
             ASSERT_TRUE(grid().editCell(1, Column::ColTime));
             typeMinutes(QStringLiteral("150"));
         },
         "TAVVCPT SET", "^502^", "The server did not answer, but 99292 is on file.", "99291, 99292 x 3", {"99291", "99292"}},
    };
    for (const auto &row : rows) {
        for (const ContextChange &change : ContextChanges) {
            if (!change.changes())
                continue;
            SCOPED_TRACE(std::string(row.name) + ", " + change.name);
            ContextChange::begin(host, 7, 456);
            server.services = row.services;
            visit.nextEntry = 5001;
            makeControl();
            chooseType(QString::fromLatin1(row.type));
            lose(row.rpc, row.part, Loss::Ran);
            prompts.answer(ui::IDOK, QString::fromLatin1(row.box), LostReplyTitle()).during([&] { change.commit(host); });
            change.expectTold(prompts, QStringLiteral("the level of service was being stored; nothing more was stored or "
                                                      "removed, so that visit holds ")
                                           + QString::fromLatin1(row.holds) + u'.');
            row.press();
            EXPECT_EQ(visitCodes(), row.held);
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
            fault = nullptr;
            control->Terminate();
            control.reset();
        }
    }
}

// A step whose outcome cannot be told (two replies lost in a row, or No to reconnecting) names
// the steps of its command that were not sent, and sends none of them: not the removal of a
// level the new one replaces, nor the next removal after an unclear one. The next read of the
// table, at once or after the sign-on, finds what the step did and sends only what is missing.
TEST_F(EMReadBack, AnUnknownStepNamesTheStepsNotSentAndTheNextReadSendsOnlyWhatIsMissing)
{
    const QString set = QStringLiteral("TAVVCPT SET ") + sentLevel("99214");
    const QString gone = QStringLiteral("the connection to it is gone, so it cannot be told now whether ");
    const struct
    {
        const char *name;
        const char *rpc;
        const char *part;
        Loss how;
        QString told;      // the unclear box
        QStringList sent;  // at the click
        QString finished;  // the box once the read tells
        QStringList after; // sent then
        QStringList holds;
    } rows[] = {
        {"the new level's store, ran, two replies lost", "TAVVCPT SET", "", Loss::RanTwice,
         "whether 99214 was stored. The list is read again: check it before you add anything again.\r\n\r\nNot sent until "
         "that is known: the removal of 99213 and 99203.",
         {set}, "99214 is on file; 99213 and 99203 were removed.", {"TAVVCPT DEL 601", "TAVVCPT DEL 602"}, {"99214"}},
        {"the new level's store, ran, no reconnection", "TAVVCPT SET", "", Loss::RanGone,
         gone + "99214 was stored. After you sign on again (Session > Sign On Again...), the list will show it: check it "
                "before you add anything again.\r\n\r\nNot sent until that is known: the removal of 99213 and 99203.",
         {set}, "99214 is on file; 99213 and 99203 were removed.", {"TAVVCPT DEL 601", "TAVVCPT DEL 602"}, {"99214"}},
        {"the new level's store, never ran, no reconnection", "TAVVCPT SET", "", Loss::NeverRanGone,
         "Not sent until that is known: the removal of 99213 and 99203.", {set},
         "99214 is not on file: the server did not store it, so the level change to 99214 did not take. Not sent: the "
         "removal of 99213 and 99203.",
         {}, {"99203", "99213"}},
        {"the new level's store, never ran, two replies lost", "TAVVCPT SET", "", Loss::NeverRanTwice,
         "Not sent until that is known: the removal of 99213 and 99203.", {set}, "99214 is not on file", {},
         {"99203", "99213"}},
        {"the replaced level's removal, ran, no reconnection", "TAVVCPT DEL", "601", Loss::RanGone,
         gone + "99213 was deleted. After you sign on again (Session > Sign On Again...), the list will show it: check it "
                "before you delete anything again.\r\n\r\nNot sent until that is known: the removal of 99203.",
         {set, "TAVVCPT DEL 601"}, "99213 and 99203 were removed.", {"TAVVCPT DEL 602"}, {"99214"}},
        {"the replaced level's removal, never ran, no reconnection", "TAVVCPT DEL", "601", Loss::NeverRanGone,
         "Not sent until that is known: the removal of 99203.", {set, "TAVVCPT DEL 601"}, "99213 and 99203 were removed.",
         {"TAVVCPT DEL 601", "TAVVCPT DEL 602"}, {"99214"}},
        {"the replaced level's removal, ran, two replies lost", "TAVVCPT DEL", "601", Loss::RanTwice,
         "Not sent until that is known: the removal of 99203.", {set, "TAVVCPT DEL 601"}, "99213 and 99203 were removed.",
         {"TAVVCPT DEL 602"}, {"99214"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().setConnectionState(1);
        server.services = {service("99213", "601"), service("99203", "602")};
        visit.nextEntry = 5001;
        makeControl();
        visit.clearLog();
        lose(row.rpc, row.part, row.how);
        prompts.answer(ui::IDOK, row.told, LostReplyTitle());
        prompts.answer(ui::IDOK, row.finished);
        space(4);
        EXPECT_EQ(sent(), row.sent) << "nothing after the unknown step";
        QCoreApplication::processEvents();
        visit.clearLog();
        if (row.how == Loss::RanGone || row.how == Loss::NeverRanGone) {
            EXPECT_TRUE(control->owesChange());
            EXPECT_TRUE(sent().isEmpty());
            signOnAgain();
        } else {
            ASSERT_TRUE(testkit::waitFor([&] { return !control->owesChange(); }));
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(sent(), row.after);
        EXPECT_EQ(visitCodes(), row.holds) << "each level once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

        // Nothing more is owed: the same click again changes nothing twice.
        visit.clearLog();
        EXPECT_FALSE(control->owesChange());
        control->Terminate();
        control.reset();
    }
}

// Minutes whose first code's step cannot be told name the add-on's step as not sent; the next
// read finds the first code and sends the add-on's step alone.
TEST_F(EMReadBack, MinutesWhoseFirstStepIsUnknownSendTheAddOnOnlyOnceItIsKnown)
{
    const struct
    {
        const char *name;
        QStringList services;
        const char *minutes;
        const char *rpc;
        const char *part;
        Loss how;
        const char *notSent;
        QStringList after;
        QStringList holds;
    } rows[] = {
        {"new minutes, the first code stored, no reconnection", {}, "120", "TAVVCPT SET", "^99291^", Loss::RanGone,
         "Not sent until that is known: 99292 x 2.", {sentLevel("99292", "", "2", "120 MINUTES")}, {"99291", "99292"}},
        {"new minutes, the first code stored, two replies lost", {}, "120", "TAVVCPT SET", "^99291^", Loss::RanTwice,
         "Not sent until that is known: 99292 x 2.", {sentLevel("99292", "", "2", "120 MINUTES")}, {"99291", "99292"}},
        {"fewer minutes, the first code's removal, no reconnection",
         {service("99291", "501", "120 MINUTES"), service("99292", "502", "120 MINUTES", "2")}, "20", "TAVVCPT DEL", "501",
         Loss::RanGone, "Not sent until that is known: the removal of 99292.", {"502"}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().setConnectionState(1);
        server.services = row.services;
        visit.nextEntry = 5001;
        makeControl();
        chooseType(QStringLiteral("Other ER Services"));
        if (row.services.isEmpty()) {
            space(1);
            ASSERT_TRUE(editor());
        } else {
            ASSERT_TRUE(grid().editCell(1, Column::ColTime));
        }
        lose(row.rpc, row.part, row.how);
        prompts.answer(ui::IDOK, QString::fromLatin1(row.notSent), LostReplyTitle());
        prompts.answer(ui::IDOK, QStringLiteral("is finished now from what the visit holds"));
        typeMinutes(QString::fromLatin1(row.minutes));
        QCoreApplication::processEvents();
        visit.clearLog();
        if (row.how == Loss::RanGone) {
            EXPECT_TRUE(control->owesChange());
            signOnAgain();
        } else {
            ASSERT_TRUE(testkit::waitFor([&] { return !control->owesChange(); }));
            QCoreApplication::processEvents();
        }
        QStringList calls;
        for (const QString &call : sent())
            calls << call.section(u' ', 2);
        EXPECT_EQ(calls, row.after);
        EXPECT_EQ(visitCodes(), row.holds) << "each code once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

// The entries a new store is told apart from are the ones the visit holds when it is sent: an
// entry of the same code that another control put on the visit since the table was read is no
// store of this one, and a store that never ran is not told as on file.
TEST_F(EMReadBack, AnEntryTheVisitHeldBeforeIsNotTakenForTheNewOne)
{
    const struct
    {
        const char *name;
        const char *type;
        QString heldBefore; // put on the visit behind the control's back
        std::function<void()> press;
        const char *told;
    } rows[] = {
        {"an open table's level", "Newborn Care", service("99431", "777"), [this] { space(1); },
         "The server did not answer, and 99431 is not on file: nothing was stored."},
        {"the first code of minutes", "Other ER Services", service("99291", "777", "45 MINUTES", "1"),
         [this] {
             space(1);
             typeMinutes(QStringLiteral("45"));
         },
         "The server did not answer, and 99291 is not on file: nothing was stored."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.services.clear();
        makeControl();
        chooseType(QString::fromLatin1(row.type));
        server.services << row.heldBefore;
        lostRuns = false;
        fault = [](const QString &Name, const QString &) -> std::optional<FakeReply> {
            if (Name == QLatin1String("TAVVCPT SET"))
                return FakeReply::lost();
            return std::nullopt;
        };
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), LostReplyTitle());
        row.press();
        EXPECT_EQ(cell(1, Column::ColVcptIen), "") << "nothing stored";
        EXPECT_EQ(server.services.size(), 1);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        fault = nullptr;
        control->Terminate();
        control.reset();
    }
}

// A change of one field that reached the server and was never run is not on file, whichever
// field it is; and a field the server's list cannot show leaves the store unclear, never on file.
TEST_F(EMReadBack, ANeverRunChangeOfOneFieldIsNotOnFile)
{
    const struct
    {
        const char *name;
        QStringList services;
        const char *type;
        std::function<void()> press;
        const char *part; // of the store that never runs
        QStringList told;
        QStringList holdsLines; // pieces 4, 6, 8, 14 of each line after
    } rows[] = {
        {"the narrative of a first code",
         {service("99291", "501", "100 MINUTES"), service("99292", "502", "100 MINUTES", "1")}, "Other ER Services",
         [this] {
             ASSERT_TRUE(grid().editCell(1, Column::ColTime));
             typeMinutes(QStringLiteral("104"));
         },
         "^501^", {"99291 is not on file: nothing was stored"},
         {"99291^100 MINUTES^^", "99292^100 MINUTES^^1"}},
        {"the quantity of an add-on",
         {service("99291", "501", "150 MINUTES"), service("99292", "502", "150 MINUTES", "1")}, "Other ER Services",
         [this] {
             ASSERT_TRUE(grid().editCell(1, Column::ColTime));
             typeMinutes(QStringLiteral("150"));
         },
         "^502^", {"99292 is not on file: nothing was stored"},
         {"99291^150 MINUTES^^1", "99292^150 MINUTES^^1"}},
        // The new level took the flag; taken off again, it is given back, and that never runs.
        {"the principal flag given back", {principalService("99213", "601")}, "Office Visit", [this] { space(4); }, "^601^",
         {"the principal procedure flag of 99213 is not on file: nothing was stored",
          "99213 could not be removed, so 99214 was taken off the visit again. 99213 is no longer the visit's principal "
          "procedure."},
         {"99213^^^"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.services = row.services;
        visit.nextEntry = 5001;
        makeControl();
        chooseType(QString::fromLatin1(row.type));
        lostRuns = false;
        const QString part = QString::fromLatin1(row.part);
        const bool refuseRemoval = QLatin1String(row.type) == QLatin1String("Office Visit");
        fault = [&](const QString &Name, const QString &Argument) -> std::optional<FakeReply> {
            if (Name == QLatin1String("TAVVCPT SET") && Argument.contains(part))
                return FakeReply::lost();
            if (refuseRemoval && Name == QLatin1String("TAVVCPT DEL") && Argument == QLatin1String("601"))
                return FakeReply::text(QStringLiteral("-1^The level is billed"));
            return std::nullopt;
        };
        if (refuseRemoval)
            prompts.answer(ui::IDOK, QStringLiteral("The level is billed"));
        for (const QString &told : row.told)
            prompts.answer(ui::IDOK, told);
        row.press();
        QStringList lines;
        for (const QString &line : server.services)
            lines << QStringList{line.section(u'^', 3, 3), line.section(u'^', 5, 5), line.section(u'^', 7, 7),
                                 line.section(u'^', 13, 13)}
                         .join(u'^');
        EXPECT_EQ(lines, row.holdsLines);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        fault = nullptr;
        control->Terminate();
        control.reset();
    }

    // Two modifiers carried name the user as the provider. A new level found new on the visit
    // was stored whole; a change in place (the flag given back) whose provider the list cannot
    // show by name stays unclear, and is never told as on file.
    const QString twoModifiers = testkit::ServiceAnswers::record({{4, QStringLiteral("99213")},
                                                                   {8, QStringLiteral("Y")},
                                                                   {9, QStringLiteral("1~25 - SIGNIFICANT")},
                                                                   {10, QStringLiteral("2~59 - DISTINCT")},
                                                                   {11, QStringLiteral("601")}});
    server.services = {twoModifiers};
    host.user()->setName(QString());
    makeControl();
    lose("TAVVCPT SET", "", Loss::Ran);
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but 99214 is on file."));
    space(4);
    EXPECT_EQ(visitCodes(), QStringList{"99214"});
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    control->Terminate();
    control.reset();

    server.services = {twoModifiers};
    visit.nextEntry = 5001;
    makeControl();
    lose("TAVVCPT SET", "^601^", Loss::Ran);
    const auto refused = fault;
    fault = [&refused](const QString &Name, const QString &Argument) -> std::optional<FakeReply> {
        if (Name == QLatin1String("TAVVCPT DEL") && Argument == QLatin1String("601"))
            return FakeReply::text(QStringLiteral("-1^The level is billed"));
        return refused(Name, Argument);
    };
    prompts.answer(ui::IDOK, QStringLiteral("The level is billed"));
    prompts.answer(ui::IDOK, QStringLiteral("it cannot be told whether the principal procedure flag of 99213 was stored: the "
                                            "server's list does not show the provider"));
    prompts.answer(ui::IDOK, QStringLiteral("It cannot be told whether 99213 is on file as it was sent: the visit's services "
                                            "do not show the provider. Check them before you choose a level again."));
    space(4);
    ASSERT_TRUE(testkit::waitFor([&] { return !control->owesChange(); }));
    EXPECT_EQ(visitCodes(), QStringList{"99213"});
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
}

// The new level takes the principal flag of the one it replaces. When its store cannot be told,
// nothing is removed until the read tells: then the old level goes and the new one holds the
// flag, or, not stored, the old one keeps it; the visit is never left without its principal
// procedure.
TEST_F(EMReadBack, AfterAnUnclearStoreThePrincipalFlagStaysWhereTheVisitHoldsIt)
{
    const struct
    {
        const char *name;
        Loss how;
        QStringList holds;
        QStringList principal;
    } rows[] = {
        {"stored, two replies lost", Loss::RanTwice, {"99214"}, {"99214"}},
        {"never stored, two replies lost", Loss::NeverRanTwice, {"99213"}, {"99213"}},
        {"stored, no reconnection", Loss::RanGone, {"99214"}, {"99214"}},
        {"never stored, no reconnection", Loss::NeverRanGone, {"99213"}, {"99213"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().setConnectionState(1);
        server.services = {principalService("99213", "601")};
        visit.nextEntry = 5001;
        makeControl();
        lose("TAVVCPT SET", "", row.how);
        prompts.answer(ui::IDOK, QStringLiteral("Not sent until that is known: the removal of 99213."), LostReplyTitle());
        prompts.answer(ui::IDOK, QStringLiteral("the level change to 99214"));
        space(4);
        if (row.how == Loss::RanGone || row.how == Loss::NeverRanGone) {
            signOnAgain();
        } else {
            ASSERT_TRUE(testkit::waitFor([&] { return !control->owesChange(); }));
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(visitCodes(), row.holds);
        EXPECT_EQ(principals(), row.principal);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        control->Terminate();
        control.reset();
    }
}

// A click while a change is owed finishes that change first and is not carried out itself:
// while the visit cannot be read nothing is sent and the user is told so; once it can, the
// change is finished from what the visit holds and the words say the click was not done.
TEST_F(EMReadBack, AClickWhileAChangeIsOwedIsToldAsNotDone)
{
    server.services = {service("99213", "601"), service("99203", "602")};
    visit.nextEntry = 5001;
    makeControl();
    bool readsFail = false;
    bool storeLost = false;
    fault = [&](const QString &Name, const QString &) -> std::optional<FakeReply> {
        if (Name == QLatin1String("TAVVCPT GET") && readsFail)
            return FakeReply::failure(QStringLiteral("The connection was lost."));
        if (Name != QLatin1String("TAVVCPT SET") || storeLost)
            return std::nullopt;
        storeLost = readsFail = true;
        return FakeReply::lost();
    };
    lostRuns = true;
    prompts.answer(ui::IDOK, QStringLiteral("whether 99214 was stored"), LostReplyTitle());
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVCPT GET")); // the table's own read
    space(4);
    QCoreApplication::processEvents();
    ASSERT_TRUE(control->owesChange());
    visit.clearLog();

    prompts.answer(ui::IDOK, QStringLiteral("99215 was not stored: nothing was sent, because it is not yet known how the "
                                            "level change to 99214 came out"));
    space(5);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(control->owesChange());
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

    readsFail = false;
    prompts.answer(ui::IDOK, QStringLiteral("99214 is on file; 99213 and 99203 were removed.\r\n\r\nThat visit holds 99214."
                                            "\r\n\r\n99215 was not stored: nothing of it was sent. Do it again if it is "
                                            "still wanted."));
    space(5);
    QCoreApplication::processEvents();
    EXPECT_FALSE(control->owesChange());
    EXPECT_EQ(sent(), (QStringList{QStringLiteral("TAVVCPT DEL 601"), QStringLiteral("TAVVCPT DEL 602")}))
        << "the click's level is not sent";
    EXPECT_EQ(visitCodes(), QStringList{QStringLiteral("99214")});
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
}
