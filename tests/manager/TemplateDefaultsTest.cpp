/*
 * Drives the dialog that sets default templates per level and the tree that lists existing
 * associations, both directly and from the registry page. The fixture seeds settings for the
 * system and one division, then signs on; tests pick a level, an item and a template, press Apply,
 * and compare the label with the value held in site. Modal forms are handled by callbacks
 * registered with prompts before the click that opens them, since that click returns after the
 * form has closed. The last tests replace or break the storing call and check what the user is
 * told and which setting is shown afterwards.
 */
#include "LostReplyFixture.h"
#include "ManagerFixture.h"

#include "manager/TfrTemplateRegistry.h"
#include "manager/TfrmTemplateAssoc.h"
#include "manager/TfrmTemplateDefaults.h"
#include "platform/ui/FrameFocusMark.h"
#include "testkit/Contrast.h"
#include "testkit/FakeClock.h"
#include "testkit/Mnemonics.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace zvManager::test {
namespace {

using zv::ui::IDOK;

// The parameter under which site keeps each setting; the second part of the key is the entity,
// such as "SYS" or "DIV.`" followed by an item's number.
const QString kParameter = QStringLiteral("XANQM DEFAULT TEMPLATE");

// Starts with %CLINIC for the system and %IMAGING for the north division. The south division has
// no setting, so tests can use it for the empty case and for storing.
class TemplateDefaultsTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // addItem returns the identifier that the entity keys are built from. Items added under
        // "4" appear as divisions, and the one under "200" serves as the user.
        north = templates.addItem(QStringLiteral("4"), QStringLiteral("NORTH CLINIC"));
        south = templates.addItem(QStringLiteral("4"), QStringLiteral("SOUTH CLINIC"));
        demo = templates.addItem(QStringLiteral("200"), QStringLiteral("DEMO,USER"));
        site.setValue(kParameter, QStringLiteral("SYS"), QStringLiteral("%CLINIC"));
        site.setValue(kParameter, QStringLiteral("DIV.`") + north, QStringLiteral("%IMAGING"));
        start(hostArguments());
        ASSERT_TRUE(signedOn());
    }

    // Returns the rows in display order, so comparisons check the order as well as the content.
    static QStringList texts(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

    // Selects by exact text and makes the item current, which is what causes the dialog to show
    // its setting. A failed ASSERT leaves this helper alone; the calling test carries on.
    static void chooseItem(TfrmTemplateDefaults &dialog, const QString &name)
    {
        const auto found = dialog.lboxItems->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        dialog.lboxItems->setCurrentItem(found.first());
    }

    // One "$" name, two "%" names and one without either mark. TRAINING is there to show that
    // unmarked names are left out of the list, at the User level too.
    const QStringList names{QStringLiteral("$MINE"), QStringLiteral("%CLINIC"), QStringLiteral("%IMAGING"),
                            QStringLiteral("TRAINING")};
    QString north;
    QString south;
    QString demo;
};

TEST_F(TemplateDefaultsTest, OpensOnTheSystemWithItsCurrentSetting)
{
    TfrmTemplateDefaults dialog(*shared, names);
    dialog.Open();
    EXPECT_EQ(dialog.EntityText(), QStringLiteral("SYS"));
    // Only "%" names are defaults; "$" ones are the User level's.
    EXPECT_EQ(texts(dialog.lboxTemplates), (QStringList{QStringLiteral("<none>"), QStringLiteral("%CLINIC"), QStringLiteral("%IMAGING")}));
    // The stored setting is preselected in the list as well as named in the label.
    EXPECT_EQ(dialog.lboxTemplates->currentItem()->text(), QStringLiteral("%CLINIC"));
    EXPECT_EQ(dialog.lblTemplate->text(), QStringLiteral("Current Setting:  %CLINIC"));
    EXPECT_TRUE(dialog.grpTemplates->isEnabled());
    // The dialog is never shown in this test, so isVisible would be false for everything;
    // isVisibleTo tells whether the list would appear along with the dialog.
    EXPECT_FALSE(dialog.lboxItems->isVisibleTo(&dialog));
}

TEST_F(TemplateDefaultsTest, ALevelListsItsItemsAndAnItemShowsItsSetting)
{
    TfrmTemplateDefaults dialog(*shared, names);
    dialog.Open();
    // Changing the level fills the item list but chooses nothing, so there is no entity yet: the
    // templates are disabled and the label is empty.
    dialog.entityButtons->button(TfrmTemplateDefaults::levelDivision)->click();
    EXPECT_TRUE(dialog.lboxItems->isVisibleTo(&dialog));
    EXPECT_EQ(texts(dialog.lboxItems), (QStringList{QStringLiteral("NORTH CLINIC"), QStringLiteral("SOUTH CLINIC")}));
    EXPECT_FALSE(dialog.grpTemplates->isEnabled());
    EXPECT_TRUE(dialog.lblTemplate->text().isEmpty());

    chooseItem(dialog, QStringLiteral("NORTH CLINIC"));
    EXPECT_EQ(dialog.EntityText(), QStringLiteral("DIV.`") + north);
    EXPECT_EQ(dialog.lblTemplate->text(), QStringLiteral("Current Setting:  %IMAGING"));
    chooseItem(dialog, QStringLiteral("SOUTH CLINIC"));
    EXPECT_EQ(dialog.lblTemplate->text(), QStringLiteral("Current Setting:  <none>"));
    EXPECT_EQ(dialog.lboxTemplates->currentRow(), 0);

    dialog.entityButtons->button(TfrmTemplateDefaults::levelUser)->click();
    EXPECT_EQ(texts(dialog.lboxTemplates),
              (QStringList{QStringLiteral("<none>"), QStringLiteral("$MINE"), QStringLiteral("%CLINIC"), QStringLiteral("%IMAGING")}));
}

// Tabbed into, the division list chooses no division and still shows that it has the focus,
// along its frame; once Down chooses one, on that row. In every palette, at 3:1 at least.
TEST_F(TemplateDefaultsTest, TheDivisionListShowsItsFocusBeforeAndAfterADivisionIsChosen)
{
    TfrmTemplateDefaults dialog(*shared, names);
    dialog.Open();
    dialog.show();
    dialog.activateWindow();
    // Keyboard focus takes effect in an active window, so the key presses below have to wait for
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QAbstractButton *division = dialog.entityButtons->button(TfrmTemplateDefaults::levelDivision);
    division->click();
    division->setFocus(Qt::TabFocusReason);
    // Tabs on from the level button until the list has the focus. The limit of 8 turns an
    // unreachable list into a failed assertion instead of an endless loop.
    for (int i = 0; i < 8 && dialog.focusWidget() != dialog.lboxItems; ++i)
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(dialog.focusWidget(), dialog.lboxItems);
    ASSERT_EQ(dialog.lboxItems->currentItem(), nullptr);
    for (const zv::testkit::NamedPalette &p : zv::testkit::testPalettes()) {
        SCOPED_TRACE(p.name);
        // Applies one palette to the dialog for the length of this pass, so the mark is measured
        // under each set of colours.
        const zv::testkit::PaletteGuard palette(dialog, p.palette);
        EXPECT_TRUE(zv::ui::showsFocusOnFrame(*dialog.lboxItems));
        EXPECT_GE(zv::testkit::frameFocusContrast(*dialog.lboxItems), zv::ui::MarkContrast);
    }
    QTest::keyClick(dialog.lboxItems, Qt::Key_Down);
    ASSERT_TRUE(dialog.lboxItems->currentItem());
    for (const zv::testkit::NamedPalette &p : zv::testkit::testPalettes()) {
        SCOPED_TRACE(p.name);
        const zv::testkit::PaletteGuard palette(dialog, p.palette);
        // With a row chosen the mark has to leave the frame. That may need the event loop to run,
        // so the condition is waited for and not read once.
        EXPECT_TRUE(zv::testkit::waitFor([&] { return !zv::ui::showsFocusOnFrame(*dialog.lboxItems); }));
        // visualItemRect gives viewport coordinates, so the picture is taken of the viewport and
        // not of the whole list, whose frame would shift the row.
        const QRect row = dialog.lboxItems->visualItemRect(dialog.lboxItems->currentItem());
        EXPECT_GE(zv::testkit::frameContrast(dialog.lboxItems->viewport()->grab().toImage(), row), zv::ui::MarkContrast);
    }
}

TEST_F(TemplateDefaultsTest, ApplySetsTheChoiceAndNoneSendsTheDeletion)
{
    TfrmTemplateDefaults dialog(*shared, names);
    dialog.Open();
    dialog.entityButtons->button(TfrmTemplateDefaults::levelDivision)->click();
    chooseItem(dialog, QStringLiteral("SOUTH CLINIC"));
    dialog.lboxTemplates->setCurrentRow(2);
    dialog.btnApply->click();
    EXPECT_EQ(site.value(kParameter, QStringLiteral("DIV.`") + south), QStringLiteral("%IMAGING"));
    EXPECT_EQ(dialog.lblTemplate->text(), QStringLiteral("Current Setting:  %IMAGING"));

    // Drops the requests of the first Apply, so the list gathered below holds what the removal
    // sent and nothing earlier.
    server.clearLog();
    dialog.lboxTemplates->setCurrentRow(0);
    dialog.btnApply->click();
    QStringList sent;
    for (const auto &logged : server.requests()) {
        if (logged.request.rpcName() == QLatin1String("XANQMRPC SETPAR"))
            sent << logged.request.paramText(2);
    }
    EXPECT_EQ(sent, QStringList{QStringLiteral("@")});
    EXPECT_TRUE(site.value(kParameter, QStringLiteral("DIV.`") + south).isEmpty());
    EXPECT_EQ(dialog.lblTemplate->text(), QStringLiteral("Current Setting:  <none>"));
}

TEST_F(TemplateDefaultsTest, AnAssociationChosenInTheTreeIsShownInTheDialog)
{
    TfrmTemplateDefaults dialog(*shared, names);
    dialog.Open();
    // Registered before the button is clicked, because the click opens the form and does not
    // return until it is closed. The callback receives a plain QDialog; the form name is what
    // justifies the cast.
    prompts.onForm(QStringLiteral("frmTemplateAssoc"), [](QDialog &form) {
        auto &assoc = static_cast<TfrmTemplateAssoc &>(form);
        EXPECT_TRUE(assoc.btnCancel->isVisibleTo(&assoc));
        // Divisions sit below a template node and a level node, so the search has to go down the
        // tree.
        const auto found = assoc.tvAssoc->findItems(QStringLiteral("NORTH CLINIC"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        assoc.tvAssoc->setCurrentItem(found.first());
        assoc.btnOK->click();
    });
    dialog.btnAssoc->click();
    // Taking over the association switches the level first and then selects the item in its list,
    // which in turn shows the setting, as if the user had gone there by hand.
    EXPECT_EQ(dialog.Entity(), int(TfrmTemplateDefaults::levelDivision));
    ASSERT_TRUE(dialog.lboxItems->currentItem());
    EXPECT_EQ(dialog.lboxItems->currentItem()->text(), QStringLiteral("NORTH CLINIC"));
    EXPECT_EQ(dialog.lblTemplate->text(), QStringLiteral("Current Setting:  %IMAGING"));
}

TEST_F(TemplateDefaultsTest, TheTreeGroupsByTemplateOrByEntity)
{
    // Together with the fixture's two settings this makes four associations: two divisions with
    // %IMAGING, the system with %CLINIC and the user with $MINE.
    site.setValue(kParameter, QStringLiteral("DIV.`") + south, QStringLiteral("%IMAGING"));
    site.setValue(kParameter, QStringLiteral("USR.`") + demo, QStringLiteral("$MINE"));
    TfrmTemplateAssoc dialog(*shared);
    dialog.LoadAssociations();
    dialog.BuildTree();
    // Reads the tree afresh on each call, so it can be used again after the nodes have been
    // regrouped.
    const auto topTexts = [&] {
        QStringList out;
        for (int i = 0; i < dialog.tvAssoc->topLevelItemCount(); ++i)
            out << dialog.tvAssoc->topLevelItem(i)->text(0);
        return out;
    };
    // The order is not alphabetical: the templates come in the order of their levels, division,
    // system, user, the same order the second grouping shows.
    EXPECT_EQ(topTexts(), (QStringList{QStringLiteral("%IMAGING"), QStringLiteral("%CLINIC"), QStringLiteral("$MINE")}));
    // Two divisions of one template: one template node, one "Division" node, two items.
    const QTreeWidgetItem *imaging = dialog.tvAssoc->topLevelItem(0);
    ASSERT_EQ(imaging->childCount(), 1);
    EXPECT_EQ(imaging->child(0)->text(0), QStringLiteral("Division"));
    EXPECT_EQ(imaging->child(0)->childCount(), 2);
    // The system level has no item below it.
    const QTreeWidgetItem *clinic = dialog.tvAssoc->topLevelItem(1);
    ASSERT_EQ(clinic->childCount(), 1);
    EXPECT_EQ(clinic->child(0)->text(0), QStringLiteral("System"));
    EXPECT_EQ(clinic->child(0)->childCount(), 0);

    // Switches to grouping by entity. The levels move to the top and the templates go below them,
    // with the items still at the bottom.
    dialog.groupByButtons->button(1)->click();
    EXPECT_EQ(topTexts(), (QStringList{QStringLiteral("Division"), QStringLiteral("System"), QStringLiteral("User")}));

    // OK on an inner node returns nothing; on a leaf, its line.
    dialog.tvAssoc->setCurrentItem(dialog.tvAssoc->topLevelItem(0));
    EXPECT_TRUE(dialog.SelectedLine().isEmpty());
    dialog.tvAssoc->setCurrentItem(dialog.tvAssoc->topLevelItem(2)->child(0)->child(0)); // User, $MINE, DEMO,USER
    // The line has four pieces: template, level code, item name and item number. The leaf is three
    // levels deep here, and its line is the same data that the tree was built from.
    EXPECT_EQ(dialog.SelectedLine(), QStringLiteral("$MINE^USR^DEMO,USER^") + demo);
}

TEST_F(TemplateDefaultsTest, AnUnknownLevelCodeIsFiledUnderSystem)
{
    // Replaces the association list with one line whose level code, PKG, is not one of those the
    // tree has a heading for. It must still appear, or an existing setting would go unnoticed.
    server.setHandler(QStringLiteral("XANQMCFG TMPLPARX"), [](const zv::testkit::RpcContext &) {
        return zv::testkit::RpcReply::lines({QStringLiteral("%ODD^PKG^XANQ^1")});
    });
    TfrmTemplateAssoc dialog(*shared);
    dialog.LoadAssociations();
    dialog.BuildTree();
    ASSERT_EQ(dialog.tvAssoc->topLevelItemCount(), 1);
    ASSERT_EQ(dialog.tvAssoc->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(dialog.tvAssoc->topLevelItem(0)->child(0)->text(0), QStringLiteral("System"));
    // Being filed under System, the line is treated like a system setting and its item name is not
    // added as a child.
    EXPECT_EQ(dialog.tvAssoc->topLevelItem(0)->child(0)->childCount(), 0);
}

TEST_F(TemplateDefaultsTest, TheRegistryOpensTheDialogsWithItsNames)
{
    // The registry passes on the names of the templates it has listed. %IMAGING is not among them,
    // so the defaults dialog does not offer it although a division's setting names it; TRAINING is
    // listed but has no "%".
    templates.setTemplate(QStringLiteral("%CLINIC"), {QStringLiteral("<Template NAME=\"%CLINIC\"/>")});
    templates.setTemplate(QStringLiteral("TRAINING"), {QStringLiteral("<Template NAME=\"TRAINING\"/>")});
    main->pgMain->setCurrentIndex(tabOf(QStringLiteral("Template Registry")));
    auto *frame = main->findChild<TfrTemplateRegistry *>();
    ASSERT_TRUE(frame);
    prompts.onForm(QStringLiteral("frmTemplateDefaults"), [](QDialog &form) {
        auto &dialog = static_cast<TfrmTemplateDefaults &>(form);
        EXPECT_EQ(texts(dialog.lboxTemplates), (QStringList{QStringLiteral("<none>"), QStringLiteral("%CLINIC")}));
        dialog.reject();
    });
    frame->btnDefaults->click();
    prompts.onForm(QStringLiteral("frmTemplateAssoc"), [](QDialog &form) {
        auto &dialog = static_cast<TfrmTemplateAssoc &>(form);
        // Opened from the registry the tree is for viewing, so there is no Cancel; opened from the
        // defaults dialog it has one, since a choice can be abandoned there.
        EXPECT_FALSE(dialog.btnCancel->isVisibleTo(&dialog));
        // The tree is built from the stored settings, not from the registry's names: %CLINIC for
        // the system and %IMAGING for the north division make two top nodes.
        EXPECT_EQ(dialog.tvAssoc->topLevelItemCount(), 2);
        dialog.btnOK->click();
    });
    frame->btnAssoc->click();
}

// As a keyboard user meets it, from the registry page: tabbing into the division list
// chooses no division, so a template chosen and Enter pressed set nothing; the first Down
// chooses the first division and shows its setting; Close leaves.
TEST_F(TemplateDefaultsTest, TabbingIntoTheDivisionsChoosesNoneAndTheFirstDownTheFirst)
{
    templates.setTemplate(QStringLiteral("%CLINIC STANDARD"), {QStringLiteral("<Template NAME=\"%CLINIC STANDARD\"/>")});
    templates.setTemplate(QStringLiteral("%IMAGING"), {QStringLiteral("<Template NAME=\"%IMAGING\"/>")});
    main->pgMain->setCurrentIndex(tabOf(QStringLiteral("Template Registry")));
    auto *frame = main->findChild<TfrTemplateRegistry *>();
    ASSERT_TRUE(frame);
    // Set as the last step of the callback. A failed ASSERT inside returns from the callback
    // alone, so this flag shows the test that all the steps were reached.
    bool closed = false;
    prompts.onForm(QStringLiteral("frmTemplateDefaults"), [&](QDialog &form) {
        auto &dialog = static_cast<TfrmTemplateDefaults &>(form);
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QAbstractButton *division = dialog.entityButtons->button(TfrmTemplateDefaults::levelDivision);
        division->setFocus(Qt::TabFocusReason);
        // Space checks the focused button from the keyboard and so goes the same way as a user
        // without a mouse.
        QTest::keyClick(division, Qt::Key_Space);
        ASSERT_TRUE(division->isChecked());
        dialog.lboxItems->setFocus(Qt::TabFocusReason); // tabbed into
        ASSERT_EQ(dialog.focusWidget(), dialog.lboxItems);
        // Both the current item and the selection are checked: a list can have a current row that
        // is not selected, and the next arrow key would then move on from it and skip the first
        // division.
        EXPECT_EQ(dialog.lboxItems->currentItem(), nullptr);
        EXPECT_TRUE(dialog.lboxItems->selectedItems().isEmpty());
        EXPECT_TRUE(dialog.EntityText().isEmpty());
        EXPECT_FALSE(dialog.grpTemplates->isEnabled());
        EXPECT_TRUE(dialog.lblTemplate->text().isEmpty());
        // A template cannot be chosen for nobody; Enter (Apply) sends nothing.
        server.clearLog();
        // Row 1 is a real template, so an Apply that ignored the missing division would have
        // something to send.
        dialog.lboxTemplates->setCurrentRow(1);
        QTest::keyClick(dialog.lboxItems, Qt::Key_Return);
        // The log was cleared just before, so a count of 0 covers the key press above and nothing
        // earlier.
        EXPECT_EQ(callCount(server, QStringLiteral("XANQMRPC SETPAR")), 0);

        QTest::keyClick(dialog.lboxItems, Qt::Key_Down);
        ASSERT_TRUE(dialog.lboxItems->currentItem());
        EXPECT_EQ(dialog.lboxItems->currentItem()->text(), QStringLiteral("NORTH CLINIC"));
        EXPECT_TRUE(dialog.lboxItems->currentItem()->isSelected());
        EXPECT_EQ(dialog.lblTemplate->text(), QStringLiteral("Current Setting:  %IMAGING"));
        // The second Down moves to the south division, which has no setting, so the label has to
        // change and not keep the first division's text.
        QTest::keyClick(dialog.lboxItems, Qt::Key_Down);
        EXPECT_EQ(dialog.lboxItems->currentItem()->text(), QStringLiteral("SOUTH CLINIC"));
        EXPECT_EQ(dialog.lblTemplate->text(), QStringLiteral("Current Setting:  <none>"));

        ASSERT_TRUE(dialog.btnClose->isVisible());
        EXPECT_EQ(zv::testkit::mnemonicOf(dialog.btnClose->text()), u'C');
        dialog.btnClose->click();
        // Read after the click, so the flag also depends on Close really having hidden the dialog.
        closed = !dialog.isVisible();
    });
    frame->btnDefaults->click();
    EXPECT_TRUE(closed);
    // Moving through the divisions must store nothing: north keeps its setting and south still has
    // none.
    EXPECT_EQ(site.value(kParameter, QStringLiteral("DIV.`") + north), QStringLiteral("%IMAGING"));
    EXPECT_TRUE(site.value(kParameter, QStringLiteral("DIV.`") + south).isEmpty());
}

// A setting the server refuses is told with its reason, or, without one, with what was refused
// and the call; the setting it kept is what the dialog shows.
TEST_F(TemplateDefaultsTest, ARefusedSettingIsToldAndTheKeptOneShown)
{
    const struct
    {
        const char *name;
        int row;             // the template chosen: 0 "<none>", 2 "%IMAGING"
        const char *reply;   // SETPAR's answer; none: an error reply without a word
        // The exact message expected. With a reason it ends in the text after "0^"; without one it
        // names the call and the error number instead.
        const char *told;
    } rows[] = {
        {"set, refused with a reason", 2, "0^Not a default for this division",
         "The server refused to set %IMAGING as the default template of SOUTH CLINIC: Not a default for this division"},
        {"removed, refused with a reason", 0, "0^Locked by another user",
         "The server refused to remove the default template of SOUTH CLINIC: Locked by another user"},
        {"set, refused without a word", 2, nullptr,
         "The server refused to set %IMAGING as the default template of SOUTH CLINIC (XANQMRPC SETPAR, error -1) and gave no "
         "reason."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the same stored value, which differs from the template to be
        // chosen, so a dialog that kept showing the refused choice would be noticed.
        site.setValue(kParameter, QStringLiteral("DIV.`") + south, QStringLiteral("%CLINIC"));
        TfrmTemplateDefaults dialog(*shared, names);
        dialog.Open();
        dialog.entityButtons->button(TfrmTemplateDefaults::levelDivision)->click();
        chooseItem(dialog, QStringLiteral("SOUTH CLINIC"));
        dialog.lboxTemplates->setCurrentRow(row.row);
        // The real handler is kept and put back after the click, so that the next row does not
        // start with this row's refusal in place.
        const zv::testkit::RpcHandler stores = server.handler(QStringLiteral("XANQMRPC SETPAR"));
        // A null pointer becomes an empty string here, and that selects the error reply below. The
        // string is captured by value, so the handler does not depend on the loop variable.
        const QString reply = QString::fromLatin1(row.reply);
        server.setHandler(QStringLiteral("XANQMRPC SETPAR"), [reply](const zv::testkit::RpcContext &) {
            return reply.isEmpty() ? zv::testkit::RpcReply::error(-1, QString()) : zv::testkit::RpcReply::text(reply);
        });
        prompts.clearShown();
        prompts.answer(IDOK, QString::fromLatin1(row.told));
        dialog.btnApply->click();
        server.setHandler(QStringLiteral("XANQMRPC SETPAR"), stores);
        // Exactly one message is expected; a second one about the same refusal would fail the
        // comparison.
        EXPECT_EQ(prompts.messages(), QStringList{QString::fromLatin1(row.told)});
        EXPECT_EQ(site.value(kParameter, QStringLiteral("DIV.`") + south), QStringLiteral("%CLINIC"));
        EXPECT_EQ(dialog.lblTemplate->text(), QStringLiteral("Current Setting:  %CLINIC"));
        // The list has to move back as well: row 2 or row 0 was selected before Apply, and
        // afterwards the kept %CLINIC is selected again.
        EXPECT_EQ(dialog.lboxTemplates->currentItem()->text(), QStringLiteral("%CLINIC"));
    }
}

// Apply whose reply is lost: the setting the server holds then is read back, told and shown.
TEST_F(TemplateDefaultsTest, AnApplyWhoseReplyIsLostIsReadBackAndShown)
{
    // A lost reply does not tell whether the change was made, so the message depends on what is
    // read back. If %IMAGING was chosen and is then held, it is "on file"; if nothing is held,
    // nothing was stored. For a removal it is the other way round: an empty value means it worked,
    // and %CLINIC still held means it did not.
    const struct
    {
        const char *name;
        StepFailure how;
        int row;          // the template chosen: 0 "<none>", 2 "%IMAGING"
        const char *told;
        const char *held; // SOUTH CLINIC's setting afterwards
    } rows[] = {
        {"set, reply lost", StepFailure::RanReplyLost, 2,
         "The server did not answer, but %IMAGING as the default template of SOUTH CLINIC is on file.", "%IMAGING"},
        {"set, never read", StepFailure::NeverRead, 2,
         "The server did not answer, and %IMAGING as the default template of SOUTH CLINIC is not on file: nothing was stored.",
         ""},
        {"removed, reply lost", StepFailure::RanReplyLost, 0,
         "The server did not answer, but the default template of SOUTH CLINIC was deleted.", ""},
        {"removed, never read", StepFailure::NeverRead, 0,
         "The server did not answer, and the default template of SOUTH CLINIC is still on file: it was not deleted.", "%CLINIC"},
    };
    // Declared outside the loop so that the clock stays replaced for all rows.
    const zv::testkit::FakeClock clock;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A removal needs something to remove, so it starts from %CLINIC; setting starts from an
        // empty value, so that %IMAGING found afterwards can come from this Apply alone.
        site.setValue(kParameter, QStringLiteral("DIV.`") + south, row.row == 0 ? QStringLiteral("%CLINIC") : QString());
        TfrmTemplateDefaults dialog(*shared, names);
        dialog.Open();
        dialog.entityButtons->button(TfrmTemplateDefaults::levelDivision)->click();
        chooseItem(dialog, QStringLiteral("SOUTH CLINIC"));
        dialog.lboxTemplates->setCurrentRow(row.row);
        // Applies to the first SETPAR call from here on. The callback prepares for the sign-on
        // dialog that reconnecting brings up; the setting can be read back after that sign-on.
        failNthCall(server, prompts, QStringLiteral("XANQMRPC SETPAR"), 1, row.how, [this] { expectSignonDialog(); });
        prompts.answer(IDOK, QString::fromLatin1(row.told), kLostTitle);
        dialog.btnApply->click();
        // Without a new session the read-back could not have taken place, so the checks below
        // would mean nothing.
        ASSERT_TRUE(signedOn());
        EXPECT_EQ(site.value(kParameter, QStringLiteral("DIV.`") + south), QString::fromLatin1(row.held));
        const QString held = QString::fromLatin1(row.held);
        EXPECT_EQ(dialog.lblTemplate->text(), QStringLiteral("Current Setting:  ") + (held.isEmpty() ? QStringLiteral("<none>") : held));
    }
}

} // namespace
} // namespace zvManager::test
