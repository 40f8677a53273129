/*
 * Drives the ICD pick-list manager through its real buttons, keys and dialogs and checks what the
 * user is shown and what reaches the server. The usual order is to queue the answers to coming
 * boxes, hand run() a script that plays while the window is modal, and compare the logged server
 * calls once it has closed. The scripted server keeps its lists in the fixture's lists member,
 * which the tests edit to stage refusals, lost replies and other users' entries. The query tests
 * also hold back background replies and move a fake clock, so a run ends just when a test lets it.
 */
#include "IcdPickListFixture.h"
#include "../forms/FakeDateControl.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/shared/forms/picklists/PickListExportFile.h"
#include "Objects/shared/forms/picklists/frmAddCategory.h"
#include "Objects/shared/forms/picklists/frmFilter.h"
#include "Objects/tavIcdPickList/frmManageICD.h"
#include "Objects/tavIcdPickList/frmRename.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Timer.h"
#include "testkit/host/LentSignOn.h"
#include "testkit/FakeClock.h"
#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using KepTavIcdPickList::frmManageICD;
using namespace zv;
using testkit::FakeCall;
using testkit::FakeReply;

namespace {

// The button's handler runs inside this call, so dialogs it opens have come and gone when click
// returns; their answers must be queued beforehand. A missing button fails the test but returns
// only from this helper, and the script goes on.
void click(QWidget &form, const char *name)
{
    auto *button = form.findChild<QPushButton *>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// Row 0 holds the headings, so the values start at row 1, and a grid with only its heading row
// gives an empty list.
QStringList column(grid::Grid &grid, int col)
{
    QStringList out;
    for (int r = 1; r < grid.rows(); ++r)
        out << grid.textMatrix(r, col);
    return out;
}

// Opened without text translation, so tabs and line ends reach the file just as the caller wrote
// them. The file is closed when f goes out of scope, before the import reads it.
void writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

const QString noListsQuestion =
    QStringLiteral("You do not have edit access to any categories. Do you wish to add a new category?");

} // namespace

// The manager on the ICD pick-list server of the fixture, run as the control runs it.
class IcdManager : public IcdPickListFixture
{
protected:
    // The script is queued before the window is shown and runs while runModal is still waiting.
    // Each script therefore ends by closing the window or pressing Exit, and the form, owned by
    // the caller, can still be examined after run returns.
    void run(frmManageICD &form, std::function<void(QDialog &)> script)
    {
        prompts.onForm(QStringLiteral("frmManageICD"), std::move(script));
        ui::runModal(form);
    }
    // The lookup chooses ICD Ien with Narrative.
    void choose(const QString &Ien, const QString &Narrative)
    {
        // Ien and Narrative are captured by value because the lookup opens only later, when Add is
        // pressed. One call answers one lookup, so a test that presses Add several times queues as
        // many.
        prompts.onForm(QStringLiteral("frmLookupPov"), [Ien, Narrative](QDialog &lookup) {
            auto &pov = static_cast<modShared::frmLookupPov &>(lookup);
            pov.m_sRecId = Ien;
            pov.m_sNarrative = Narrative;
            lookup.done(QDialog::Accepted);
        });
    }
    // Adds, deletes and imported rows all go through SETITEM and are told apart by their pieces:
    // "5^502^Night cough^^^^1" is an add, "5^502^^1^^^^702" deletes item 702, and an import leaves
    // the second piece empty and gives the code in the fifth. The arguments come in the order
    // sent.
    QStringList setItems() const { return visit.argumentsOf(QStringLiteral("TAVICDPR SETITEM")); }

    FakeDateClass dates; // the query form's date boxes
};

TEST_F(IcdManager, OpensOnTheDefaultListWithItsItemsByNarrative)
{
    frmManageICD form;
    // Opens on list 6 although list 5 comes first in the box, so the test shows that the default
    // decides and not the position.
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Manage ICD Quick Picks");
        EXPECT_EQ(form.cboCategory->currentText(), "Well Child");
        EXPECT_EQ(form.cboCategory->count(), 3) << "every list the user may edit";
        form.cboCategory->setCurrentIndex(0);
        grid::Grid &grid = *form.fgDx;
        QStringList header;
        for (int c = 0; c < grid.cols(); ++c)
            header << grid.textMatrix(0, c);
        EXPECT_EQ(header, (QStringList{"Freq", "Provider Narrative", "ICD", "ICD Name", "ICD Ien", "ITEM Ien"}));
        // An empty narrative sorts before the others, which is why item 702 stands above 701.
        EXPECT_EQ(column(grid, frmManageICD::ColNarrative), (QStringList{"", "Asthma", "Hay fever"}));
        EXPECT_EQ(column(grid, frmManageICD::ColItemIen), (QStringList{"702", "701", "703"}));
        // The two entry-number columns, from ColIcdIen on, are hidden but still filled; the other
        // tests find their rows through them.
        for (int c = 0; c < grid.cols(); ++c)
            EXPECT_EQ(grid.colHidden(c), c >= frmManageICD::ColIcdIen) << c;
        EXPECT_EQ(grid.row(), 1);
        EXPECT_FALSE(form.fraAsync->isVisible()) << "the query panel waits for a query";
        EXPECT_EQ(form.cmdQuery->toolTip(), "Run query to populate Items ");
        dialog.close();
    });
    // One request for the lists serves the whole visit: changing the list on view reads only that
    // list's items, 6 at opening and then 5.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR GETCATS")), QStringList{"^^^9^0"});
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR GETITEMS")), (QStringList{"6", "5"}));
}

// Each access key reaches one control: Alt+E exports, and Edit Pick Lists has a key of its own.
TEST_F(IcdManager, EachAccessKeyReachesOneControl)
{
    frmManageICD form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        EXPECT_EQ(testkit::duplicateMnemonics(dialog), QStringList());
        dialog.close();
    });
}

// Alt+E presses Export (it asks for the file), Alt+T Edit Pick Lists (once both were Alt+E,
// which only moved the focus).
TEST_F(IcdManager, AltEExportsAndAltTEditsThePickLists)
{
    bool asked = false;
    // An empty answer means that no file was chosen, so the export ends there and only the asking
    // is recorded.
    prompts.onFile({}).during([&] { asked = true; });
    bool edited = false;
    prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &categories) {
        edited = true;
        click(categories, "cmdExit");
    });
    frmManageICD form;
    form.m_iDefaultCat = 6;
    run(form, [&](QDialog &dialog) {
        // Shortcuts act only in the active window. It is activated again before Alt+T because the
        // file question came in between.
        ASSERT_TRUE(testkit::activate(&dialog));
        QTest::keyClick(&dialog, Qt::Key_E, Qt::AltModifier);
        EXPECT_TRUE(testkit::waitFor([&] { return asked; }));
        ASSERT_TRUE(testkit::activate(&dialog));
        QTest::keyClick(&dialog, Qt::Key_T, Qt::AltModifier);
        EXPECT_TRUE(testkit::waitFor([&] { return edited; }));
        dialog.close();
    });
}

TEST_F(IcdManager, WithoutAnEditableListItOffersToAddOne)
{
    // The lists still exist on the server but none may be edited, so the box stays empty and the
    // offer to add one is made.
    for (auto &bill : lists.bills)
        bill.editable = false;
    prompts.answer(ui::IDNO, noListsQuestion, QStringLiteral("Add Category?"));
    frmManageICD form;
    run(form, [&](QDialog &dialog) {
        EXPECT_TRUE(dialog.isVisible()) << "No leaves the window open, empty";
        EXPECT_EQ(form.cboCategory->count(), 0);
        EXPECT_EQ(form.fgDx->rows(), 1);
        // Yes and Cancel ask again; Yes and a name make the list.
        prompts.answer(ui::IDYES, noListsQuestion);
        // The first Yes leads to a cancelled name, which brings the question back; the second Yes
        // leads to "Mine". The answers are used in the order queued, so this order is the course
        // of the conversation.
        prompts.onForm(QStringLiteral("frmAddCategory"), [](QDialog &add) { click(add, "cmdCancel"); });
        prompts.answer(ui::IDYES, noListsQuestion);
        prompts.onForm(QStringLiteral("frmAddCategory"), [](QDialog &add) {
            static_cast<modShared::frmAddCategory &>(add).txtCat->setText(QStringLiteral("Mine"));
            click(add, "cmdOK");
        });
        form.LoadCats();
        EXPECT_EQ(form.cboCategory->currentText(), "Mine");
        // The new list is not only shown but also becomes the window's default.
        EXPECT_EQ(form.m_iDefaultCat, form.currentCat());
        dialog.close();
    });
    // Only the named list was sent; No and the cancelled name stored nothing.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR SETCAT")).size(), 1);
}

TEST_F(IcdManager, AddAsksBeforeADuplicateAndSendsACleanNarrative)
{
    const QString narrative = QStringLiteral("Cough^night\r\n") + QString(300, QLatin1Char('x'));
    // The "^", the carriage return and the line feed each become one space, which makes "Cough
    // night" and two spaces, 13 characters. With 227 of the 300 x's the narrative reaches its
    // limit of 240.
    const QString sent = QStringLiteral("Cough night  ") + QString(227, QLatin1Char('x'));
    // Three lookups are queued for three presses of Add: the first choice is declined as a
    // duplicate, the second is added all the same, and the third is cancelled.
    choose(QStringLiteral("502"), narrative);
    prompts.answer(ui::IDNO, QStringLiteral("ICD code already exists in the pick list. Do you wish to add it again?"),
                   QStringLiteral("Add Duplicate ICD Entry"));
    choose(QStringLiteral("502"), narrative);
    prompts.answer(ui::IDYES, QStringLiteral("ICD code already exists"));
    prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &lookup) { lookup.reject(); });
    frmManageICD form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdAdd"); // No: the existing row is made current
        EXPECT_EQ(form.fgDx->textMatrix(form.fgDx->row(), frmManageICD::ColIcdIen), "502");
        EXPECT_TRUE(setItems().isEmpty());
        click(dialog, "cmdAdd"); // Yes
        // The heading, the three items of list 5 and the new one make five rows; the code now
        // stands in the list twice.
        EXPECT_EQ(form.fgDx->rows(), 5);
        EXPECT_EQ(form.fgDx->textMatrix(form.fgDx->row(), frmManageICD::ColNarrative), sent);
        click(dialog, "cmdAdd"); // cancelled
        dialog.close();
    });
    // A single entry in the log covers all three presses, so neither the declined duplicate nor
    // the cancelled lookup sent anything.
    EXPECT_EQ(setItems(), QStringList{QStringLiteral("5^502^") + sent + QStringLiteral("^^^^1")});
}

// An add whose reply is lost: a new entry of the code is the one sent only when it holds the
// narrative sent too. Run, it is on file; never run, no entry, or one of the code another user
// added meanwhile with other words, is not, and the next Add may send it again.
TEST_F(IcdManager, ALostAddIsOnFileOnlyAsANewEntryHoldingTheNarrativeSent)
{
    const struct
    {
        const char *name;
        const char *stored; // the narrative of the new entry of the code the server holds, if any
        const char *told;
    } rows[] = {
        {"run, its reply lost", "Dyschromia", "The server did not answer, but the ICD code 709.09 is on file."},
        {"never run", nullptr, "the ICD code 709.09 is not on file"},
        {"never run, another entry of the code added meanwhile", "Skin colour", "the ICD code 709.09 is not on file"},
    };
    const auto bills = lists.bills;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        lists.bills = bills;
        lists.install(visit);
        visit.clearLog();
        // Replaces the handler that install set up, so it has to come after it. Whether an entry
        // was stored and whether a reply arrives are separate here: the reply is lost in every
        // row, and stored alone decides what the reading back finds.
        visit.on(QStringLiteral("TAVICDPR SETITEM"), [this, stored = row.stored](const FakeCall &) {
            if (stored)
                lists.bills[0].items << item("709.09", "504", "DYSCHROMIA", stored, "1", "704", "");
            return FakeReply::lost();
        });
        prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &lookup) {
            auto &pov = static_cast<modShared::frmLookupPov &>(lookup);
            pov.m_sRecId = QStringLiteral("504");
            pov.m_sICDcode = QStringLiteral("709.09");
            pov.m_sNarrative = QStringLiteral("Dyschromia");
            lookup.done(QDialog::Accepted);
        });
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("No Reply from the Server"));
        frmManageICD form;
        form.m_iDefaultCat = 5;
        run(form, [&](QDialog &dialog) {
            click(dialog, "cmdAdd");
            dialog.close();
        });
        // Checked in each row, so that a message that never came is reported under the case it
        // belongs to.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // The lost add is looked for and not sent again, so exactly one SETITEM is logged
        // whichever way the case ends.
        EXPECT_EQ(setItems(), QStringList{QStringLiteral("5^504^Dyschromia^^^^1")});
    }
}

TEST_F(IcdManager, DeletingThreeRowsStopsAtTheFirstErrorAndReloads)
{
    // The key is the whole call, so only the deletion of item 701 is refused and the one before it
    // goes through.
    lists.refusals.insert(QStringLiteral("TAVICDPR SETITEM^5^501^^1^^^^701"), QStringLiteral("-1^Item is in use"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the selected entries?"), QStringLiteral("Delete Entries?"));
    prompts.answer(ui::IDOK, QStringLiteral("Item is in use"), QStringLiteral("Error"));
    frmManageICD form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        // All three rows are selected, and they are deleted from the top: 702 goes, 701 is
        // refused, and 703 is never tried.
        for (int r = 1; r <= 3; ++r)
            form.fgDx->setRowSelected(r, true);
        const int loads = itemLoads();
        QTest::keyClick(form.fgDx, Qt::Key_Delete);
        // One reload follows the whole command and not one per row. It is needed after the error
        // too, because 702 has already gone from the server while the grid still showed it.
        EXPECT_EQ(itemLoads(), loads + 1);
        EXPECT_EQ(column(*form.fgDx, frmManageICD::ColItemIen), (QStringList{"701", "703"}));
        dialog.close();
    });
    EXPECT_EQ(setItems(), (QStringList{"5^502^^1^^^^702", "5^501^^1^^^^701"}));
}

TEST_F(IcdManager, AnEmptyListWarnsOnTheRowCommands)
{
    frmManageICD form;
    // List 8 has no items, so the grid has its heading row only and no row can be current. The
    // three warnings are queued in the order in which the buttons are pressed.
    form.m_iDefaultCat = 8;
    for (const char *verb : {"delete", "rename", "export"})
        prompts.answer(ui::IDOK, QStringLiteral("You must first select the pick list entry that you wish to %1.").arg(QLatin1String(verb)),
                       QStringLiteral("Click on Desired Row"));
    run(form, [&](QDialog &dialog) {
        EXPECT_EQ(form.fgDx->rows(), 1);
        click(dialog, "cmdDelete");
        click(dialog, "cmdRename");
        click(dialog, "cmdExport");
        dialog.close();
    });
}

TEST_F(IcdManager, RenameShowsTheCodeAndSendsAPrintableName)
{
    lists.longNames.insert(QStringLiteral("501"), QStringLiteral("ASTHMA, UNSPECIFIED TYPE"));
    // Refuses the rename of item 701 only when the name is empty, since the key ends right after
    // the item's "^"; the second, filled name is accepted.
    lists.refusals.insert(QStringLiteral("TAVICDPR SETNAME^5^701^"), QStringLiteral("-1^A name is required"));
    frmManageICD form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        // Found by its item number and not by position, because the order of the rows follows the
        // narratives.
        form.fgDx->setRow(form.fgDx->findRow(QStringLiteral("701"), frmManageICD::ColItemIen));
        prompts.onForm(QStringLiteral("frmRename"), [&](QDialog &dialogRename) {
            auto &rename = static_cast<KepTavIcdPickList::frmRename &>(dialogRename);
            EXPECT_EQ(rename.txtName->text(), "Asthma");
            EXPECT_EQ(rename.lblICDCode->text(), "493.90");
            EXPECT_EQ(rename.lblICDName->text(), "ASTHMA NOS");
            // The server's long name comes in capitals and is shown with a capital at the start of
            // each word.
            EXPECT_EQ(rename.lblLong->text(), "Asthma, Unspecified Type");
            EXPECT_EQ(rename.m_sIcdIen, "501");
            EXPECT_EQ(rename.m_sCat, "5");
            // An empty name goes as it is; the refusal keeps the dialog open.
            rename.txtName->clear();
            prompts.answer(ui::IDOK, QStringLiteral("A name is required"), QStringLiteral("Error"));
            click(rename, "cmdOK");
            EXPECT_TRUE(rename.isVisible());
            // Pasted: "^", line breaks and characters beyond "~" do not arrive.
            rename.txtName->setFocus();
            // The "^" turns into a space, the line break as a pair into one space, and the last
            // character is dropped, which leaves "Night time asthma". A narrative sent by Add
            // differs here: there the same pair becomes two spaces.
            QApplication::clipboard()->setText(QStringLiteral("Night^time\r\nasthma\u00e9"));
            rename.txtName->paste();
            EXPECT_EQ(rename.txtName->text(), "Night time asthma");
            click(rename, "cmdOK");
        });
        click(dialog, "cmdRename");
        EXPECT_EQ(form.fgDx->textMatrix(form.fgDx->row(), frmManageICD::ColItemIen), "701") << "the item stays current";
        dialog.close();
    });
    // Both presses of OK reached the server, the refused empty name first; the box does not hold
    // back an empty name itself.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR SETNAME")), (QStringList{"5^701^", "5^701^Night time asthma"}));
}

// A rename whose reply was lost: the list's items read again tell whether the name went;
// found, the dialog closes with the name shown, not there, it stays for another OK.
TEST_F(IcdManager, ARenameWhoseReplyIsLostIsReadBackFromTheListsItems)
{
    // The handler always loses the reply; ran says whether the item was renamed before that. The
    // message and whether the dialog stays open must follow from what is read back.
    const struct
    {
        const char *name;
        bool ran;
        const char *told;
        bool open;
    } rows[] = {
        {"it went", true, "The server did not answer, but the name Night asthma is on file.", false},
        {"it did not go", false, "the name Night asthma is not on file: nothing was stored.", true},
    };
    const auto bills = lists.bills;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        lists.bills = bills;
        lists.install(visit);
        visit.on(QStringLiteral("TAVICDPR SETNAME"), [this, ran = row.ran](const FakeCall &call) {
            // The server renames the item, then its reply is lost.
            const QString argument = testkit::VisitFixture::argumentText(call.params);
            for (QString &item : lists.bills[0].items) {
                // Counted from zero, an item's number is its piece 7 and in the call's argument it
                // is piece 1. For "5^701^Night asthma" only the item ending in 701 matches, and
                // its piece 3, the narrative, becomes "Night asthma".
                if (ran && item.section(u'^', 7, 7) == argument.section(u'^', 1, 1)) {
                    QStringList pieces = item.split(u'^');
                    pieces[3] = argument.section(u'^', 2, 2);
                    item = pieces.join(u'^');
                }
            }
            return FakeReply::lost();
        });
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("No Reply from the Server"));
        frmManageICD form;
        form.m_iDefaultCat = 5;
        bool open = false;
        run(form, [&](QDialog &dialog) {
            form.fgDx->setRow(form.fgDx->findRow(QStringLiteral("701"), frmManageICD::ColItemIen));
            prompts.onForm(QStringLiteral("frmRename"), [&](QDialog &dialogRename) {
                auto &rename = static_cast<KepTavIcdPickList::frmRename &>(dialogRename);
                rename.txtName->setText(QStringLiteral("Night asthma"));
                click(rename, "cmdOK");
                // Visibility is taken inside the script, right after OK, because the dialog is
                // gone once the script has ended. If it stayed open it must be rejected here, or
                // its modal loop would go on and cmdRename would not return.
                open = rename.isVisible();
                if (open)
                    rename.reject();
            });
            click(dialog, "cmdRename");
            dialog.close();
        });
        EXPECT_EQ(open, row.open);
        // The reading back uses the list's items and not a second SETNAME, so the count stays at
        // one even when the name was not stored.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVICDPR SETNAME")), 1) << "sent once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // Empties the log, so the next row's count of one is not added to this one's.
        visit.clearLog();
    }
}

// A rename whose reply goes with the connection: the dialog keeps the name, its box offering
// the sign-on; signed on from it, or at the next OK once connected, the items are read first and
// the name is found, so it is sent once.
TEST_F(IcdManager, ARenameLostWithTheConnectionKeepsTheNameAndIsLookedForFirst)
{
    // From here a lost reply also takes the connection down, so the items cannot be read back at
    // once as in the test before. It is a setting of the session and is switched off again at the
    // end of the test.
    session().setConnectionGoesWithLostReply(true);
    const auto bills = lists.bills;
    for (const bool signOn : {false, true}) {
        SCOPED_TRACE(signOn ? "signed on from the box" : "left signed off");
        // Made anew for each case, so that signs() counts the sign-ons of this case alone: one
        // when the box is answered with Retry, none when the test restores the connection itself.
        const testkit::LentSignOn lent(session());
        session().setConnectionState(1);
        lists.bills = bills;
        lists.install(visit);
        // The rename is stored in both cases before its reply is lost, so the name is there to be
        // found once the items can be read.
        visit.on(QStringLiteral("TAVICDPR SETNAME"), [this](const FakeCall &call) {
            const QString argument = testkit::VisitFixture::argumentText(call.params);
            for (QString &item : lists.bills[0].items) {
                if (item.section(u'^', 7, 7) == argument.section(u'^', 1, 1)) {
                    QStringList pieces = item.split(u'^');
                    pieces[3] = argument.section(u'^', 2, 2);
                    item = pieces.join(u'^');
                }
            }
            return FakeReply::lost();
        });
        const QString untold = QStringLiteral("it cannot be told now whether the name Night asthma was stored.");
        // Retry signs on from the box, and the message that the name is on file follows under the
        // same OK. Left signed off, the first and second OK each end in this box with Cancel, and
        // only the third OK, once connected, finds the name.
        prompts.answer(signOn ? ui::IDRETRY : ui::IDCANCEL, untold, QStringLiteral("No Reply from the Server"));
        if (!signOn)
            prompts.answer(ui::IDCANCEL, untold, QStringLiteral("No Reply from the Server"));
        prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the name Night asthma is on file."));
        frmManageICD form;
        form.m_iDefaultCat = 5;
        run(form, [&](QDialog &dialog) {
            form.fgDx->setRow(form.fgDx->findRow(QStringLiteral("701"), frmManageICD::ColItemIen));
            prompts.onForm(QStringLiteral("frmRename"), [&](QDialog &dialogRename) {
                auto &rename = static_cast<KepTavIcdPickList::frmRename &>(dialogRename);
                rename.txtName->setText(QStringLiteral("Night asthma"));
                click(rename, "cmdOK");
                if (!signOn) {
                    EXPECT_TRUE(rename.isVisible());
                    click(rename, "cmdOK");
                    EXPECT_TRUE(rename.isVisible());
                    // Puts the connection back without the sign-on box, as if it had been restored
                    // elsewhere; the third OK must then look for the name before it sends
                    // anything.
                    session().setConnectionState(1);
                    click(rename, "cmdOK");
                }
                EXPECT_FALSE(rename.isVisible());
                // Reached only if the expectation above has failed: closing the dialog lets the
                // test go on and report the failure instead of waiting in the modal loop.
                if (rename.isVisible())
                    rename.reject();
            });
            click(dialog, "cmdRename");
            dialog.close();
        });
        // One call, although OK was pressed three times in the signed-off case: while the outcome
        // is unknown, the name is not sent again.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVICDPR SETNAME")), 1) << "sent once";
        EXPECT_EQ(lent.signs(), signOn ? 1 : 0);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        visit.clearLog();
    }
    session().setConnectionGoesWithLostReply(false);
}

// The name filter is on what the user puts in the box: a narrative it was filled with goes back
// as it came, characters beyond "~" included.
TEST_F(IcdManager, RenameFiltersOnlyWhatIsTypedOrPastedIntoTheName)
{
    const QString cafe = QStringLiteral("Caf\u00e9 au lait spots");
    lists.bills[0].items << item("709.09", "504", "DYSCHROMIA", "Caf\xe9 au lait spots", "0", "704", ""); // Latin-1
    frmManageICD form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        // Untouched: sent as it came.
        form.fgDx->setRow(form.fgDx->findRow(QStringLiteral("704"), frmManageICD::ColItemIen));
        prompts.onForm(QStringLiteral("frmRename"), [&](QDialog &dialogRename) {
            auto &rename = static_cast<KepTavIcdPickList::frmRename &>(dialogRename);
            EXPECT_EQ(rename.txtName->text(), cafe);
            click(rename, "cmdOK");
        });
        click(dialog, "cmdRename");
        // Typed after it: the typed "\u00e9" and "^" go, the narrative's own stays.
        form.fgDx->setRow(form.fgDx->findRow(QStringLiteral("704"), frmManageICD::ColItemIen));
        prompts.onForm(QStringLiteral("frmRename"), [&](QDialog &dialogRename) {
            auto &rename = static_cast<KepTavIcdPickList::frmRename &>(dialogRename);
            ASSERT_TRUE(testkit::activate(rename.txtName));
            rename.txtName->setFocus();
            // Puts the cursor at the end with nothing selected; with the text selected, the first
            // key would replace the narrative whose own letter is to survive.
            rename.txtName->end(false);
            QTest::keyClicks(rename.txtName, QStringLiteral(" x"));
            // Sent as one key event that carries the letter as its text. Of " x", this letter and
            // "^2", only " x2" is kept, so the filter works on each piece of input and not on the
            // whole text of the box.
            QTest::sendKeyEvent(QTest::Click, rename.txtName, Qt::Key_Eacute, QStringLiteral("\u00e9"), Qt::NoModifier);
            QTest::keyClicks(rename.txtName, QStringLiteral("^2"));
            EXPECT_EQ(rename.txtName->text(), cafe + QStringLiteral(" x2"));
            click(rename, "cmdOK");
        });
        click(dialog, "cmdRename");
        dialog.close();
    });
    // Two calls are expected: pressing OK with the name unchanged still sends it, accented letter
    // and all.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR SETNAME")),
              (QStringList{QStringLiteral("5^704^") + cafe, QStringLiteral("5^704^") + cafe + QStringLiteral(" x2")}));
}

TEST_F(IcdManager, ZeroFreqReloadsAfterARefusalToo)
{
    // Only the reset of list 5 is refused. Its argument has the list first and the new frequency 0
    // in the fourth piece.
    lists.refusals.insert(QStringLiteral("TAVICDPR SETFREQ^5^^^0"), QStringLiteral("-1^Not allowed"));
    prompts.answer(ui::IDYES, QStringLiteral("Do you want to reset the frequency values to zero"), QStringLiteral("Reset Frequency Values"));
    prompts.answer(ui::IDOK, QStringLiteral("Not allowed"), QStringLiteral("Error"));
    frmManageICD form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        const int loads = itemLoads();
        click(dialog, "cmdFreq");
        // The list is read once more even though the server refused, so the frequencies on view
        // are the ones it really holds.
        EXPECT_EQ(itemLoads(), loads + 1);
        dialog.close();
    });
}

TEST_F(IcdManager, WithoutAListAddZeroFreqAndQueryStopQuietly)
{
    for (auto &bill : lists.bills)
        bill.editable = false;
    prompts.answer(ui::IDNO, noListsQuestion);
    // A choice of code 502 stands ready should Add open its lookup; even with a code chosen
    // nothing may be sent, as there is no list to put it in.
    choose(QStringLiteral("502"), QStringLiteral("Cough"));
    frmManageICD form;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdAdd");
        // No pick list to reset: the question is not put.
        click(dialog, "cmdFreq");
        click(dialog, "cmdQuery");
        dialog.close();
    });
    EXPECT_TRUE(setItems().isEmpty());
    EXPECT_TRUE(visit.argumentsOf(QStringLiteral("TAVICDPR SETFREQ")).isEmpty());
}

TEST_F(IcdManager, ExportAndImportCarryTheListThroughAZgiFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("My List.zgi"));
    // Given without an extension, the name must come back as "My List.zgi" in the message, and the
    // same path is used for the later steps.
    prompts.onFile({dir.filePath(QStringLiteral("My List"))}); // the extension is added
    prompts.answer(ui::IDOK, QStringLiteral("ICD pick list was saved to the file named: ") + file,
                   QStringLiteral("ICD Pick List Exported"));
    frmManageICD form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdExport");
        // A second export to the same file asks before replacing it.
        prompts.onFile({file});
        // No keeps the existing file, so no second message about a saved list is queued, and the
        // import below reads what the first export wrote.
        prompts.answer(ui::IDNO, QStringLiteral("already exists"), QStringLiteral("Replace File?"));
        click(dialog, "cmdExport");

        prompts.onFile({file});
        prompts.onForm(QStringLiteral("frmAddCategory"), [](QDialog &add) {
            EXPECT_EQ(static_cast<modShared::frmAddCategory &>(add).txtCat->text(), "My List");
            click(add, "cmdOK");
        });
        prompts.answer(ui::IDOK, QStringLiteral("The ICD pick list items in file '") + file + QStringLiteral("' were imported."),
                       QStringLiteral("Items Imported"));
        click(dialog, "cmdImport");
        EXPECT_EQ(form.cboCategory->currentText(), "My List");
        // The imported list shows the same narratives in the same order as the exported one, the
        // empty one included.
        EXPECT_EQ(column(*form.fgDx, frmManageICD::ColNarrative), (QStringList{"", "Asthma", "Hay fever"}));
        dialog.close();
    });
    QList<QStringList> lines;
    ASSERT_TRUE(modShared::PickListExportFile::Read(file, lines, nullptr));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], (QStringList{"Freq", "Provider Narrative", "ICD", "ICD Name", "ICD Ien", "ITEM Ien"}));
    EXPECT_EQ(lines[2], (QStringList{"0", "Asthma", "493.90", "ASTHMA NOS", "501", "701"}));
    // The import makes a new list at the end of the server's lists, so the number expected in the
    // calls is taken from there and not written out.
    const QString cat = QString::number(lists.bills.last().ien);
    // An imported row sends its code and frequency but neither entry number from the file: "0,
    // Asthma, 493.90" becomes the new list's number, an empty piece, Asthma, an empty piece,
    // 493.90 and 0. The entry numbers in the file belong to the old list's items.
    EXPECT_EQ(setItems(), (QStringList{cat + "^^^^786.2^0", cat + "^^Asthma^^493.90^0", cat + "^^Hay fever^^477.9^0"}));
}

TEST_F(IcdManager, ImportProposesTheFileNameAndChecksTheFileFirst)
{
    QTemporaryDir dir;
    // The proposed list name comes from the file name: ".zgi" is taken out in lower case only,
    // then each word gets a capital. So "X.ZGI" keeps its ending and becomes "X.zgi", while
    // "a.zgi.zgi" loses both endings and becomes "A".
    struct Case
    {
        const char *file;
        const char *proposed;
    } const cases[] = {
        {"my list.zgi", "My List"},
        {"X.ZGI", "X.zgi"},
        {"a.zgi.zgi", "A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = dir.filePath(QString::fromLatin1(c.file));
        writeFile(file, "Freq\tProvider Narrative\tICD\n3\tFlu shot\t487.1\n");
        prompts.onFile({file});
        prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) {
            EXPECT_EQ(static_cast<modShared::frmAddCategory &>(add).txtCat->text(), QString::fromLatin1(c.proposed));
            click(add, "cmdCancel");
        });
    }
    // Too few cells on a line, and no file at all: no pick list is made.
    const QString shortFile = dir.filePath(QStringLiteral("short.zgi"));
    // The item line has two cells where a code is expected in the third. It is found before a name
    // for the list is asked, so no answer to that dialog is queued, only the error box.
    writeFile(shortFile, "Freq\tNarrative\tICD\n3\tFlu shot\n");
    prompts.onFile({shortFile});
    prompts.answer(ui::IDOK, QStringLiteral("Error in module frmManageICD at cmdImport_Click"), QStringLiteral("System Error"));
    prompts.onFile({});
    frmManageICD form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        // Five presses use up the five queued file choices: three names that are cancelled, the
        // short file, and no file at all.
        for (int i = 0; i < 5; ++i)
            click(dialog, "cmdImport");
        dialog.close();
    });
    EXPECT_TRUE(visit.argumentsOf(QStringLiteral("TAVICDPR SETCAT")).isEmpty());
    EXPECT_TRUE(setItems().isEmpty());
}

TEST_F(IcdManager, AnImportRowRefusedAsksWhetherToGoOn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("flu.zgi"));
    // Four items: the second and third are to be refused, and the "^" in "Flu^shot" must become a
    // space, or it would split the argument at the wrong place.
    writeFile(file, "Freq\tNarrative\tICD\r\n3\tFlu^shot\t487.1\r\n0\tBad\t000\r\n5\tNext\t466.0\r\n1\tLast\t465.9\r\n");
    // Read before the import, because the refusals have to name the list that the import is about
    // to make, and that list takes the server's next entry number.
    const int cat = lists.nextEntry;
    // %1 is the new list's number, and the rest is the call for the row "0, Bad, 000". The row "5,
    // Next, 466.0" is refused in the same way with another message.
    lists.refusals.insert(QStringLiteral("TAVICDPR SETITEM^%1^^Bad^^000^0").arg(cat), QStringLiteral("-1^Unknown ICD code"));
    lists.refusals.insert(QStringLiteral("TAVICDPR SETITEM^%1^^Next^^466.0^5").arg(cat), QStringLiteral("-1^Inactive code"));
    prompts.onFile({file});
    prompts.onForm(QStringLiteral("frmAddCategory"), [](QDialog &add) { click(add, "cmdOK"); });
    prompts.answer(ui::IDOK, QStringLiteral("Unknown ICD code"), QStringLiteral("Error"));
    prompts.answer(ui::IDYES, QStringLiteral("Do you wish to continue importing?"), QStringLiteral("Continue?"));
    prompts.answer(ui::IDOK, QStringLiteral("Inactive code"), QStringLiteral("Error"));
    prompts.answer(ui::IDNO, QStringLiteral("Do you wish to continue importing?"), QStringLiteral("Continue?"));
    // Two refused and the last not sent: the end says how many went.
    prompts.answer(ui::IDOK, QStringLiteral("1 of the 4 items in file '") + file + QStringLiteral("' were imported;"),
                   QStringLiteral("Items Not All Imported"));
    frmManageICD form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        click(dialog, "cmdImport");
        dialog.close();
    });
    const QString c = QString::number(cat);
    // The log holds what was sent, not what was stored, so the two refused rows appear in it; the
    // missing fourth call shows that No stopped the import.
    EXPECT_EQ(setItems(), (QStringList{c + "^^Flu shot^^487.1^3", c + "^^Bad^^000^0", c + "^^Next^^466.0^5"}));
}

// Keeps background replies back from the start of each test, so a query goes on until the test
// releases its reply. The end of a run then takes two things: the reply, and a tick of the clock
// that notices it.
class IcdManagerQuery : public IcdManager
{
protected:
    void SetUp() override
    {
        IcdManager::SetUp();
        session().setHoldAsyncReplies(true);
    }
    // Starts a background query into list 6 by clinic 44.
    void startQuery(QDialog &dialog)
    {
        prompts.onForm(QStringLiteral("frmFilter"), [](QDialog &filter) {
            auto &f = static_cast<modShared::frmFilter &>(filter);
            EXPECT_TRUE(f.m_bUseAsync);
            EXPECT_EQ(f.m_sRpcRoutine, "TAVICDPR");
            // The target box has the lists in the same order as the window's, so index 1 is list
            // 6. After OK the window shows that list, whatever was on view before.
            f.cboTo->setCurrentIndex(1);
            f.setClinic(QStringLiteral("CHEST CLINIC"), QStringLiteral("44"));
            click(filter, "cmdOK");
        });
        click(dialog, "cmdQuery");
    }
    // Counts the readings of the lists, which the window repeats at every twentieth tick and at
    // the end of a query.
    int catLoads() const { return visit.countOf(QStringLiteral("TAVICDPR GETCATS")); }
    // The control's window, opened with a query that Exit left running.
    QPointer<frmManageICD> leaveAQueryRunning()
    {
        // The script is queued before the control's button is pressed, since that press opens the
        // window and returns only after Exit. The pointer returned is null if the control has let
        // the window go, and it becomes null by itself when the window is deleted later.
        prompts.onForm(QStringLiteral("frmManageICD"), [&](QDialog &dialog) {
            startQuery(dialog);
            click(dialog, "cmdExit");
        });
        control->cmd->click();
        return control->manager();
    }
    // The background query of Window gets its reply and ends at the next tick.
    void endQuery(const QPointer<frmManageICD> &Window)
    {
        session().releaseAsyncReplies();
        // Checks the window and the query before following either pointer, as both may go away
        // while the wait lets events through.
        ASSERT_TRUE(testkit::waitFor([&] { return Window && Window->runningQuery() && Window->runningQuery()->m_bCloned; }));
        clock.advance(1000); // the tick that ends the run
        // Deletions put off with deleteLater are not carried out by processEvents alone, so they
        // are sent explicitly; after this a window that was let go is really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Time moves when a test calls advance, so the ticks can be counted exactly and no test waits
    // through real seconds.
    testkit::FakeClock clock{QDateTime(QDate(2026, 12, 15), QTime(10, 0))};
};

TEST_F(IcdManagerQuery, ThePanelCountsReloadsTheTargetAtTwentyAndHidesAtTheEnd)
{
    frmManageICD form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        const int height = form.fraItems->height();
        startQuery(dialog);
        EXPECT_TRUE(form.fraAsync->isVisible());
        EXPECT_LT(form.fraItems->height(), height + 1);
        EXPECT_FALSE(form.cmdQuery->isEnabled());
        EXPECT_EQ(form.currentCat(), 6);
        const int loads = catLoads();
        // Nineteen one-second ticks bring the bar to 19 with no reload; the twentieth sets it back
        // to 0 and reads the lists once more.
        clock.advance(19000);
        EXPECT_EQ(form.ProgressBar1->value(), 19);
        EXPECT_EQ(catLoads(), loads);
        clock.advance(1000);
        EXPECT_EQ(form.ProgressBar1->value(), 0);
        EXPECT_EQ(catLoads(), loads + 1);

        prompts.answer(ui::IDOK, QStringLiteral("query has finished"));
        session().releaseAsyncReplies();
        ASSERT_TRUE(testkit::waitFor([&] { return form.runningQuery() && form.runningQuery()->m_bCloned; }));
        clock.advance(1000);
        EXPECT_FALSE(form.fraAsync->isVisible());
        EXPECT_TRUE(form.cmdQuery->isEnabled());
        // The second reading since the query began: one at the twentieth tick and one at the end,
        // so the results show at once instead of waiting for the next twentieth.
        EXPECT_EQ(catLoads(), loads + 2);
        // No timer may stay active after the run, or a finished query would go on ticking.
        EXPECT_EQ(clock.activeTimers(), 0);
        dialog.close();
    });
}

// A query whose start the server ran and whose handle was lost, the list's items not changed
// yet: nothing waits for an answer that cannot come, and the next Query looks for it first (No
// sends nothing; Yes runs it once more).
TEST_F(IcdManagerQuery, AQueryWhoseStartIsLostIsLookedForBeforeItRunsAgain)
{
    // Counts the query starts the session was given, including the one whose reply is lost.
    const auto sent = [&] { return session().callsOf(QStringLiteral("TAVICDPR QUERY")).size(); };
    const auto fill = [](QDialog &filter) {
        auto &f = static_cast<modShared::frmFilter &>(filter);
        f.cboTo->setCurrentIndex(1);
        f.setClinic(QStringLiteral("CHEST CLINIC"), QStringLiteral("44"));
    };
    frmManageICD form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        session().loseReplies(QStringLiteral("TAVICDPR QUERY"));
        prompts.answer(ui::IDOK, QStringLiteral("the items of WELL CHILD have not changed: it cannot be told whether the query was started"),
                       modShared::LostReplyTitle());
        prompts.onForm(QStringLiteral("frmFilter"), [&](QDialog &filter) {
            fill(filter);
            click(filter, "cmdOK");
        });
        click(dialog, "cmdQuery");
        // Checked before more answers are queued, so that one left over from the lost start cannot
        // be used by the second attempt.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join('|').toStdString();
        // Without a handle there is nothing to wait for, so the window has to be as it was before
        // the query: no panel, no running query, no timer, and the Query button ready.
        EXPECT_FALSE(form.fraAsync->isVisible());
        EXPECT_TRUE(form.cmdQuery->isEnabled());
        EXPECT_EQ(form.runningQuery(), nullptr);
        EXPECT_EQ(clock.activeTimers(), 0);
        EXPECT_EQ(sent(), 1);

        const QString asked = QStringLiteral("The server did not confirm the last query into WELL CHILD");
        // Both answers serve one filter dialog: the first OK gets No, which leaves the dialog open
        // and the count at one, and the second OK gets Yes and sends the query a second time.
        prompts.answer(ui::IDNO, asked, QStringLiteral("Run the Query Again?"));
        prompts.answer(ui::IDYES, asked, QStringLiteral("Run the Query Again?"));
        prompts.onForm(QStringLiteral("frmFilter"), [&](QDialog &filter) {
            fill(filter);
            click(filter, "cmdOK");
            EXPECT_TRUE(filter.isVisible()); // No: nothing sent
            EXPECT_EQ(sent(), 1);
            click(filter, "cmdOK");
        });
        click(dialog, "cmdQuery");
        EXPECT_TRUE(form.fraAsync->isVisible());
        EXPECT_EQ(sent(), 2);
        prompts.answer(ui::IDOK, QStringLiteral("query has finished"));
        // This releases the reply to the second start; the first had none to release, and the run
        // ends in the usual way.
        session().releaseAsyncReplies();
        ASSERT_TRUE(testkit::waitFor([&] { return form.runningQuery() && form.runningQuery()->m_bCloned; }));
        clock.advance(1000);
        EXPECT_FALSE(form.fraAsync->isVisible());
        EXPECT_EQ(clock.activeTimers(), 0);
        dialog.close();
    });
}

TEST_F(IcdManagerQuery, CancelAndClosingAbortTheQueryButExitLetsItRunOn)
{
    {
        frmManageICD form;
        form.m_iDefaultCat = 5;
        run(form, [&](QDialog &dialog) {
            startQuery(dialog);
            // Taken before Cancel, since the running query is the only place to ask for it and may
            // be gone afterwards.
            const RpcHandle first = form.runningQuery()->pendingHandle();
            click(dialog, "cmdCancel");
            EXPECT_EQ(session().abortedHandles(), QList<RpcHandle>{first});
            EXPECT_FALSE(form.fraAsync->isVisible());
            startQuery(dialog);
            // Closing by the title bar aborts as Cancel does, which makes two aborted handles;
            // Exit in the second half must leave that number alone.
            dialog.close(); // the title bar
        });
        EXPECT_EQ(session().abortedHandles().size(), 2);
        EXPECT_EQ(form.runningQuery(), nullptr);
    }
    frmManageICD form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        startQuery(dialog);
        click(dialog, "cmdExit");
    });
    EXPECT_EQ(session().abortedHandles().size(), 2) << "Exit only hides the window";
    // The window is hidden but the form still holds its query, so the reply and the tick below can
    // end it without the window being shown again.
    ASSERT_NE(form.runningQuery(), nullptr);
    QPointer<frmManageICD> window(&form);
    bool ended = false;
    // Connected after Exit and before the reply is released. The signal is how an owner learns
    // that the hidden window's query is over and the window may go.
    QObject::connect(&form, &frmManageICD::queryEnded, [&] { ended = true; });
    prompts.answer(ui::IDOK, QStringLiteral("query has finished"));
    session().releaseAsyncReplies();
    ASSERT_TRUE(testkit::waitFor([&] { return form.runningQuery() && form.runningQuery()->m_bCloned; }));
    clock.advance(1000);
    EXPECT_TRUE(ended);
    EXPECT_EQ(clock.activeTimers(), 0);
}

// The file dialog is a door too: a tick of the query behind it shows the query's list again,
// and the export still writes the list that was on view when it was asked for.
TEST_F(IcdManagerQuery, ExportWritesTheListOnViewWhenItWasAsked)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("asthma.zgi"));
    frmManageICD form;
    form.m_iDefaultCat = 5;
    run(form, [&](QDialog &dialog) {
        startQuery(dialog); // into list 6, now on view
        // Goes back to list 5 while the query into list 6 runs, so the list on view and the
        // query's target differ when Export is pressed.
        form.cboCategory->setCurrentIndex(0);
        prompts.onFile({file}).during([&] {
            // Twenty ticks while the file dialog is open reach the reload, which puts list 6 on
            // view behind it.
            clock.advance(20000);
            EXPECT_EQ(form.currentCat(), 6);
        });
        prompts.answer(ui::IDOK, QStringLiteral("ICD pick list was saved to the file named: ") + file,
                       QStringLiteral("ICD Pick List Exported"));
        click(dialog, "cmdExport");
        // Ends the query that was only needed for its ticks, before the window closes.
        click(dialog, "cmdCancel");
        dialog.close();
    });
    QList<QStringList> lines;
    ASSERT_TRUE(modShared::PickListExportFile::Read(file, lines, nullptr));
    EXPECT_EQ(lines.size(), 4);
    // The rows of list 5 were written, although list 6 was on view when the file name came back.
    EXPECT_EQ(lines.value(2), (QStringList{"0", "Asthma", "493.90", "ASTHMA NOS", "501", "701"}));
}

// Each question of the window stays a door: a tick of the query and a server event arrive
// behind it, and the command still acts on the rows and list it was asked about.
TEST_F(IcdManagerQuery, QuestionsLetTicksAndEventsInAndHoldTheirRows)
{
    frmManageICD form;
    form.m_iDefaultCat = 5;
    // Runs while a question is open. It brings both kinds of interruption: twenty ticks, enough
    // for the reload that moves the view to list 6, and a server event.
    const auto behind = [this] {
        clock.advance(20000); // the tick that reloads the query's list
        session().fireServerEvent(QStringLiteral("REFRESH"));
        QCoreApplication::processEvents();
    };
    run(form, [&](QDialog &dialog) {
        startQuery(dialog); // into list 6, now on view
        form.cboCategory->setCurrentIndex(0);
        form.fgDx->setRow(form.fgDx->findRow(QStringLiteral("703"), frmManageICD::ColItemIen));
        form.fgDx->setRowSelected(form.fgDx->row(), true);
        prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the selected entries?")).during(behind);
        click(dialog, "cmdDelete");
        // Piece 1 is still list 5 and piece 8 still item 703, although the view had moved to list
        // 6 before Yes was given; a row looked up after the answer would have come from the wrong
        // list.
        EXPECT_EQ(setItems(), QStringList{"5^503^^1^^^^703"}) << "the row asked about, in the list asked about";

        // Each question's ticks leave list 6 on view, so list 5 has to be chosen again before the
        // next command.
        form.cboCategory->setCurrentIndex(0);
        prompts.answer(ui::IDYES, QStringLiteral("Do you want to reset the frequency values to zero")).during(behind);
        click(dialog, "cmdFreq");
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVICDPR SETFREQ")), QStringList{"5^^^0"});

        form.cboCategory->setCurrentIndex(0);
        choose(QStringLiteral("502"), QStringLiteral("Night cough"));
        prompts.answer(ui::IDYES, QStringLiteral("ICD code already exists")).during(behind);
        click(dialog, "cmdAdd");
        // Only the last call is compared, because the deletion above is in the same log.
        EXPECT_EQ(setItems().last(), "5^502^Night cough^^^^1");
        click(dialog, "cmdCancel");
        dialog.close();
    });
}

// The control opens the window again while the query Exit left running goes on. The query's
// end never takes down the window on show, whatever of it is open; once hidden with nothing
// running it goes, and only once.
TEST_F(IcdManagerQuery, TheControlKeepsTheWindowWhileShownAndLetsItGoOnceItsQueryEnded)
{
    // Where the query's end catches the window: behind a dialog it has opened, shown on its own,
    // or hidden after Exit.
    enum Where { UnderAddsLookup, UnderRename, OnTheWindow, WhileHidden };
    const struct
    {
        const char *name;
        Where where;
    } rows[] = {{"under Add's lookup", UnderAddsLookup}, {"under Rename", UnderRename},
                {"on the window", OnTheWindow}, {"while hidden", WhileHidden}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Every case has a control of its own, ended and released at the bottom of the loop, so no
        // window is carried over from the case before.
        makeControl();
        QPointer<frmManageICD> window = leaveAQueryRunning();
        ASSERT_TRUE(window) << "kept while its query runs";
        EXPECT_FALSE(window->isVisible());

        // The local name hides the fixture's method, hence the full name in the call. With no
        // parameters it can be given to during().
        const auto endQuery = [&] { IcdManagerQuery::endQuery(window); };
        prompts.answer(ui::IDOK, QStringLiteral("query has finished"));
        if (row.where == WhileHidden) {
            // Nothing shows the window any more, so the end of its query is also the end of the
            // window: the control drops it and it is deleted.
            endQuery();
            EXPECT_EQ(control->manager(), nullptr);
            EXPECT_TRUE(testkit::waitFor([&] { return window.isNull(); })) << "the hidden window goes with its query";
        } else {
            bool standing = false;
            prompts.onForm(QStringLiteral("frmManageICD"), [&](QDialog &dialog) {
                EXPECT_EQ(&dialog, window.data()) << "the same window, shown again";
                if (row.where == UnderAddsLookup) {
                    // The lookup is still open, and Add still has to return into the window, when
                    // the query ends; deleting the window then would pull it from under its own
                    // running command.
                    prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &lookup) { lookup.reject(); }).during(endQuery);
                    click(dialog, "cmdAdd");
                } else if (row.where == UnderRename) {
                    static_cast<frmManageICD &>(dialog).fgDx->setRow(1);
                    prompts.onForm(QStringLiteral("frmRename"), [](QDialog &rename) { rename.reject(); }).during(endQuery);
                    click(dialog, "cmdRename");
                } else {
                    endQuery();
                }
                // The guarded pointer is tested first, because dialog would refer to a deleted
                // window if the query's end had taken it down. The result is kept for the check
                // after Exit.
                standing = window && dialog.isVisible();
                click(dialog, "cmdExit");
            });
            control->cmd->click();
            EXPECT_TRUE(standing) << "a shown window stays";
            // With no query left to wait for, this second Exit releases the window, where the
            // first had only hidden it.
            EXPECT_EQ(control->manager(), nullptr);
            EXPECT_TRUE(testkit::waitFor([&] { return window.isNull(); })) << "released after its Exit";
        }
        control->Terminate();
        control.reset();
    }
}

// The window opened again while its first query runs: that query's end leaves it the
// control's, and a second query started there and left running by Exit keeps it until that
// one has ended as well.
TEST_F(IcdManagerQuery, AWindowOpenedAgainOutlivesItsFirstQueryAndKeepsTheNextOne)
{
    makeControl();
    QPointer<frmManageICD> window = leaveAQueryRunning();
    ASSERT_TRUE(window);
    prompts.answer(ui::IDOK, QStringLiteral("query has finished"));
    prompts.onForm(QStringLiteral("frmManageICD"), [&](QDialog &dialog) {
        // The first query ends while the window is on show, so the control must not treat it as
        // finished with; the second query is started only after that.
        endQuery(window);
        EXPECT_EQ(control->manager(), window.data()) << "the window on show stays the control's";
        startQuery(dialog);
        click(dialog, "cmdExit");
    });
    control->cmd->click();
    // Carries out any deletion already waiting, so that a window still there afterwards was truly
    // kept and not just deleted later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window) << "kept while its second query runs";
    EXPECT_EQ(control->manager(), window.data());
    ASSERT_TRUE(window->runningQuery());

    // A second answer is queued because each query reports its own end. This time the window is
    // hidden and has nothing left to run, so it goes.
    prompts.answer(ui::IDOK, QStringLiteral("query has finished"));
    endQuery(window);
    EXPECT_EQ(control->manager(), nullptr);
    EXPECT_TRUE(testkit::waitFor([&] { return window.isNull(); }));
}

// The rename box takes what the server keeps as a name, at most 240 characters of " " to "~"
// but "^", and says under the box what it left out, typed or pasted.
TEST_F(IcdManager, TheRenameBoxSaysWhatItLeftOutAndKeepsToTheNamesLimit)
{
    lists.longNames.insert(QStringLiteral("501"), QStringLiteral("ASTHMA"));
    // The dialog is shown on its own here, without the manager or a modal loop, because only its
    // name box is under test. It needs the code's entry number to read the long name scripted
    // above.
    KepTavIcdPickList::frmRename rename;
    rename.m_sIcdIen = QStringLiteral("501");
    rename.show();
    rename.activateWindow();
    QApplication::setActiveWindow(&rename);
    rename.txtName->setFocus();
    // The typing and pasting rely on the box having the focus, which may arrive only after some
    // events have run.
    ASSERT_TRUE(testkit::waitFor([&] { return rename.txtName->hasFocus(); }));
    const QString long240(240, QLatin1Char('a'));
    // Goes through the real clipboard, since a paste is cleaned differently from typing: a typed
    // "^" simply disappears and gives "Nighttime", while a pasted one leaves a space and gives
    // "Night time".
    const auto paste = [&](const QString &Text) {
        QApplication::clipboard()->setText(Text);
        rename.txtName->paste();
    };
    const auto type = [&](const QString &Text) { QTest::keyClicks(rename.txtName, Text); };
    const struct
    {
        const char *name;
        QString before;
        std::function<void(const QString &)> enter;
        QString entered;
        QString kept;
        QString told; // "" for no word
    } rows[] = {
        {"a caret typed", QString(), type, QStringLiteral("Night^time"), QStringLiteral("Nighttime"),
         QStringLiteral("The character \"^\" cannot be used here and was removed.")},
        {"a caret pasted", QString(), paste, QStringLiteral("Night^time"), QStringLiteral("Night time"),
         QStringLiteral("The character \"^\" cannot be used here and was removed.")},
        {"a long paste", QStringLiteral("x"), paste, QString(250, QLatin1Char('b')),
         QStringLiteral("x") + QString(239, QLatin1Char('b')), QStringLiteral("240 of 240 characters: no more fit, 11 left out")},
        {"typed at the limit", long240, type, QStringLiteral("c"), long240,
         QStringLiteral("240 of 240 characters: no more fit, 1 left out")},
        {"clean, under the limit", QString(), type, QStringLiteral("Night time"), QStringLiteral("Night time"), QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Text set by the program does not pass the filter for typed or pasted input, so each case
        // starts from just this text, 240 characters included.
        rename.txtName->setText(row.before);
        rename.txtName->end(false);
        // A known tip is put up first, so a case that should say nothing is recognised by its
        // still being there; a tip left from the row before could otherwise be mistaken for this
        // one's.
        QToolTip::showText(QPoint(0, 0), QStringLiteral("before"), &rename);
        row.enter(row.entered);
        EXPECT_EQ(rename.txtName->text(), row.kept);
        EXPECT_EQ(QToolTip::text(), row.told.isEmpty() ? QStringLiteral("before") : row.told);
    }
    // Tips belong to the application and not to this dialog, so the last one is taken down before
    // the dialog goes.
    QToolTip::hideText();
}
