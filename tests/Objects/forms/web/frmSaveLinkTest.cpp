/*
 * Tests the frmSaveLink dialog, which ties a web page to a diagnosis, a topic or a code range and
 * stores that link on a scripted server. A test fills the form's public fields, registers a script
 * for the dialog and calls Execute, which blocks until the dialog closes; m_bAdded then tells
 * whether a link was stored. The early tests cover the checks made before a save and the lookup of
 * an item. The later ones make the single save or delete call fail in different ways, with small
 * handlers that imitate the server's list. They compare what the user is told with what that list
 * holds, and count the calls so that a link is not stored twice.
 */
#include "../FormsFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/web/frmSaveLink.h"
#include "testkit/UserInput.h"
#include "testkit/host/LentSignOn.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zv;
using modShared::frmSaveLink;
using testkit::FakeReply;

// Gives the tests a user number and a common way to fill the form; the server's replies are left
// to each test.
class BuildLink : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        // The user number is the fifth piece of both the save argument and the read of existing
        // links, as in 4^12^^^9.
        host.user()->setHandle(9);
    }

    // Sets what a caller of the form supplies, so it has to run before Execute or LoadLinks. An
    // empty name and number stand for a form opened without an item.
    static void fill(frmSaveLink &form, int type, const QString &name, const QString &ien)
    {
        form.LinkType = type;
        form.ItemName = name;
        form.ItemIEN = ien;
        form.LocationName = QStringLiteral("Page title");
        // Carries a caret on purpose: a save must send it as %5E, since the caret separates the
        // pieces of the argument.
        form.LocationURL = QStringLiteral("http://ref.test/page?a=1^2");
    }
};

TEST_F(BuildLink, ADiagnosisLinkOpensOnItsItemAndSavesSevenPieces)
{
    // The pieces are type, item, name, address, user, upper end of a range and category. The last
    // two are empty here but are still sent, which gives the two carets at the end.
    replyText("TAVWEB SET", QStringLiteral("2^77^My link^http://ref.test/page?a=1%5E2^9^^"), QStringLiteral("1"));
    frmSaveLink form;
    fill(form, 2, QStringLiteral("285.9 - Anemia"), QStringLiteral("77"));
    prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
        // A diagnosis is a single item, so the box for the upper end stays hidden.
        EXPECT_FALSE(form.txtItem[1]->isVisible());
        EXPECT_EQ(form.lblItem[0]->text(), QStringLiteral("ICD Diagnosis"));
        EXPECT_EQ(form.txtItem[0]->text(), QStringLiteral("285.9 - Anemia"));
        // The item is already known, so the focus starts on the name, the one entry the user is
        // likely to change.
        EXPECT_EQ(QApplication::focusWidget(), form.txtRef);
        form.txtRef->setText(QStringLiteral("My link"));
        click(dialog, "cmdSave");
    });
    form.Execute();
    EXPECT_TRUE(form.m_bAdded);
    EXPECT_EQ(argumentsOf("TAVWEB SET").size(), 1);
}

// Changing the type must drop the old item together with its number: a leftover 77 would be saved
// as if it were a CPT code.
TEST_F(BuildLink, ChoosingARangeEmptiesTheItemsAndShowsBothEnds)
{
    frmSaveLink form;
    fill(form, 2, QStringLiteral("285.9 - Anemia"), QStringLiteral("77"));
    prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
        // The index in the type box equals the link type, so choosing entry 1 sets LinkType to 1,
        // a range with two ends.
        form.cboType->setCurrentIndex(1);
        EXPECT_EQ(form.LinkType, 1);
        EXPECT_TRUE(form.txtItem[1]->isVisible());
        EXPECT_EQ(form.lblItem[0]->text(), QStringLiteral("Low CPT Code"));
        EXPECT_EQ(form.lblItem[1]->text(), QStringLiteral("High CPT Code"));
        EXPECT_TRUE(form.txtItem[0]->text().isEmpty());
        EXPECT_TRUE(form.itemTag(0).isEmpty());
        click(dialog, "cmdCancel");
    });
    form.Execute();
    EXPECT_FALSE(form.m_bAdded);
}

// The ends are compared by their code text and not by their numbers. "250.00" sorts before "V70.0"
// because the digit 2 comes before the letter V, although the tags 4 and 5 are in rising order.
TEST_F(BuildLink, AHighEndBelowTheLowEndIsRefused)
{
    prompts.answer(ui::IDOK, QStringLiteral("The high ICD code cannot be less than the low ICD code."), QStringLiteral("Entry Error"));
    // The range is saved with its low end as the second piece and its high end as the sixth. Both
    // are 5 here, because the accepted save uses the same code twice.
    replyText("TAVWEB SET", QStringLiteral("3^5^Range^http://ref.test/page?a=1%5E2^9^5^"), QStringLiteral("1"));
    frmSaveLink form;
    fill(form, 3, QString(), QString());
    prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
        form.txtRef->setText(QStringLiteral("Range"));
        form.txtItem[0]->setText(QStringLiteral("V70.0 - Exam"));
        form.setItemTag(0, QStringLiteral("4"));
        form.txtItem[1]->setText(QStringLiteral("250.00 - Diabetes"));
        form.setItemTag(1, QStringLiteral("5"));
        click(dialog, "cmdSave"); // "250.00" is smaller as text
        // A refusal keeps the dialog open, so the low end can be corrected and saved in the same
        // session.
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(session().callsOf(QStringLiteral("TAVWEB SET")).isEmpty());
        form.txtItem[0]->setText(QStringLiteral("250.00 - Diabetes"));
        form.setItemTag(0, QStringLiteral("5"));
        click(dialog, "cmdSave"); // equal ends are fine
    });
    form.Execute();
    EXPECT_TRUE(form.m_bAdded);
}

TEST_F(BuildLink, ASaveNeedsANameAndAnAddress)
{
    // The same words are expected twice: once for the empty name and once for the empty address.
    prompts.answer(ui::IDOK, QStringLiteral("You must enter a reference name"), QStringLiteral("Missing Data"));
    prompts.answer(ui::IDOK, QStringLiteral("You must enter a reference name"), QStringLiteral("Missing Data"));
    frmSaveLink form;
    fill(form, 4, QStringLiteral("Diet"), QStringLiteral("12"));
    // The page title serves as the proposed name, so it has to be cleared for the name box to open
    // empty.
    form.LocationName.clear();
    prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
        // Puts the focus elsewhere first, so the check after the click proves that the refusal
        // moved it to the name box.
        form.cmdSave->setFocus();
        click(dialog, "cmdSave");
        EXPECT_EQ(dialog.focusWidget(), form.txtRef); // what is missing
        form.txtRef->setText(QStringLiteral("Name"));
        form.LocationURL.clear();
        click(dialog, "cmdSave");
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    form.Execute();
    EXPECT_TRUE(session().calls().isEmpty() || session().callsOf(QStringLiteral("TAVWEB SET")).isEmpty());
}

// A link opens on the computer of every user of its item: Save takes only an address the
// browser itself opens (http or https, with a host), no longer than a link holds, and says why
// it refuses any other; the form stays, and nothing is sent.
TEST_F(BuildLink, SaveTakesOnlyAWebAddressOfALengthALinkHolds)
{
    // This address is 17 characters long, so the row at the limit adds 2031 letters to reach 2048
    // and the row beyond it adds 2032 to reach 2049.
    const QString page = QStringLiteral("https://ref.test/");
    const int limit = 2048;
    // The rows cover both sides of each rule: letter case and a leading blank make no difference
    // to the scheme check, an http address without a host is refused, and the length is tried at
    // the limit, one past it and far past it.
    const struct
    {
        const char *name;
        QString address;
        bool saved;
        QString told; // the refusal, for an address not saved
    } rows[] = {
        {"http", QStringLiteral("http://ref.test/page?a=1"), true, {}},
        {"https, upper case", QStringLiteral("HTTPS://REF.TEST/Page"), true, {}},
        {"as long as a link holds", page + QString(limit - page.size(), u'a'), true, {}},
        {"a local file", QStringLiteral("file:///etc/passwd"), false, QStringLiteral("Only a web page (an http or https address)")},
        {"a script", QStringLiteral("javascript:alert(document.cookie)"), false, QStringLiteral("Only a web page")},
        {"a script in capitals", QStringLiteral(" JavaScript:alert(1)"), false, QStringLiteral("Only a web page")},
        {"a data page", QStringLiteral("data:text/html,<b>x</b>"), false, QStringLiteral("Only a web page")},
        {"another scheme", QStringLiteral("ftp://ref.test/file"), false, QStringLiteral("Only a web page")},
        {"no host", QStringLiteral("http:///page"), false, QStringLiteral("Only a web page")},
        {"the blank page", QStringLiteral("about:blank"), false, QStringLiteral("Only a web page")},
        {"one character too long", page + QString(limit + 1 - page.size(), u'a'), false,
         QStringLiteral("This page's address is 2049 characters long, and a link holds at most 2048.")},
        {"100 KB", page + QString(100 * 1024, u'a'), false, QStringLiteral("a link holds at most 2048")},
    };
    // The server accepts whatever it is sent, so a refusal in this test can come from the form
    // alone.
    serve("TAVWEB SET", [](const testkit::FakeCall &) { return FakeReply::text(QStringLiteral("1")); });
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        frmSaveLink form;
        fill(form, 4, QStringLiteral("Diet"), QStringLiteral("12"));
        form.LocationURL = row.address;
        // An answer is prepared for the refused rows alone; for a saved row a message box would
        // have none waiting.
        if (!row.saved)
            prompts.answer(ui::IDOK, row.told, QStringLiteral("Address Not Saved"));
        bool stayed = false;
        prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
            click(dialog, "cmdSave");
            stayed = dialog.isVisible();
            // A refused save leaves the dialog open, and Execute would not return unless it were
            // closed here.
            if (stayed)
                dialog.reject();
        });
        form.Execute();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(form.m_bAdded, row.saved);
        EXPECT_EQ(stayed, !row.saved);
        const QStringList sent = argumentsOf("TAVWEB SET");
        // Ends the test on a wrong count, because the next step takes the first element and an
        // empty list has none.
        ASSERT_EQ(sent.size(), row.saved ? 1 : 0);
        if (row.saved)
            EXPECT_EQ(sent.first().section(u'^', 3, 3).compare(row.address, Qt::CaseInsensitive), 0); // scheme and host in small letters
    }
}

// The name and the category become pieces of a caret-separated argument, so a caret or line break
// in them would damage it. The form is not opened here: the boxes filter their text from
// construction on.
TEST_F(BuildLink, TheLinkNameTakesNoCaretOrLineBreakTypedOrPasted)
{
    frmSaveLink form;
    QTest::keyClicks(form.txtRef, QStringLiteral("a^b"));
    EXPECT_EQ(form.txtRef->text(), QStringLiteral("ab"));
    // Pasted text takes another way into the box than key presses, so it is tried separately, with
    // a caret and both line break characters.
    QApplication::clipboard()->setText(QStringLiteral("x^y\r\nz"));
    form.txtRef->paste();
    EXPECT_FALSE(form.txtRef->text().contains(QLatin1Char('^')));
    EXPECT_FALSE(form.txtRef->text().contains(QLatin1Char('\n')));
    EXPECT_FALSE(form.txtRef->text().contains(QLatin1Char('\r')));
    // Goes through the line edit inside the category box, which takes free text like the name box.
    form.cboCat->lineEdit()->insert(QStringLiteral("c^a\nt"));
    EXPECT_FALSE(form.cboCat->currentText().contains(QLatin1Char('^')));
}

TEST_F(BuildLink, AnEducationTopicIsFoundThroughTheGeneralLookup)
{
    // The typed "diet" is sent in capitals. A reply row has the topic's number in its first piece
    // and its name in the third.
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.09^DIET^^^250^^.03'=1^^.01"),
          {QStringLiteral("31^^DIET-LOW SALT"), QStringLiteral("32^^DIET-LOW FAT")});
    frmSaveLink form;
    fill(form, 4, QString(), QString());
    // The lookup opens from inside the save dialog's script, so its handler has to be registered
    // before the form runs.
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &dialog) {
        auto *grid = child<grid::Grid>(dialog, "fgLookup");
        // Columns count from zero, so column 2 holds the name, the third piece of the row.
        grid->setRow(grid->findRow(u"DIET-LOW FAT", 2));
        click(dialog, "cmdSelect");
    });
    prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
        form.txtItem[0]->setText(QStringLiteral("diet"));
        form.cmdItem[0]->click();
        // The choice has to reach the box, its tag and the form's public fields together, because
        // the tag identifies the item while the box merely shows its name.
        EXPECT_EQ(form.txtItem[0]->text(), QStringLiteral("DIET-LOW FAT"));
        EXPECT_EQ(form.itemTag(0), QStringLiteral("32"));
        EXPECT_EQ(form.ItemIEN, QStringLiteral("32"));
        EXPECT_EQ(form.ItemName, QStringLiteral("DIET-LOW FAT"));
        dialog.reject();
    });
    form.Execute();
}

// Text typed into the topic box has no number behind it yet, so Save has to settle the topic
// before it can send anything.
TEST_F(BuildLink, SaveClickedWithTheMouseLooksUpTheTypedTopicFirst)
{
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.09^DIET^^^250^^.03'=1^^.01"),
          {QStringLiteral("31^^DIET-LOW SALT"), QStringLiteral("32^^DIET-LOW FAT")});
    replyText("TAVWEB SET", QStringLiteral("4^32^My link^http://ref.test/page?a=1%5E2^9^^"), QStringLiteral("1"));
    struct Row
    {
        const char *name;
        const char *button; // of the topic lookup
        // The save arguments expected. An empty list also means that the save was given up and the
        // form stays open.
        QStringList saves;
    } rows[] = {
        {"chosen", "cmdSelect", {"4^32^My link^http://ref.test/page?a=1%5E2^9^^"}},
        {"cancelled", "cmdCancel", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        host.session()->clearCalls();
        prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &dialog) {
            auto *grid = child<grid::Grid>(dialog, "fgLookup");
            grid->setRow(grid->findRow(u"DIET-LOW FAT", 2));
            click(dialog, row.button);
        });
        frmSaveLink form;
        fill(form, 4, QString(), QString());
        bool stayedOpen = false;
        prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
            form.txtRef->setText(QStringLiteral("My link"));
            // Real key and mouse events are used in place of setText and click(), so focus and
            // editing signals arrive as they do for a user who goes from the topic box straight to
            // Save.
            testkit::typeInto(form.txtItem[0], QStringLiteral("diet"));
            testkit::clickWithMouse(form.cmdSave);
            stayedOpen = dialog.isVisible();
            if (stayedOpen) {
                // With the lookup cancelled the topic is still undecided, so the focus returns to
                // its box.
                EXPECT_EQ(dialog.focusWidget(), form.txtItem[0]);
                dialog.reject();
            }
        });
        form.Execute();
        EXPECT_EQ(stayedOpen, row.saves.isEmpty());
        EXPECT_EQ(form.m_bAdded, !row.saves.isEmpty());
        // The typed text never goes to the server as the topic.
        EXPECT_EQ(argumentsOf("TAVWEB SET"), row.saves);
        // One lookup: leaving the box and pressing Save must not each start their own.
        EXPECT_EQ(argumentsOf("TAVUTL DICLKUP").size(), 1);
    }
}

// No script is registered for the dialog, because with a type it does not know Execute reports the
// error and returns without opening it.
TEST_F(BuildLink, AnUnknownLinkTypeIsReportedAndShowsNothing)
{
    prompts.answer(ui::IDOK, QStringLiteral("Error in module frmSaveLink at Execute"), QStringLiteral("System Error"));
    frmSaveLink form;
    fill(form, 8, QString(), QString());
    form.Execute();
    EXPECT_FALSE(form.m_bAdded);
}

TEST_F(BuildLink, ExistingLinksAreRemovedByTheirWebsite)
{
    // This read asks by type, item and user. Its rows look different from the browser's:
    // name^address, then a brace and the website's number.
    reply("TAVWEB GET", QStringLiteral("4^12^^^9"), {QStringLiteral("Diet page^http://d.test/{55")});
    // The delete sends the website's number alone, which is why the question warns that other
    // references to that website go too.
    replyText("TAVWEB DEL", QStringLiteral("55"), QStringLiteral("1"));
    prompts.answer(ui::IDYES, QStringLiteral("Doing so will also delete all other references for the current website."),
                   QStringLiteral("Confirm Delete"));
    frmSaveLink form;
    fill(form, 4, QStringLiteral("Diet"), QStringLiteral("12"));
    // The links can be loaded and removed without opening the dialog, so the test calls LoadLinks
    // and clicks the button directly.
    form.LoadLinks();
    ASSERT_EQ(form.lstLinks->count(), 1);
    form.lstLinks->setCurrentRow(0);
    // The delete is followed by another read of the links, so the empty list has to be in place
    // before the click.
    reply("TAVWEB GET", QStringLiteral("4^12^^^9"), {});
    form.cmdRemove->click();
    EXPECT_EQ(argumentsOf("TAVWEB DEL"), QStringList{QStringLiteral("55")});
    EXPECT_EQ(form.lstLinks->count(), 0);
}

// A link is found through its item: one saved for none would show nowhere. A change of type
// empties the item boxes; Save then says what is missing and puts the focus there.
TEST_F(BuildLink, ASaveNeedsTheItemTheLinkBelongsTo)
{
    // One row has a single item and the other a range. For the range the message names the low
    // end, the first box found empty.
    const struct
    {
        const char *name;
        int type;
        const char *label;
    } rows[] = {{"topic", 4, "Education Topic"}, {"range", 1, "Low CPT Code"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        prompts.answer(ui::IDOK,
                       QStringLiteral("A link must name what it belongs to: choose the %1 before you save it.").arg(QString::fromUtf8(row.label)),
                       QStringLiteral("Missing Data"));
        frmSaveLink form;
        // Starts from a complete diagnosis link, so the missing item is caused by the change of
        // type alone.
        fill(form, 2, QStringLiteral("285.9 - Anemia"), QStringLiteral("77"));
        prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
            form.cboType->setCurrentIndex(row.type); // empties the item boxes
            EXPECT_TRUE(form.itemTag(0).isEmpty());
            // Moves the focus to the name box, so finding it on the item box afterwards is the
            // work of the refusal.
            form.txtRef->setFocus();
            form.txtRef->setText(QStringLiteral("My link"));
            click(dialog, "cmdSave");
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.focusWidget(), form.txtItem[0]);
            dialog.reject();
        });
        form.Execute();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(form.m_bAdded);
        EXPECT_TRUE(argumentsOf("TAVWEB SET").isEmpty());
    }
}

// The save's one call failing each way: refused or never sent, the form stays with the entries
// and the next Save stores the link; run with its reply lost, the item's links (read back, which
// may fail too) say what stands, and no second Save stores the link twice.
TEST_F(BuildLink, EachWayTheSaveFailsStoresTheLinkOnceAndSaysWhatStands)
{
    // Refused and NeverSent leave nothing stored, and the form learns so at once. Lost stores the
    // link and LostUnrun does not, yet to the form these two look alike until it reads the links
    // back.
    enum class Set { Refused, NeverSent, Lost, LostUnrun };
    enum class Read { Answered, Refused, NeverSent };
    // The state of the pretend server. The save and read handlers share it, so a link stored by
    // one is seen by the other.
    struct Server
    {
        QStringList links; // as the five-piece read lists them: "name^address{id"
        Set set = Set::Refused;
        Read read = Read::Answered;
        // Lets the save handler fail the first call and accept the second.
        int setCalls = 0;
    };
    // Used where the read-back fails as well. The form then closes without claiming a stored link,
    // since a second Save might store it twice.
    const QString unclear = QStringLiteral("it cannot be told whether the link My link was stored");
    // The rows fall into three groups: known not stored, where the form stays and a second Save
    // succeeds; known stored, where it closes with m_bAdded set; and unknown, where it closes with
    // m_bAdded unset.
    const struct
    {
        const char *name;
        Set set;
        Read read;
        QString told;
        QString title;
        bool stays; // for a second Save, which is answered
        bool added;
    } cases[] = {
        {"refused", Set::Refused, Read::Answered, QStringLiteral("Duplicate link"), QStringLiteral("Error"), true, true},
        {"never sent", Set::NeverSent, Read::Answered, QStringLiteral("Error in remote procedure call: TAVWEB SET"),
         QStringLiteral("System Error"), true, true},
        {"lost, stored", Set::Lost, Read::Answered, QStringLiteral("The server did not answer, but the link My link is on file."),
         modShared::LostReplyTitle(), false, true},
        {"lost, not stored", Set::LostUnrun, Read::Answered,
         QStringLiteral("the link My link is not on file: nothing was stored. You can save it again."), modShared::LostReplyTitle(),
         true, true},
        {"lost, read back refused", Set::Lost, Read::Refused, unclear, modShared::LostReplyTitle(), false, false},
        {"lost, read back never sent", Set::Lost, Read::NeverSent, unclear, modShared::LostReplyTitle(), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session().clearCalls();
        auto server = std::make_shared<Server>();
        server->set = c.set;
        server->read = c.read;
        serve("TAVWEB SET", [server](const testkit::FakeCall &call) {
            const bool first = ++server->setCalls == 1;
            if (first && server->set == Set::Refused)
                return FakeReply::text(QStringLiteral("-1^Duplicate link"));
            if (first && server->set == Set::NeverSent)
                return FakeReply::failure(QStringLiteral("connection lost"));
            // Stores on a second call or when just the reply gets lost. The first call of
            // LostUnrun passes by and answers 1 with nothing stored.
            if (!first || server->set == Set::Lost) {
                const QStringList p = call.params.toString().split(QLatin1Char('^'));
                server->links << p.value(2) + QLatin1Char('^') + p.value(3) + QStringLiteral("{") + QString::number(server->links.size() + 50);
            }
            return FakeReply::text(QStringLiteral("1"));
        });
        // The user has no category yet: a link in none is told from the item's links alone.
        reply("TAVWEB GETCATS", QStringLiteral("9"), {});
        serve("TAVWEB GET", [server](const testkit::FakeCall &call) {
            // Checks the argument of the read-back too: it must ask for the same item and user as
            // the save.
            EXPECT_EQ(call.params.toString(), QStringLiteral("4^12^^^9"));
            switch (server->read) {
            case Read::Refused: return FakeReply::text(QStringLiteral("-1^The links are being rebuilt"));
            case Read::NeverSent: return FakeReply::failure(QStringLiteral("link down"));
            case Read::Answered: break;
            }
            return FakeReply::list(server->links);
        });
        prompts.answer(ui::IDOK, c.told, c.title);
        frmSaveLink form;
        fill(form, 4, QStringLiteral("Diet"), QStringLiteral("12"));
        prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
            form.txtRef->setText(QStringLiteral("My link"));
            // Set before the click, because the form makes the call and reads the links back
            // within it.
            if (c.set == Set::Lost || c.set == Set::LostUnrun)
                session().loseReplies(QStringLiteral("TAVWEB SET"));
            click(dialog, "cmdSave");
            // Whether the form stays is the user's cue: it remains open only when another Save
            // cannot create a duplicate.
            EXPECT_EQ(dialog.isVisible(), c.stays);
            if (dialog.isVisible()) {
                // Nothing was stored: the entries wait for the next Save.
                EXPECT_FALSE(form.m_bAdded);
                EXPECT_EQ(form.txtRef->text(), QStringLiteral("My link"));
                EXPECT_EQ(form.itemTag(0), QStringLiteral("12"));
                click(dialog, "cmdSave");
            }
            EXPECT_FALSE(dialog.isVisible());
        });
        form.Execute();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(form.m_bAdded, c.added);
        // One link in each case, whichever way the first save failed. In the two unclear cases it
        // is the one stored before the reply was lost.
        EXPECT_EQ(server->links.size(), 1);
        // A second call is made only where the form stayed open for it; the form never repeats the
        // save by itself.
        EXPECT_EQ(argumentsOf("TAVWEB SET").size(), c.stays ? 2 : 1);
    }
}

// A save whose reply went with the connection cannot be read back at once: its box offers the
// sign-on, and once signed on from it the item's links are read and say what stands, so the
// words are what the server holds and the link goes at most once.
TEST_F(BuildLink, ASaveLostWithTheConnectionIsReadBackOnceSignedOnFromTheBox)
{
    // From here on a lost reply takes the connection with it, so the read-back cannot follow until
    // someone signs on again.
    session().setConnectionGoesWithLostReply(true);
    // The first box has the same words in the three rows. The told text belongs to the second box,
    // which appears only after signing on.
    const struct
    {
        const char *name;
        bool signOn;
        bool ran; // the server stored it before the reply was lost
        QString told;
        bool stays;
        bool added;
    } cases[] = {
        {"stored, signed on", true, true, QStringLiteral("The server did not answer, but the link My link is on file."), false, true},
        {"not stored, signed on", true, false, QStringLiteral("the link My link is not on file: nothing was stored."), true, false},
        {"left signed off", false, true, QStringLiteral("it cannot be told now whether the link My link was stored"), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the sign-ons counted at the end belong to this one.
        const testkit::LentSignOn lent(session());
        // The case before may have left the session disconnected, so the connected state is
        // restored before the form is used.
        session().setConnectionState(1);
        session().clearCalls();
        auto links = std::make_shared<QStringList>();
        serve("TAVWEB SET", [links, ran = c.ran](const testkit::FakeCall &call) {
            // Storing comes before the lost reply, which is the situation the form cannot tell
            // from a save that never ran.
            if (ran) {
                const QStringList p = call.params.toString().split(QLatin1Char('^'));
                *links << p.value(2) + QLatin1Char('^') + p.value(3) + QStringLiteral("{50");
            }
            return FakeReply::lost();
        });
        reply("TAVWEB GETCATS", QStringLiteral("9"), {});
        serve("TAVWEB GET", [links](const testkit::FakeCall &) { return FakeReply::list(*links); });
        // Retry stands for signing on from the box and OK for leaving it. OK ends the matter with
        // the outcome unknown.
        prompts.answer(c.signOn ? ui::IDRETRY : ui::IDOK, QStringLiteral("it cannot be told now whether the link My link was stored"),
                       modShared::LostReplyTitle());
        if (c.signOn)
            prompts.answer(ui::IDOK, c.told, modShared::LostReplyTitle());
        frmSaveLink form;
        fill(form, 4, QStringLiteral("Diet"), QStringLiteral("12"));
        prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
            form.txtRef->setText(QStringLiteral("My link"));
            click(dialog, "cmdSave");
            EXPECT_EQ(dialog.isVisible(), c.stays);
            if (dialog.isVisible()) {
                // Known not to be stored: the entries wait for the next Save.
                EXPECT_EQ(form.txtRef->text(), QStringLiteral("My link"));
                // The form stays because the link is known to be missing. The script cancels and
                // does not save again, so m_bAdded stays false in this row.
                click(dialog, "cmdCancel");
            }
        });
        form.Execute();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(form.m_bAdded, c.added);
        EXPECT_EQ(lent.signs(), c.signOn ? 1 : 0);
        // Signing on leads to a read and not to another save, so the call count stays at one in
        // the three cases.
        EXPECT_EQ(argumentsOf("TAVWEB SET").size(), 1);
        EXPECT_EQ(session().callsOf(QStringLiteral("TAVWEB GET")).size(), c.signOn ? 1 : 0) << "nothing read while signed off";
    }
    // Leaves the session connected for whatever runs during tear-down.
    session().setConnectionState(1);
}

// The existing links' Remove failing each way: refused or never sent, the list stays; run with
// its reply lost, the links read again say what stands and are what the list shows.
TEST_F(BuildLink, EachWayTheRemoveOfAnExistingLinkFailsTheListShowsWhatTheServerHolds)
{
    // The same four outcomes as for a save. Lost deletes the link before the reply vanishes, while
    // LostUnrun leaves it in place.
    enum class Del { Refused, NeverSent, Lost, LostUnrun };
    // This form lists links by their names, whereas the browser lists them by their addresses.
    const QStringList both{QStringLiteral("Diet page"), QStringLiteral("Salt page")};
    const QStringList second{QStringLiteral("Salt page")};
    const struct
    {
        const char *name;
        Del del;
        bool readFails; // the read-back after a lost reply
        QString told;
        QString title;
        QStringList listed;
    } cases[] = {
        {"refused", Del::Refused, false, QStringLiteral("Link is in use"), QStringLiteral("Error"), both},
        {"never sent", Del::NeverSent, false, QStringLiteral("Error in remote procedure call: TAVWEB DEL"),
         QStringLiteral("System Error"), both},
        {"lost, deleted", Del::Lost, false, QStringLiteral("The server did not answer, but the link Diet page was deleted."),
         modShared::LostReplyTitle(), second},
        {"lost, still on file", Del::LostUnrun, false,
         QStringLiteral("the link Diet page is still on file: it was not deleted. You can delete it again."),
         modShared::LostReplyTitle(), both},
        {"lost, read back fails", Del::Lost, true, QStringLiteral("it cannot be told whether the link Diet page was deleted"),
         modShared::LostReplyTitle(), second},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session().clearCalls();
        auto links = std::make_shared<QStringList>(
            QStringList{QStringLiteral("Diet page^http://d.test/{55"), QStringLiteral("Salt page^http://s.test/{56")});
        auto failedReads = std::make_shared<int>(0);
        serve("TAVWEB GET", [links, failedReads](const testkit::FakeCall &) {
            // Raised to one after the first load, so just the read-back fails and the reload after
            // it is answered. This is how the last case can still show the server's shortened
            // list.
            if (*failedReads > 0) {
                --*failedReads;
                return FakeReply::failure(QStringLiteral("link down"));
            }
            return FakeReply::list(*links);
        });
        const Del del = c.del;
        serve("TAVWEB DEL", [links, del](const testkit::FakeCall &call) {
            EXPECT_EQ(call.params.toString(), QStringLiteral("55"));
            if (del == Del::Refused)
                return FakeReply::text(QStringLiteral("-1^Link is in use"));
            if (del == Del::NeverSent)
                return FakeReply::failure(QStringLiteral("connection lost"));
            if (del == Del::Lost)
                links->removeFirst();
            return FakeReply::text(QStringLiteral("1"));
        });
        prompts.answer(ui::IDYES, QStringLiteral("delete the link: Diet page?"), QStringLiteral("Confirm Delete"));
        prompts.answer(ui::IDOK, c.told, c.title);
        frmSaveLink form;
        fill(form, 4, QStringLiteral("Diet"), QStringLiteral("12"));
        form.LoadLinks();
        ASSERT_EQ(form.lstLinks->count(), 2);
        // The loaded list has no current row by itself, and Remove asks for one.
        form.lstLinks->setCurrentRow(0);
        *failedReads = c.readFails ? 1 : 0;
        if (c.del == Del::Lost || c.del == Del::LostUnrun)
            session().loseReplies(QStringLiteral("TAVWEB DEL"));
        form.cmdRemove->click();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
        QStringList listed;
        for (int i = 0; i < form.lstLinks->count(); ++i)
            listed << form.lstLinks->item(i)->text();
        EXPECT_EQ(listed, c.listed);
        // The delete is sent once; after a lost reply the form finds out by reading, not by
        // repeating it.
        EXPECT_EQ(argumentsOf("TAVWEB DEL").size(), 1);
    }
}

// A link stored with a lost reply and never run, beside one already on the item that differs
// from it in one field: the read-back compares each field sent (the name, the address, the
// category through the user's category list), so that link is not taken for the new one, and
// the upper end of a range, which no list shows, cannot be told.
TEST_F(BuildLink, ALinkNeverStoredIsNotTakenForOneThatDiffersInOneField)
{
    // The caret in the page's address as it is sent and stored. The rows on file must use this
    // spelling for a comparison by address to match.
    const QString address = QStringLiteral("http://ref.test/page?a=1%5E2");
    // In the first three rows the name, the address or the category proves that the link on file
    // is another one, so the form stays for a new Save. In the last two the item's list matches
    // but one field cannot be checked, so the form closes and claims nothing.
    const struct
    {
        const char *name;
        int type;
        const char *onFile;   // the item's link already there, as the five-piece read lists it
        const char *category; // chosen for the new link
        QStringList filed;    // the names the user's category list holds for it
        const char *told;
        bool stays;
    } rows[] = {
        {"the name", 4, "Old link^http://ref.test/page?a=1%5E2{50", "", {}, "the link My link is not on file", true},
        {"the address", 4, "My link^http://other.test/{50", "", {}, "the link My link is not on file", true},
        {"the category", 4, "My link^http://ref.test/page?a=1%5E2{50", "DIET", {QStringLiteral("Old link")},
         "the link My link is not on file", true},
        {"a category the old link has", 4, "My link^http://ref.test/page?a=1%5E2{50", "", {QStringLiteral("My link")},
         "the server's list does not show the category", false},
        {"the upper end of a range", 3, "My link^http://ref.test/page?a=1%5E2{50", "", {},
         "the server's list does not show the upper end of the range", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        // The session and the prompts carry over from row to row, so both are emptied.
        prompts.clearShown();
        const bool range = row.type == 3;
        const QString category = QString::fromLatin1(row.category);
        const QString argument = QStringList{QString::number(row.type), QStringLiteral("12"), QStringLiteral("My link"), address,
                                             QStringLiteral("9"), range ? QStringLiteral("15") : QString(), category}
                                     .join(QLatin1Char('^'));
        replyText("TAVWEB SET", argument, QStringLiteral("51"));
        // The save is lost without being run, so whatever the read-back finds was there before.
        session().neverRun(QStringLiteral("TAVWEB SET"));
        reply("TAVWEB GET", QString::number(row.type) + QStringLiteral("^12^^^9"), {QString::fromLatin1(row.onFile)});
        reply("TAVWEB GETCATS", QStringLiteral("9"), {QStringLiteral("DIET")});
        // Lists the names filed under one category of the user. A row of the item's list shows no
        // category, so this is the way to learn that DIET holds "Old link" and not "My link".
        reply("TAVWEB GETREF", QStringLiteral("9^DIET"), row.filed);
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), modShared::LostReplyTitle());
        frmSaveLink form;
        fill(form, row.type, QStringLiteral("Diet"), QStringLiteral("12"));
        bool stayed = false;
        prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
            form.txtRef->setText(QStringLiteral("My link"));
            // The codes A and B are in rising order, so the range passes the check that its high
            // end is not below its low end.
            form.txtItem[0]->setText(QStringLiteral("A - Diet"));
            form.setItemTag(0, QStringLiteral("12"));
            if (range) {
                form.txtItem[1]->setText(QStringLiteral("B - Exercise"));
                form.setItemTag(1, QStringLiteral("15"));
            }
            form.cboCat->setEditText(category);
            click(dialog, "cmdSave");
            stayed = dialog.isVisible();
            if (stayed)
                click(dialog, "cmdCancel");
        });
        form.Execute();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(stayed, row.stays);
        // False in both outcomes: either the user cancels a form that stayed open, or it closed
        // without knowing whether the link was stored.
        EXPECT_FALSE(form.m_bAdded);
        EXPECT_EQ(argumentsOf("TAVWEB SET"), QStringList{argument});
    }
}
