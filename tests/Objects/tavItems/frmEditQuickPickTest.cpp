/*
 * Drives the quick pick edit dialog and the association dialog through their widgets against a
 * scripted server, checking what the user sees and the exact caret-separated requests that go out.
 * A test first sets up the server's replies and the answers to expected message boxes, then
 * registers a script under the dialog's name and runs the dialog modally. The script acts while
 * the dialog is open, and it or the action it starts has to close it. The later tests put a small
 * model of the server's associations behind the session, to show what happens when a change is
 * sent but its reply is lost.
 */
#include "ManagerFixture.h"

#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/tavItems/frmAssoc.h"
#include "Objects/tavItems/frmEditQuickPick.h"
#include "testkit/UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <utility>
#include <functional>

using namespace zv;
using KepTavItems::frmAssoc;
using KepTavItems::frmEditQuickPick;
using testkit::FakeReply;

// Opens the edit dialog on item 302 of category 5. Grid row 0 is the header, so the associations
// start at row 1: the item's own row (record 52, the same as m_sCPTien), then 901 in row 2 and 902
// in row 3. The tests address rows by these positions, so the order of the reply in SetUp matters.
class EditPickItem : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // Counting caret pieces from 0, an association has its record number, name and type at 0
        // to 2, the Auto, Default and No Duplicates flags at 3 to 5 and its association number at
        // 7. So 250^V20.2^ICD Diagnosis^0^1^1^0^901 is association 901 with Auto off and the other
        // two on.
        reply("TAVCPTPR GETASSOC", QStringLiteral("5^302"),
              {QStringLiteral("52^DTAP^CPT^1^0^1^0^900^1^^2"), QStringLiteral("250^V20.2^ICD Diagnosis^0^1^1^0^901^^^0"),
               QStringLiteral("7^DTAP VACCINE^Immunization^1^0^0^0^902^^^7")});
        form.txtName->setText(QStringLiteral("Dtap"));
        form.m_sCPTien = QStringLiteral("52");
        form.m_sItemIen = QStringLiteral("302");
        form.m_sCat = QStringLiteral("5");
    }

    void run(std::function<void(QDialog &)> script)
    {
        // The script has to be registered before runModal, which holds the test until the dialog
        // closes. Checks on the dialog's result or on the full list of calls therefore come after
        // run().
        prompts.onForm(QStringLiteral("frmEditQuickPick"), std::move(script));
        ui::runModal(form);
    }

    // Google Test builds a new fixture for each test, so no dialog state passes from one test to
    // the next. A test that loops over cases with this member runs the same dialog again.
    frmEditQuickPick form;
};

TEST_F(EditPickItem, ListsTheAssociationsAndKeepsTheItemsOwnRowFixed)
{
    run([&](QDialog &dialog) {
        EXPECT_EQ(form.lblLong->text(), QStringLiteral("Long Name Of 52"));
        grid::Grid &grid = *form.fgAssoc;
        EXPECT_EQ(grid.rows(), 4);
        // The grid orders its columns differently from the reply: type and name come first, then
        // the flags, and the record number 250 and association number 901 stand at the end.
        EXPECT_EQ(rowTexts(grid, 2), (QStringList{"ICD Diagnosis", "V20.2", "0", "1", "1", "0", "", "250", "901"}));
        EXPECT_FALSE(form.cmdEdit->isEnabled());
        // Row 1 is the item's own record, so selecting it leaves Edit and Delete disabled, just as
        // when no association has been picked yet. Row 2 enables both.
        grid.setRow(1);
        EXPECT_FALSE(form.cmdEdit->isEnabled());
        EXPECT_FALSE(form.cmdDelete->isEnabled());
        grid.setRow(2);
        EXPECT_TRUE(form.cmdEdit->isEnabled());
        EXPECT_TRUE(form.cmdDelete->isEnabled());
        // Typed or pasted, a caret never reaches the name.
        form.txtName->setText(QStringLiteral("Dtap^5 dose"));
        // The caret separates the pieces of a request such as 5^302^name, so one inside the name
        // would split it in two. It is replaced by a space rather than dropped.
        EXPECT_EQ(form.txtName->text(), QStringLiteral("Dtap 5 dose"));
        click(dialog, "cmdExit");
    });
    // The name was changed above, but leaving through Exit stores nothing.
    EXPECT_TRUE(argumentsOf("TAVCPTPR SETNAME").isEmpty());
}

TEST_F(EditPickItem, AFlagIsStoredAtOnceAndAutoAndDefaultExcludeEachOther)
{
    // The request reads category, item, association, flag number, new value. Flag 1 is Auto, 2 is
    // Default and 3 is No Duplicates. A reply of 1 means stored, while -1 followed by a text is a
    // refusal whose text is shown to the user.
    replyText("TAVCPTPR SETACHK", QStringLiteral("5^302^901^1^1"), QStringLiteral("1"));
    replyText("TAVCPTPR SETACHK", QStringLiteral("5^302^902^2^1"), QStringLiteral("1"));
    replyText("TAVCPTPR SETACHK", QStringLiteral("5^302^901^3^0"), QStringLiteral("-1^Flag locked"));
    prompts.answer(ui::IDOK, QStringLiteral("Flag locked"), QStringLiteral("Error"));
    run([&](QDialog &dialog) {
        grid::Grid &grid = *form.fgAssoc;
        grid.setRow(2);
        grid.setCol(frmEditQuickPick::ColAuto);
        QTest::keyClick(&grid, Qt::Key_Space); // Auto Add on: Default to Add goes off
        EXPECT_EQ(grid.textMatrix(2, frmEditQuickPick::ColAuto), QStringLiteral("1"));
        EXPECT_EQ(grid.textMatrix(2, frmEditQuickPick::ColDefault), QStringLiteral("0"));
        grid.setRow(3);
        // Row 3 starts the other way round, with Auto on and Default off, so this checks the
        // exclusion in the opposite direction.
        grid.setCol(frmEditQuickPick::ColDefault);
        QTest::keyClick(&grid, Qt::Key_Space);
        EXPECT_EQ(grid.textMatrix(3, frmEditQuickPick::ColAuto), QStringLiteral("0"));
        // Refused: the cell shows again what the server holds.
        grid.setRow(2);
        // Association 901 starts with No Duplicates on, so the key asks for 0. After the refusal
        // the cell must read 1 again.
        grid.setCol(frmEditQuickPick::ColNoDups);
        QTest::keyClick(&grid, Qt::Key_Space);
        EXPECT_EQ(grid.textMatrix(2, frmEditQuickPick::ColNoDups), QStringLiteral("1"));
        // The item's own row and the names stay as they are.
        grid.setRow(1);
        grid.setCol(frmEditQuickPick::ColAuto);
        QTest::keyClick(&grid, Qt::Key_Space);
        EXPECT_EQ(grid.textMatrix(1, frmEditQuickPick::ColAuto), QStringLiteral("1"));
        click(dialog, "cmdExit");
    });
    // The exact list shows two things: the flag switched off by the exclusion gets no request of
    // its own, and the key press on the item's own row sends nothing.
    EXPECT_EQ(argumentsOf("TAVCPTPR SETACHK"), (QStringList{"5^302^901^1^1", "5^302^902^2^1", "5^302^901^3^0"}));
}

TEST_F(EditPickItem, AFailedFlagCallPutsTheCellBack)
{
    // Here the call itself fails instead of returning a refusal. The user gets the System Error
    // box naming the call, and the cell goes back from the 1 it asked for to the 0 it had.
    session().reply(QStringLiteral("TAVCPTPR SETACHK"), com::Variant(QStringLiteral("5^302^902^3^1")),
                    FakeReply::failure(QStringLiteral("connection lost")));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVCPTPR SETACHK"), QStringLiteral("System Error"));
    run([&](QDialog &dialog) {
        grid::Grid &grid = *form.fgAssoc;
        grid.setRow(3);
        grid.setCol(frmEditQuickPick::ColNoDups);
        QTest::keyClick(&grid, Qt::Key_Space);
        EXPECT_EQ(grid.textMatrix(3, frmEditQuickPick::ColNoDups), QStringLiteral("0"));
        click(dialog, "cmdExit");
    });
}

TEST_F(EditPickItem, OkStoresTheNameAndStaysOpenWhenTheCallFails)
{
    // One name for each outcome: dose 4 fails in transport, dose 5 is refused by the server with a
    // reason, and dose 6 is stored. The differing names tie each attempt to its own reply.
    session().reply(QStringLiteral("TAVCPTPR SETNAME"), com::Variant(QStringLiteral("5^302^Dtap dose 4")),
                    FakeReply::failure(QStringLiteral("connection lost")));
    replyText("TAVCPTPR SETNAME", QStringLiteral("5^302^Dtap dose 5"), QStringLiteral("-1^Name in use"));
    replyText("TAVCPTPR SETNAME", QStringLiteral("5^302^Dtap dose 6"), QStringLiteral("1"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVCPTPR SETNAME"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("Name in use"), QStringLiteral("Error"));
    run([&](QDialog &dialog) {
        // After either kind of failure the dialog has to stay open with the typed name still in
        // the box, so that the user can correct it or try again.
        for (const char *name : {"Dtap dose 4", "Dtap dose 5"}) {
            form.txtName->setText(QString::fromLatin1(name));
            click(dialog, "cmdOK");
            EXPECT_TRUE(dialog.isVisible()) << name;
            EXPECT_EQ(form.txtName->text(), QString::fromLatin1(name));
        }
        form.txtName->setText(QStringLiteral("Dtap dose 6"));
        QTest::keyClick(form.txtName, Qt::Key_Return); // Enter presses OK
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(EditPickItem, DeleteAsksAndReloads)
{
    replyText("TAVCPTPR DELASSOC", QStringLiteral("5^302^901"), QStringLiteral("1"));
    // The same question is answered twice, first No and then Yes, so the order of these two lines
    // decides which click deletes.
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure you want to delete the selected entry?"), QStringLiteral("Delete Entries?"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the selected entry?"), QStringLiteral("Delete Entries?"));
    run([&](QDialog &dialog) {
        form.fgAssoc->setRow(2);
        click(dialog, "cmdDelete");
        // Answering No must send nothing. The row is then selected again before the second
        // attempt.
        EXPECT_TRUE(argumentsOf("TAVCPTPR DELASSOC").isEmpty());
        form.fgAssoc->setRow(2);
        click(dialog, "cmdDelete");
        click(dialog, "cmdExit");
    });
    EXPECT_EQ(argumentsOf("TAVCPTPR DELASSOC"), QStringList{"5^302^901"});
    // One read when the dialog opens and one after the confirmed deletion; the declined one does
    // not reload the grid.
    EXPECT_EQ(argumentsOf("TAVCPTPR GETASSOC").size(), 2);
}

TEST_F(EditPickItem, EditOpensTheAssociationWithItsTypeRecordAndFlags)
{
    run([&](QDialog &dialog) {
        // The inner script is registered before Edit is clicked, because that click opens the
        // association dialog modally and returns once this script has cancelled it.
        prompts.onForm(QStringLiteral("frmAssoc"), [&](QDialog &a) {
            auto &assoc = static_cast<frmAssoc &>(a);
            EXPECT_EQ(assoc.lblPickList->text(), QStringLiteral("Dtap"));
            EXPECT_EQ(assoc.lstDataType->currentItem()->text(), QStringLiteral("ICD Diagnosis"));
            EXPECT_EQ(assoc.lstDataType->currentItem()->checkState(), Qt::Checked);
            EXPECT_EQ(assoc.txtItem->text(), QStringLiteral("V20.2"));
            // The box shows the name V20.2, while the tag carries the record number 250, which is
            // what a store would have to send.
            EXPECT_EQ(assoc.itemTag(), QStringLiteral("250"));
            // The three boxes follow the flags of association 901, 0^1^1. They differ from a new
            // association's defaults, so this shows that the values came from the selected row.
            EXPECT_FALSE(assoc.chkFlag[0]->isChecked());
            EXPECT_TRUE(assoc.chkFlag[1]->isChecked());
            EXPECT_TRUE(assoc.chkFlag[2]->isChecked());
            EXPECT_EQ(assoc.m_sAssocIen, QStringLiteral("901"));
            click(a, "cmdCancel");
        });
        form.fgAssoc->setRow(2);
        click(dialog, "cmdEdit");
        click(dialog, "cmdExit");
    });
}

// Opens the association dialog directly, with the category, item and pick list name that the edit
// dialog would otherwise hand over. m_sAssocIen is left unset, which makes it a new association
// unless a test fills it in.
class PickAssociation : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        form.m_sCat = QStringLiteral("5");
        form.m_sItemIen = QStringLiteral("302");
        form.lblPickList->setText(QStringLiteral("Dtap"));
    }
    void run(std::function<void(QDialog &)> script)
    {
        prompts.onForm(QStringLiteral("frmAssoc"), std::move(script));
        ui::runModal(form);
    }
    int row(const char *type) const
    {
        // Finds a type by its text so that tests do not depend on its place in the sorted list.
        // The result is -1 when the type is not listed.
        for (int i = 0; i < form.lstDataType->count(); ++i) {
            if (form.lstDataType->item(i)->text() == QLatin1String(type))
                return i;
        }
        return -1;
    }
    // The general lookup answers with a record (or cancels when id is empty).
    void lookupAnswers(const QString &id, const QString &name)
    {
        // The answer is used later, when the dialog opens its lookup, so id and name are captured
        // by value. Two calls in a row answer two lookups in that order.
        prompts.onForm(QStringLiteral("frmLookup"), [id, name](QDialog &lookup) {
            auto &l = static_cast<modShared::frmLookup &>(lookup);
            if (id.isEmpty()) {
                lookup.reject();
                return;
            }
            l.m_sRecId = id;
            l.m_sName = name;
            lookup.done(QDialog::Accepted);
        });
    }

    frmAssoc form;
};

TEST_F(PickAssociation, TheTypesAreSortedAndTheFlagsStartAsANewAssociation)
{
    run([&](QDialog &dialog) {
        QStringList types;
        for (int i = 0; i < form.lstDataType->count(); ++i)
            types << form.lstDataType->item(i)->text();
        EXPECT_EQ(types, (QStringList{"CPT", "CPT Modifier", "Education Topic", "Exam", "Health Factor", "ICD Diagnosis",
                                      "ICD Procedure", "Immunization", "Skin Test"}));
        // A new association starts with Auto and No Duplicates on and Default off, which is the
        // 1^0^1 at the end of the SETASSOC requests below.
        EXPECT_TRUE(form.chkFlag[0]->isChecked());
        EXPECT_FALSE(form.chkFlag[1]->isChecked());
        EXPECT_TRUE(form.chkFlag[2]->isChecked());
        // Switching either of the first two flags on clears the other, but both may be off
        // together, as the last click shows. The third flag takes no part in this.
        form.chkFlag[1]->click();
        EXPECT_FALSE(form.chkFlag[0]->isChecked());
        form.chkFlag[0]->click();
        EXPECT_FALSE(form.chkFlag[1]->isChecked());
        form.chkFlag[0]->click(); // clearing changes nothing else
        EXPECT_FALSE(form.chkFlag[1]->isChecked());
        EXPECT_TRUE(form.chkFlag[2]->isChecked());
        click(dialog, "cmdCancel");
    });
    EXPECT_TRUE(argumentsOf("TAVCPTPR SETASSOC").isEmpty());
}

TEST_F(PickAssociation, ARecordChosenIsStoredAtOnceAndAFailedStoreKeepsTheDialog)
{
    // The request reads category, item, type in capitals, record, association number, then the
    // three flags. The empty piece after 14 is the association number, which a new association
    // does not have yet.
    session().reply(QStringLiteral("TAVCPTPR SETASSOC"), com::Variant(QStringLiteral("5^302^SKIN TEST^14^^1^0^1")),
                    FakeReply::failure(QStringLiteral("connection lost")));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVCPTPR SETASSOC"), QStringLiteral("System Error"));
    lookupAnswers(QStringLiteral("14"), QStringLiteral("PPD"));
    run([&](QDialog &dialog) {
        form.chooseType(row("Skin Test")); // opens its lookup at once
        // The failed store must leave the dialog open with the chosen record still in place, both
        // its name and its number, so that OK can send the same request again without another
        // lookup.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(form.txtItem->text(), QStringLiteral("PPD"));
        EXPECT_EQ(form.itemTag(), QStringLiteral("14"));
        EXPECT_EQ(form.lblItem->text(), QStringLiteral("&Skin Test:"));
        // The reply is changed while the dialog is open, so the second attempt, identical to the
        // first, succeeds. That is why two calls are counted at the end.
        replyText("TAVCPTPR SETASSOC", QStringLiteral("5^302^SKIN TEST^14^^1^0^1"), QStringLiteral("1"));
        click(dialog, "cmdOK");
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(argumentsOf("TAVCPTPR SETASSOC").size(), 2);
}

TEST_F(PickAssociation, OkWithoutARecordWarnsByType)
{
    lookupAnswers(QString(), QString());
    // The record warning takes its wording from the chosen type, and it is the last of the three
    // to come up although it is listed second. The other two concern the missing type and differ
    // in text and caption.
    prompts.answer(ui::IDOK, QStringLiteral("You must first select a data type from the above list."), QStringLiteral("Type Not Selected"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select a Skin Test Record."), QStringLiteral("Record Not Selected"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select the data type from the above list."),
                   QStringLiteral("Data Type Not Selected"));
    run([&](QDialog &dialog) {
        form.txtItem->setText(QStringLiteral("x")); // no type yet: refused and emptied
        EXPECT_TRUE(form.txtItem->text().isEmpty());
        click(dialog, "cmdOK");
        // Choosing the type opens its lookup, which is cancelled here. That leaves a type without
        // a record, the state in which OK has to warn.
        form.chooseType(row("Skin Test"));
        click(dialog, "cmdOK");
        EXPECT_TRUE(dialog.isVisible());
        click(dialog, "cmdCancel");
    });
    EXPECT_TRUE(argumentsOf("TAVCPTPR SETASSOC").isEmpty());
}

TEST_F(PickAssociation, AnEditSendsItsAssociationNumberAndTheModifierTypeInCapitals)
{
    replyText("TAVCPTPR SETASSOC", QStringLiteral("5^302^CPT MODIFIER^25^903^0^1^0"), QStringLiteral("1"));
    lookupAnswers(QStringLiteral("25"), QStringLiteral("SIGNIFICANT E/M"));
    form.m_sAssocIen = QStringLiteral("903");
    // Setting the second flag also clears the first, which started on. With the third cleared
    // below, the request ends in 0^1^0.
    form.chkFlag[1]->setChecked(true);
    form.chkFlag[2]->setChecked(false);
    // The script neither clicks OK nor closes the dialog: choosing the type runs the lookup, and
    // the chosen record is stored at once, which closes it.
    run([&](QDialog &) { form.chooseType(row("CPT Modifier")); });
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// A real mouse click on OK first takes the focus out of the record box, and leaving that box with
// typed text starts a lookup. The focus change and the click must together give one store, not
// two, and none if the lookup is cancelled.
TEST_F(PickAssociation, OkClickedWithTheMouseLooksUpTheTypedRecordAndStoresItOnce)
{
    replyText("TAVCPTPR SETASSOC", QStringLiteral("5^302^SKIN TEST^14^^1^0^1"), QStringLiteral("1"));
    struct Row
    {
        const char *name;
        const char *id; // the lookup's choice, "" cancels
        int stores;
    };
    const Row rows[] = {{"chosen", "14", 1}, {"cancelled", "", 0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // Calls are counted per case, so those of the previous case are dropped first.
        host.session()->clearCalls();
        frmAssoc assoc;
        assoc.m_sCat = QStringLiteral("5");
        assoc.m_sItemIen = QStringLiteral("302");
        lookupAnswers(QString(), QString()); // the type's own lookup, at once
        lookupAnswers(QString::fromLatin1(r.id), QStringLiteral("PPD"));
        bool stayedOpen = false;
        const int skinTest = row("Skin Test");
        prompts.onForm(QStringLiteral("frmAssoc"), [&](QDialog &dialog) {
            assoc.chooseType(skinTest);
            testkit::typeInto(assoc.txtItem, QStringLiteral("ppd"));
            testkit::clickWithMouse(assoc.cmdOK);
            // Lets events still queued after the click run before the dialog's state is read.
            QCoreApplication::processEvents();
            stayedOpen = dialog.isVisible();
            if (stayedOpen) {
                // After a cancelled lookup the dialog stays open with the cursor back in the
                // record box, ready for another try.
                EXPECT_EQ(assoc.focusWidget(), assoc.txtItem);
                click(dialog, "cmdCancel");
            }
        });
        ui::runModal(assoc);
        EXPECT_EQ(stayedOpen, r.stores == 0);
        EXPECT_EQ(argumentsOf("TAVCPTPR SETASSOC").size(), r.stores);
    }
}

// The button next to the box starts a lookup of its own, and so does leaving the box. Clicking the
// one from the other must not ask the user twice.
TEST_F(PickAssociation, LeavingTheRecordBoxForItsOwnButtonLooksUpOnce)
{
    replyText("TAVCPTPR SETASSOC", QStringLiteral("5^302^SKIN TEST^14^^1^0^1"), QStringLiteral("1"));
    lookupAnswers(QString(), QString());
    lookupAnswers(QStringLiteral("14"), QStringLiteral("PPD"));
    run([&](QDialog &) {
        form.chooseType(row("Skin Test"));
        testkit::typeInto(form.txtItem, QStringLiteral("ppd"));
        testkit::clickWithMouse(form.cmdItem);
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(argumentsOf("TAVCPTPR SETASSOC").size(), 1);
    // Two lookups are right in total: the one cancelled when the type was chosen, and one for the
    // typed text. A third would mean that the focus change and the button had each opened one.
    int lookups = 0; // the type's own, then the typed text's
    for (const auto &shown : prompts.shown())
        lookups += shown.caption == QLatin1String("frmLookup");
    EXPECT_EQ(lookups, 2);
}

namespace {

// How a lost reply went: the server made the change or not, and the read that follows works
// or fails (once).
struct LostChange
{
    const char *name;
    bool ran;
    bool readFails;
};
// In the unreadable case the server did make the change, but the dialog cannot find that out from
// its first read. Its message must therefore differ from the other two, while the server's data
// ends up as in the made case.
constexpr LostChange LostChanges[] = {{"made", true, false}, {"not made", false, false}, {"unreadable", true, true}};

} // namespace

// Item 303's associations as the server holds them, answered through the session's fallback:
// the change whose reply is lost is made or not, and the read of the associations that
// follows works or fails.
class EditPickItemLost : public EditPickItem
{
protected:
    void SetUp() override
    {
        EditPickItem::SetUp();
        // Item 303 is used because the base SetUp scripts a fixed reply for 5^302. The
        // associations here have to change as requests arrive, so they come from answer().
        form.m_sItemIen = QStringLiteral("303");
        form.m_sCPTien = QStringLiteral("53");
        session().setFallback([this](const testkit::FakeCall &call) { return answer(call); });
    }
    FakeReply answer(const testkit::FakeCall &call)
    {
        const QString argument = call.params.toString();
        if (call.name == QLatin1String("TAVCPTPR GETLNAME"))
            return FakeReply::text(QStringLiteral("MEASLES VACCINE"));
        if (call.name == QLatin1String("TAVCPTPR GETASSOC") && argument == QLatin1String("5^303")) {
            // The counter is lowered only while it is above zero, so with failReads at 1 the next
            // read fails and the one after it works.
            if (failReads > 0 && failReads--)
                return FakeReply::failure(QStringLiteral("link down"));
            return FakeReply::list(held);
        }
        if (call.name != QLatin1String("TAVCPTPR SETACHK") && call.name != QLatin1String("TAVCPTPR DELASSOC"))
            return FakeReply::failure(QStringLiteral("no reply for ") + call.name);
        // Takes the mark and clears it in one step, so each call to lose() costs a single reply
        // and a later request is answered normally.
        const bool lost = std::exchange(losing, false);
        // The change is applied when the reply gets through, or when it is lost after the server
        // did its work. Otherwise held stays as it was.
        if (!lost || lost_.ran) {
            const QStringList a = argument.split(u'^');
            for (qsizetype i = 0; i < held.size(); ++i) {
                if (held[i].section(u'^', 7, 7) != a.value(2))
                    continue;
                if (call.name == QLatin1String("TAVCPTPR DELASSOC")) {
                    held.removeAt(i);
                } else {
                    QStringList p = held[i].split(u'^');
                    // Flag numbers start at 1 and the flags at piece 3, hence the 2. For
                    // 5^303^911^3^1 this sets piece 3 + 2 = 5 of association 911, No Duplicates,
                    // to 1.
                    p[a.value(3).toInt() + 2] = a.value(4);
                    held[i] = p.join(u'^');
                }
                break;
            }
        }
        if (!lost)
            return FakeReply::text(QStringLiteral("1"));
        // Armed only now, so that the read failing is the one that follows the lost change and not
        // the one that filled the grid.
        failReads = lost_.readFails ? 1 : 0;
        return FakeReply::lost();
    }
    void lose(const LostChange &Change)
    {
        lost_ = Change;
        losing = true;
    }

    QStringList held{QStringLiteral("53^MMR^CPT^1^0^1^0^910^1^^2"), QStringLiteral("250^V20.2^ICD Diagnosis^0^1^0^0^911^^^0")};
    LostChange lost_{};
    bool losing = false;
    int failReads = 0;
};

// A flag, a removal or a name whose reply is lost: what the server holds is read back, the
// grid (or the name) shows it, the user hears what stands, and nothing is sent again unasked.
TEST_F(EditPickItemLost, AChangeWhoseReplyIsLostShowsWhatTheServerHolds)
{
    const QString unclear = QStringLiteral("it cannot be told whether ");
    for (const LostChange &change : LostChanges) {
        SCOPED_TRACE(change.name);
        // Each case may have changed or removed an association, so the list, the recorded calls
        // and the shown prompts all start afresh.
        held = {QStringLiteral("53^MMR^CPT^1^0^1^0^910^1^^2"), QStringLiteral("250^V20.2^ICD Diagnosis^0^1^0^0^911^^^0")};
        session().clearCalls();
        prompts.clearShown();
        // Each message must name the flag and the association in words the user knows, and state
        // one of three outcomes: on file, not on file, or not to be told.
        const QString flag = QStringLiteral("the Prohibit Duplication mark of V20.2");
        prompts.answer(ui::IDOK, !change.ran ? flag + QStringLiteral(" is not on file")
                                 : change.readFails ? unclear + flag
                                                    : QStringLiteral("The server did not answer, but ") + flag + QStringLiteral(" is on file."));
        const QString association = QStringLiteral("the association with V20.2");
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the selected entry?"));
        prompts.answer(ui::IDOK, !change.ran ? association + QStringLiteral(" is still on file")
                                 : change.readFails ? unclear + association
                                                    : QStringLiteral("The server did not answer, but ") + association + QStringLiteral(" was deleted."));
        run([&](QDialog &dialog) {
            grid::Grid &grid = *form.fgAssoc;
            grid.setRow(2);
            grid.setCol(frmEditQuickPick::ColNoDups);
            lose(change);
            QTest::keyClick(&grid, Qt::Key_Space);
            // The unreadable case expects 1 as well: the change was made, and only a single read
            // fails.
            EXPECT_EQ(grid.textMatrix(2, frmEditQuickPick::ColNoDups), change.ran ? QStringLiteral("1") : QStringLiteral("0"))
                << "the grid shows what the server holds";

            // The read-back may have filled the grid again, so the row is selected anew before the
            // deletion.
            grid.setRow(2);
            lose(change);
            click(dialog, "cmdDelete");
            // The header and the item's own row remain when the deletion was made; with it not
            // made, association 911 is still listed as well.
            EXPECT_EQ(grid.rows(), change.ran ? 2 : 3);
            click(dialog, "cmdExit");
        });
        // One request each, whatever the outcome: a lost reply must not make the dialog repeat the
        // change by itself.
        EXPECT_EQ(argumentsOf("TAVCPTPR SETACHK"), QStringList{"5^303^911^3^1"});
        EXPECT_EQ(argumentsOf("TAVCPTPR DELASSOC"), QStringList{"5^303^911"});
        EXPECT_EQ(held.size(), change.ran ? 1 : 2);
        // An answer left over would mean that an expected message never came up, so this proves
        // that the right wording was shown in each case.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

TEST_F(EditPickItemLost, ANameWhoseReplyIsLostClosesOnlyWhenItMayStand)
{
    for (const LostChange &change : LostChanges) {
        SCOPED_TRACE(change.name);
        session().clearCalls();
        prompts.clearShown();
        // The first SETNAME gets no reply; the line below answers the one sent when the user
        // presses OK again.
        session().loseReplies(QStringLiteral("TAVCPTPR SETNAME"), 1);
        replyText("TAVCPTPR SETNAME", QStringLiteral("5^303^Mmr dose 2"), QStringLiteral("1"));
        QStringList after = items;
        // A name is checked against the category's item list, not the associations. The changed
        // entry has the new name at piece 3 and item number 303 at piece 8.
        if (change.ran)
            after[2] = QStringLiteral("53^90707^MMR^Mmr dose 2^2^^12.5^^303^^");
        session().reply(QStringLiteral("TAVCPTPR GETITEMS"), com::Variant(QStringLiteral("5")),
                        change.readFails ? FakeReply::failure(QStringLiteral("link down")) : FakeReply::list(after));
        const QString name = QStringLiteral("the name Mmr dose 2");
        prompts.answer(ui::IDOK, !change.ran ? name + QStringLiteral(" is not on file")
                                 : change.readFails ? QStringLiteral("it cannot be told whether ") + name
                                                    : QStringLiteral("The server did not answer, but ") + name + QStringLiteral(" is on file."));
        frmEditQuickPick edit;
        edit.m_sCat = QStringLiteral("5");
        edit.m_sItemIen = QStringLiteral("303");
        edit.m_sCPTien = QStringLiteral("53");
        prompts.onForm(QStringLiteral("frmEditQuickPick"), [&](QDialog &dialog) {
            edit.txtName->setText(QStringLiteral("Mmr dose 2"));
            click(dialog, "cmdOK");
            // When the name did not reach the server the dialog stays open, and a second OK stores
            // it. In the unreadable case it closes, as the name may well stand.
            EXPECT_EQ(dialog.isVisible(), !change.ran) << "open only while the name is known not to stand";
            if (dialog.isVisible())
                click(dialog, "cmdOK");
        });
        ui::runModal(edit);
        EXPECT_EQ(argumentsOf("TAVCPTPR SETNAME").size(), change.ran ? 1 : 2);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // Puts back the fixture's own item list, so that the changed name or the failing read does
        // not outlast this case.
        session().reply(QStringLiteral("TAVCPTPR GETITEMS"), com::Variant(QStringLiteral("5")), FakeReply::list(items));
    }
}

// A new association whose reply is lost: the item's associations read back (those listed
// before the store are not it) tell whether it was made. Made, or not to be told, the dialog
// closes and its opener reads the grid again; not made, it stays and OK sends it once more.
TEST_F(PickAssociation, ANewAssociationWhoseReplyIsLostIsMadeOnce)
{
    for (const LostChange &change : LostChanges) {
        SCOPED_TRACE(change.name);
        // Because this older entry has the same record and type, finding PPD in the list proves
        // nothing. Only an entry that was not there before the store shows that the new one was
        // made.
        QStringList held{QStringLiteral("14^PPD^Skin Test^1^0^1^0^950^^^3")}; // an older one of the same record
        int failReads = 0;
        bool losing = true;
        session().clearCalls();
        prompts.clearShown();
        session().setFallback([&](const testkit::FakeCall &call) {
            const QString argument = call.params.toString();
            if (call.name == QLatin1String("TAVCPTPR GETASSOC") && argument == QLatin1String("5^302")) {
                if (failReads > 0 && failReads--)
                    return FakeReply::failure(QStringLiteral("link down"));
                return FakeReply::list(held);
            }
            if (call.name == QLatin1String("TAVCPTPR SETASSOC")) {
                const bool lost = std::exchange(losing, false);
                // The new entry needs a number unlike the old 950: with one entry held, 951 + 1
                // gives 952.
                if (!lost || change.ran)
                    held << QStringLiteral("14^PPD^Skin Test^1^0^1^0^%1^^^3").arg(951 + held.size());
                if (!lost)
                    return FakeReply::text(QStringLiteral("1"));
                failReads = change.readFails ? 1 : 0;
                return FakeReply::lost();
            }
            return FakeReply::text(QString());
        });
        const QString what = QStringLiteral("the association with PPD");
        prompts.answer(ui::IDOK, !change.ran ? what + QStringLiteral(" is not on file")
                                 : change.readFails ? QStringLiteral("it cannot be told whether ") + what
                                                    : QStringLiteral("The server did not answer, but ") + what + QStringLiteral(" is on file."));
        lookupAnswers(QStringLiteral("14"), QStringLiteral("PPD"));
        frmAssoc assoc;
        assoc.m_sCat = QStringLiteral("5");
        assoc.m_sItemIen = QStringLiteral("302");
        prompts.onForm(QStringLiteral("frmAssoc"), [&](QDialog &dialog) {
            int skin = -1;
            for (int i = 0; i < assoc.lstDataType->count(); ++i) {
                if (assoc.lstDataType->item(i)->text() == QLatin1String("Skin Test"))
                    skin = i;
            }
            assoc.chooseType(skin); // the record chosen is stored at once
            // Choosing the record has already sent the store whose reply is lost. Only the case
            // known not to be made leaves the dialog open, and OK then sends it a second time.
            EXPECT_EQ(dialog.isVisible(), !change.ran);
            if (dialog.isVisible())
                click(dialog, "cmdOK");
            EXPECT_FALSE(dialog.isVisible());
        });
        ui::runModal(assoc);
        EXPECT_EQ(argumentsOf("TAVCPTPR SETASSOC").size(), change.ran ? 1 : 2);
        // Both paths end with the older association and one new one: either the lost store made
        // it, or the repeated one did.
        EXPECT_EQ(held.size(), 2) << "made once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}
