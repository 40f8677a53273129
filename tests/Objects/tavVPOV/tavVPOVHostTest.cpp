/*
 * Drives the diagnosis control as a host would: loads it from its own library, creates it by class
 * name in an OleControlSite, and reads it through the _tavVPOV interface, child widgets found by
 * object name, and the session's registered events. Fake server replies are set before the step
 * that reads them: the permission reply before create, the diagnoses before the encounter commit
 * that loads the list. The last test runs a table of dialogs and boxes, ending the control from
 * inside each one, with a new control per row.
 */
#include "VPovFixture.h"

#include "../ControlLibrary.h"
#include "../LetGoBehindADoor.h"
#include "testkit/WaitFor.h"

#include "Objects/tavVPOV/VPovClassIds.h"
#include "Objects/tavVPOV/_tavVPOV.h"
#include "platform/com/OleControl.h"
#include "testkit/WaitFor.h"

#include <QAction>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

// The library has its own copy of the shared services: everything is seen through the host.
TEST_F(VPovFixture, TheHostCreatesTheControlByItsClassNameAndItFollowsTheEncounter)
{
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVVPOV_FILE));
    // The reply puts the Primary entry 7 second, so finding it in grid row 1 below shows that the
    // list was ordered by priority and not left as received.
    server.diagnoses = {diagnosis("8", "401.9", "HYPERTENSION NOS", "High blood pressure", "SECONDARY", "88"),
                        diagnosis("7", "250.00", "DIABETES MELLITUS", "Diabetes", "PRIMARY", "77")};
    QWidget window;
    zv::com::OleControlSite site;
    QWidget *widget = site.create(KepTavVPOV::ids::tavVPOVProgId(), &window);
    ASSERT_NE(widget, nullptr);
    auto properties = site.as<_tavVPOV>();
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->SecurityText(), "");
    // Registration grows in three stages: NOTIFY.VPOV at creation, REFRESH once shown, then the
    // visit's and patient's names once the encounter is committed. The lists are compared whole,
    // so a name registered too early fails here.
    EXPECT_EQ(session().registeredEvents(), QStringList{"NOTIFY.VPOV"});

    site.show();
    EXPECT_EQ(session().registeredEvents(), (QStringList{"NOTIFY.VPOV", "REFRESH"}));
    host.encounter()->fireCommitted();
    EXPECT_EQ(session().registeredEvents(), (QStringList{"NOTIFY.VPOV", "REFRESH", "VISIT.123.POV", "TKC.7.VST"}));
    auto *grid = widget->findChild<zv::grid::Grid *>(QStringLiteral("fgData"));
    ASSERT_NE(grid, nullptr);
    // The title row counts too: 1 + 2 diagnoses = 3.
    ASSERT_EQ(grid->rows(), 3);
    EXPECT_EQ(grid->textMatrix(1, 14), "7");

    properties->SetHideButtons(true);
    EXPECT_TRUE(properties->HideButtons());
    // The window is never shown, so isVisible() could be false whatever the property did;
    // isVisibleTo(widget) asks whether the button itself is hidden within the control.
    EXPECT_FALSE(widget->findChild<QPushButton *>(QStringLiteral("cmd(0)"))->isVisibleTo(widget));
    EXPECT_TRUE(properties->UseLexicon());
    // Turning the lexicon off is saved as option 1. As the list holds that single entry, hiding
    // the buttons before it saved nothing.
    properties->SetUseLexicon(false);
    EXPECT_EQ(visit.savedParams, QStringList{"PovLookup-Opt^1"});

    site.terminate();
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

TEST_F(VPovFixture, SecurityTextIsTheRefusalOfThePermissionCheck)
{
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVVPOV_FILE));
    // Has to be set before create: the text is read right after it, with no show or encounter
    // commit in between.
    visit.securityReply = QStringLiteral("0|0|0|0^0~");
    QWidget window;
    zv::com::OleControlSite site;
    site.create(KepTavVPOV::ids::tavVPOVProgId(), &window);
    EXPECT_EQ(site.as<_tavVPOV>()->SecurityText(),
              "You do not have either the 'PROVIDER' or the 'TAVZ VPOV EDIT' security keys, thus you cannot make modifications.");
    site.terminate();
}

// The host lets the control go, from a timer or an event, behind the first question or form of
// each command: when that closes nothing more is sent or shown, and nothing freed is touched.
TEST_F(VPovFixture, LetGoBehindEachFirstQuestionItSendsAndShowsNothingMore)
{
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVVPOV_FILE));
    visit.topicItems = {QStringLiteral("11^DISEASE PROCESS"), QStringLiteral("12^MEDICATIONS")};
    server.diagnoses = {diagnosis("8", "401.9", "HYPERTENSION NOS", "High blood pressure", "SECONDARY", "88"),
                        diagnosis("7", "250.00", "DIABETES MELLITUS", "Diabetes", "PRIMARY", "77")};
    server.educationEvents = {QStringList(22).join(u'^')};
    using Door = std::function<void(QWidget &, const std::function<void()> &)>;
    // Works on the control and on a form alike, since it searches whichever widget it is given.
    // The ASSERT leaves just this lambda: a missing button marks the test failed, but the row
    // carries on.
    const auto click = [](QWidget &in, const char *name) {
        auto *button = in.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    };
    // Edit, remove and education act on the current row, so this must come before the click.
    // Column 14 holds the entry number, which stays right however the list is sorted.
    const auto current = [](QWidget &control, const char *vpov) {
        auto *grid = control.findChild<zv::grid::Grid *>(QStringLiteral("fgData"));
        grid->setRow(grid->findRow(QString::fromLatin1(vpov), 14));
    };
    // Each run gets the live control and the step that lets it go. Answers and form handlers are
    // queued before the click or trigger, because the dialogs open inside that call.
    const struct
    {
        const char *name;
        Door run;
    } rows[] = {
        {"the diagnosis form",
         [&](QWidget &control, const std::function<void()> &end) {
             prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &) { end(); });
             click(control, "cmd(0)");
         }},
        {"the diagnosis form's lookup",
         [&](QWidget &control, const std::function<void()> &end) {
             prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &form) {
                 // Two dialogs deep: the lookup opens from within the form, so its handler is
                 // queued there. When the control goes, both the form and the command under it
                 // still have to unwind.
                 prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &lookup) { lookup.reject(); }).during(end);
                 click(form, "cmdIcd");
             });
             click(control, "cmd(0)");
         }},
        {"the narrative question",
         [&](QWidget &control, const std::function<void()> &end) {
             prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &form) {
                 // 90 characters exceed the allowed narrative length, which is what makes cmdOK
                 // ask. The answer is Yes, so the save would go on if the control had stayed.
                 form.findChild<QPlainTextEdit *>(QStringLiteral("txtNarrative"))->setPlainText(QString(90, u'n'));
                 prompts.answer(zv::ui::IDYES, QStringLiteral("longer than the allowable")).during(end);
                 click(form, "cmdOK");
             });
             click(control, "cmd(0)");
         }},
        {"the provider question",
         [&](QWidget &control, const std::function<void()> &end) {
             // Another primary provider on the visit is what raises the question; the loop clears
             // the flag again before each row.
             server.primaryTaken = true;
             current(control, "8");
             prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &form) {
                 prompts.answer(zv::ui::IDYES, QStringLiteral("Are you the primary provider for this visit?")).during(end);
                 click(form, "cmdOK");
             });
             click(control, "cmd(1)");
         }},
        {"Remove POV?",
         [&](QWidget &control, const std::function<void()> &end) {
             current(control, "7");
             // Yes would normally go on to the delete, so the deletedEntries check after the
             // loop's wait has real meaning for this row.
             prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure"), QStringLiteral("Remove POV?")).during(end);
             click(control, "cmd(2)");
         }},
        {"the education form's topic box",
         [&](QWidget &control, const std::function<void()> &end) {
             current(control, "8");
             // The failing topic read puts up the System Error box, and that box is the door here.
             visit.onFailure(QStringLiteral("TAVVPED GETTOPIC"), QStringLiteral("connection lost"));
             prompts.answer(zv::ui::IDOK, QStringLiteral("TAVVPED GETTOPIC"), QStringLiteral("System Error")).during(end);
             prompts.onForm(QStringLiteral("frmAddIcdEd"), [](QDialog &) {});
             control.findChild<QAction *>(QStringLiteral("mnuCmd(8)"))->trigger();
             // The failure stays in force until replaced; the next row needs the topics back to
             // choose one.
             visit.on(QStringLiteral("TAVVPED GETTOPIC"),
                      [this](const zv::testkit::FakeCall &) { return zv::testkit::FakeReply::list(visit.topicItems); });
         }},
        {"the education form",
         [&](QWidget &control, const std::function<void()> &end) {
             current(control, "8");
             prompts.onForm(QStringLiteral("frmAddIcdEd"), [&](QDialog &form) {
                 form.findChild<QListWidget *>(QStringLiteral("lstTopic"))->setCurrentRow(1);
                 // Here the control goes first and OK is pressed afterwards, with a topic already
                 // chosen so that there is something to store.
                 end();
                 click(form, "cmdOK");
             });
             control.findChild<QAction *>(QStringLiteral("mnuCmd(8)"))->trigger();
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.primaryTaken = false;
        // A new control for each row, since every row ends with its control let go.
        SiteControl c(KepTavVPOV::ids::tavVPOVProgId());
        // QPointer turns null when the widget is destroyed, which is what the wait below watches;
        // a plain pointer would just dangle.
        QPointer<QWidget> control = c.widget;
        ASSERT_TRUE(control);
        host.encounter()->fireCommitted();
        ASSERT_EQ(control->findChild<zv::grid::Grid *>(QStringLiteral("fgData"))->rows(), 3);
        // Empty until the helper hands over its step, which must happen before it calls the run:
        // calling an empty std::function throws.
        std::function<void()> end;
        ExpectQuietWhenLetGoBehindADoor(c.site, session(), prompts, [&](std::function<void()> step) { end = std::move(step); },
                                        [&] { row.run(*control, end); });
        // Waited for and not checked at once, as the widget may be freed after the command has
        // returned.
        EXPECT_TRUE(zv::testkit::waitFor([&] { return control.isNull(); })) << "freed once its doors closed";
        EXPECT_TRUE(visit.deletedEntries.isEmpty());
    }
}
