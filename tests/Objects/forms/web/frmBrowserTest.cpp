/*
 * Drives the frmBrowser dialog against a scripted server session and a fake web view, and checks
 * which addresses it opens, what its lists show and which calls it sends. A test first registers
 * server replies and prompt answers, then fills the form's public fields, and last opens it
 * modally with a script that clicks and asserts while the dialog is up. That order matters because
 * the form loads sites and links as it opens, and the modal call does not return until the dialog
 * closes. A reply is replaced just before a click whose reload should see new data. The last test
 * swaps the fake view for a real page served over loopback.
 */
#include "../FormsFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/web/frmBrowser.h"
#include "Objects/shared/forms/web/frmSaveLink.h"
#include "platform/web/WebSettings.h"
#include "testkit/Mnemonics.h"
#include "testkit/WaitFor.h"
#include "testkit/web/FakeWebView.h"
#include "testkit/web/LoopbackHttpServer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace zv;
using modShared::frmBrowser;
using testkit::FakeReply;

namespace {

// Keeps row order and repeats, so comparing the result with a list checks the order and duplicates
// as well as the content.
QStringList texts(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

// Reads the drop-down entries, not the edit text: an address typed into the box does not appear
// here unless the form has added it as an entry.
QStringList texts(const QComboBox &box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

// Follows web::searchHost() in the address expected when neither a site nor a caller's template is
// given; the encoded term comes directly after the equals sign.
const QString defaultSearch = QStringLiteral("/application/vocab.asp?search=");

} // namespace

// Adds two reference sites, a user number and the fake views to the common form fixture, so that a
// test sets up just the links and fields it is about.
class WebBrowser : public FormsFixture
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the reply and the user number below are stored in
        // what it prepares.
        FormsFixture::SetUp();
        // A site row is name^number^template. The first template marks the place of the term with
        // [SEARCH TEXT] and has more text after it; the second has no mark, so the term goes at
        // its end.
        reply("TAVWEB GETSITES", QString(),
              {QStringLiteral("MedRef^1^https://med.test/s?q=[SEARCH TEXT]&x=1"),
               QStringLiteral("DrugRef^2^https://drug.test/find?term=")});
        // This number comes back as the fifth piece of the TAVWEB SET argument when a link is
        // saved.
        host.user()->setHandle(9);
    }

    // Runs the browser with a script; the script may close it, else it is closed after.
    void run(frmBrowser &form, const std::function<void(QDialog &)> &script)
    {
        // The script is registered before the modal call, which blocks until the dialog closes.
        // Capturing it by reference holds because the form has been run by the time this method
        // returns. A dialog still visible after the script is rejected, or the modal call would
        // never end.
        prompts.onForm(QStringLiteral("frmBrowser"), [&](QDialog &dialog) {
            script(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
        ui::runModal(form);
    }

    // Needs a view to exist already, so the tests call it from inside the script, while the form
    // is open.
    testkit::FakeWebView &view() { return *views.last(); }

    testkit::FakeWebViews views;
};

// The form's link type is left at its default, and the expected request 2^77 shows that this
// default is 2. Links win over the search term, which is merely filled into its box.
TEST_F(WebBrowser, AnItemWithLinksOpensItsFirstLinkEvenWithASearchTerm)
{
    // A link row is address^name^link number^item number. The last two pieces are what a later
    // delete sends back to identify the link.
    reply("TAVWEB GET", QStringLiteral("2^77"),
          {QStringLiteral("https://a.test/one^One^5^77"), QStringLiteral("https://a.test/two^Two^6^77")});
    frmBrowser form;
    form.ItemIEN = QStringLiteral("77");
    form.ItemName = QStringLiteral("Diabetes Mellitus");
    form.SearchText = QStringLiteral("Diabetes");
    run(form, [&](QDialog &dialog) {
        EXPECT_EQ(texts(*form.lstLinks), (QStringList{QStringLiteral("https://a.test/one"), QStringLiteral("https://a.test/two")}));
        // The row of links is 450 twips high when it has links and 255 when it has none. At 15
        // twips to a pixel (96 dpi) that is 30 and 17 pixels.
        EXPECT_EQ(form.linksHeightTwips(), 450);
        EXPECT_EQ(form.lblLinks->text(), QStringLiteral("Links for: Diabetes Mellitus"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("DYB Web References"));
        EXPECT_EQ(form.txtSearch->text(), QStringLiteral("Diabetes"));
        EXPECT_EQ(texts(*form.cboSite), (QStringList{QStringLiteral("MedRef"), QStringLiteral("DrugRef")}));
        // Comparing the whole list proves that no search was opened before or after the first
        // link.
        EXPECT_EQ(view().navigations(), QStringList{QStringLiteral("https://a.test/one")});
        // Every access key reaches one control (Add Link and Address both took Alt+A).
        EXPECT_EQ(testkit::duplicateMnemonics(form), QStringList());
        // Choosing the other link opens it.
        form.lstLinks->setCurrentRow(1);
        EXPECT_EQ(view().navigations().last(), QStringLiteral("https://a.test/two"));
    });
}

// With no item number there is nothing to ask the server about links, so the form makes no TAVWEB
// GET call and goes straight to the search.
TEST_F(WebBrowser, WithoutAnItemTheSearchTermIsSearchedAtOnce)
{
    frmBrowser form;
    form.SearchText = QStringLiteral("Anemia of chronic disease NOS");
    run(form, [&](QDialog &) {
        EXPECT_TRUE(session().callsOf(QStringLiteral("TAVWEB GET")).isEmpty());
        EXPECT_EQ(form.linksHeightTwips(), 255);
        // The term is put in capitals, "of" and "NOS" are dropped and the blanks are encoded:
        // "Anemia of chronic disease NOS" becomes ANEMIA%20CHRONIC%20DISEASE.
        EXPECT_EQ(view().navigations(),
                  QStringList{web::searchHost() + defaultSearch + QStringLiteral("ANEMIA%20CHRONIC%20DISEASE")});
    });
}

// SearchSite selects the entry shown in the site box, while SearchURL supplies the template of the
// opening search. The two disagree here on purpose, to show which one is used.
TEST_F(WebBrowser, TheCallersSiteIsShownButItsTemplateSearchesFirst)
{
    frmBrowser form;
    form.SearchSite = QStringLiteral("DrugRef");
    form.SearchURL = QStringLiteral("https://caller.test/?q=");
    form.SearchText = QStringLiteral("heart failure");
    run(form, [&](QDialog &) {
        EXPECT_EQ(form.cboSite->currentText(), QStringLiteral("DrugRef"));
        // A single navigation also proves that selecting DrugRef while loading did not start a
        // search of its own. The caller's template has no mark, so the term is appended.
        ASSERT_EQ(view().navigations(), QStringList{QStringLiteral("https://caller.test/?q=HEART%20FAILURE")});
        // The user's choice of a site searches it; the loading did not.
        form.cboSite->setCurrentIndex(0);
        // Qt emits activated for a user's choice but not for setCurrentIndex, so the test sends
        // the signal itself after moving the index.
        Q_EMIT form.cboSite->activated(0);
        EXPECT_EQ(view().navigations().last(), QStringLiteral("https://med.test/s?q=HEART%20FAILURE&x=1"));
        // Each search builds its address from the template afresh.
        form.txtSearch->setText(QStringLiteral("edema"));
        click(form, "cmdSearch");
        // If the finished address had replaced the template, the mark would be gone and
        // HEART%20FAILURE would still stand where EDEMA belongs.
        EXPECT_EQ(view().navigations().last(), QStringLiteral("https://med.test/s?q=EDEMA&x=1"));
    });
}

// The fake view reports finished pages by hand, so the address history can be followed without
// loading anything.
TEST_F(WebBrowser, VisitedAddressesAreKeptMostRecentFirstWithoutRepeats)
{
    frmBrowser form;
    run(form, [&](QDialog &dialog) {
        ASSERT_EQ(view().navigations(), QStringList{QString()}); // nothing to open: the empty address box
        // The list grows as a, then b a, then a b: a repeated address moves to the front and is
        // not added a second time.
        for (const char *address : {"http://a.test/", "http://b.test/", "http://a.test/"})
            view().complete(QString(), QString::fromUtf8(address));
        EXPECT_EQ(texts(*form.cboAddress), (QStringList{QStringLiteral("http://a.test/"), QStringLiteral("http://b.test/")}));
        // One focus request for each finished page, the repeated address included.
        EXPECT_EQ(view().focusCount(), 3);
        // Enter in the address box opens what it holds, and the dialog stays. The key goes to
        // the combo box, which has the focus, as a keyboard sends it.
        form.cboAddress->setEditText(QStringLiteral("http://typed.test/"));
        QTest::keyClick(form.cboAddress, Qt::Key_Return);
        EXPECT_EQ(view().navigations().last(), QStringLiteral("http://typed.test/"));
        // Counting the address catches a single key press that leads to two navigations, which a
        // look at the last entry would miss.
        EXPECT_EQ(view().navigations().count(QStringLiteral("http://typed.test/")), 1);
        // In a Qt dialog a Return key that nobody consumes presses the default button, so staying
        // open shows that the address box used up the key.
        EXPECT_TRUE(dialog.isVisible());
    });
}

// Runs Remove twice on the same link, first declined and then confirmed, to show that the server
// call depends on the answer.
TEST_F(WebBrowser, RemovingALinkAsksThenDeletesItAndOpensTheNewFirst)
{
    session().reply(QStringLiteral("TAVWEB GET"), com::Variant(QStringLiteral("4^12")),
                    FakeReply::list({QStringLiteral("https://a.test/one^One^5^12"), QStringLiteral("https://a.test/two^Two^6^12")}));
    // The delete names the link by its number, its item and the link type: pieces three and four
    // of the row, 5^12, followed by LinkType 4.
    replyText("TAVWEB DEL", QStringLiteral("5^12^4"), QStringLiteral("1"));
    // The two clicks bring up identical questions, so the answers are queued in click order: No
    // first, then Yes.
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure you want to delete the link: https://a.test/one?"), QStringLiteral("Confirm Delete"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the link: https://a.test/one?"), QStringLiteral("Confirm Delete"));
    frmBrowser form;
    form.ItemIEN = QStringLiteral("12");
    form.LinkType = 4;
    run(form, [&](QDialog &) {
        // The script selects no row, because opening the form has already made the first link the
        // current one.
        click(form, "cmdRemove"); // No
        EXPECT_TRUE(session().callsOf(QStringLiteral("TAVWEB DEL")).isEmpty());
        // The list is read again within the confirmed click, so the shortened reply has to be in
        // place before it.
        session().reply(QStringLiteral("TAVWEB GET"), com::Variant(QStringLiteral("4^12")),
                        FakeReply::list({QStringLiteral("https://a.test/two^Two^6^12")}));
        click(form, "cmdRemove"); // Yes
        EXPECT_EQ(argumentsOf("TAVWEB DEL"), QStringList{QStringLiteral("5^12^4")});
        EXPECT_EQ(texts(*form.lstLinks), QStringList{QStringLiteral("https://a.test/two")});
        EXPECT_EQ(form.linksHeightTwips(), 450);
        EXPECT_EQ(view().navigations().last(), QStringLiteral("https://a.test/two"));
    });
}

// The same address saved twice (or by two users) is two links: both listed, each removed by
// its own identifiers, and no load fails on them.
TEST_F(WebBrowser, TwoLinksToOneAddressAreBothListedAndRemovedEachAlone)
{
    // The rows share an address and differ in link number, 5 against 6, so the address alone
    // cannot tell which of them is meant.
    reply("TAVWEB GET", QStringLiteral("4^12"),
          {QStringLiteral("https://a.test/one^One^5^12"), QStringLiteral("https://a.test/one^One again^6^12")});
    // A reply is prepared for link 6 alone. A form that looked the link up by its address would
    // find the first row and send 5.
    replyText("TAVWEB DEL", QStringLiteral("6^12^4"), QStringLiteral("1"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the link: https://a.test/one?"), QStringLiteral("Confirm Delete"));
    frmBrowser form;
    form.ItemIEN = QStringLiteral("12");
    form.LinkType = 4;
    run(form, [&](QDialog &) {
        EXPECT_EQ(texts(*form.lstLinks), (QStringList{QStringLiteral("https://a.test/one"), QStringLiteral("https://a.test/one")}));
        EXPECT_EQ(form.linksHeightTwips(), 450);
        form.lstLinks->setCurrentRow(1);
        reply("TAVWEB GET", QStringLiteral("4^12"), {QStringLiteral("https://a.test/one^One^5^12")});
        click(form, "cmdRemove");
        EXPECT_EQ(texts(*form.lstLinks), QStringList{QStringLiteral("https://a.test/one")});
    });
    EXPECT_EQ(argumentsOf("TAVWEB DEL"), QStringList{QStringLiteral("6^12^4")});
}

// The remove's one call failing each way: refused or never sent, the link stays listed as the
// server last gave it; run with its reply lost, the item's links, read again (which may fail
// too), say what stands and are what the list shows: a link gone is never offered for another
// Remove, and the next Remove takes the link the list then shows.
TEST_F(WebBrowser, EachWayARemoveFailsTheListShowsWhatTheServerHolds)
{
    // Refused is an answer starting with -1, and NeverSent a call that fails before the server
    // acts. In Lost the server deletes the link and the reply vanishes; in LostUnrun the reply
    // vanishes and nothing was deleted.
    enum class Del { Refused, NeverSent, Lost, LostUnrun };
    // How the first read of the links after the lost reply ends. Later reads are answered
    // normally.
    enum class Read { Answered, Refused, NeverSent };
    const QString one = QStringLiteral("https://a.test/one^One^5^12");
    const QString two = QStringLiteral("https://a.test/two^Two^6^12");
    const QStringList both{QStringLiteral("https://a.test/one"), QStringLiteral("https://a.test/two")};
    const QStringList second{QStringLiteral("https://a.test/two")};
    // The expected prompt texts may be parts of the full message; here the opening words of the
    // box are left out.
    const QString unclear = QStringLiteral("it cannot be told whether the link https://a.test/one was deleted");
    // Each row pairs a failure with the box it must bring up, the list left behind and the number
    // of reads that takes. Refused and NeverSent need no read, since the link is known to be still
    // there.
    const struct
    {
        const char *name;
        Del del;
        Read read; // of the read-back after a lost reply
        QString told;
        QString title;
        QStringList listed;
        int reads; // of the links after the form's own load
    } cases[] = {
        {"refused", Del::Refused, Read::Answered, QStringLiteral("Link is in use"), QStringLiteral("Error"), both, 0},
        {"never sent", Del::NeverSent, Read::Answered, QStringLiteral("Error in remote procedure call: TAVWEB DEL"),
         QStringLiteral("System Error"), both, 0},
        {"lost, deleted", Del::Lost, Read::Answered, QStringLiteral("The server did not answer, but the link https://a.test/one was deleted."),
         modShared::LostReplyTitle(), second, 1},
        {"lost, still on file", Del::LostUnrun, Read::Answered,
         QStringLiteral("the link https://a.test/one is still on file: it was not deleted. You can delete it again."),
         modShared::LostReplyTitle(), both, 1},
        // The list is then loaded again, as the box says.
        {"lost, read back refused", Del::Lost, Read::Refused, unclear, modShared::LostReplyTitle(), second, 2},
        {"lost, read back never sent", Del::Lost, Read::NeverSent, unclear, modShared::LostReplyTitle(), second, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The session is shared by the cases, so calls left from the previous one would spoil the
        // counts below.
        session().clearCalls();
        // The handlers copy these pointers, so they and the test body work on the same state, even
        // if a handler outlives this pass of the loop.
        auto links = std::make_shared<QStringList>(QStringList{one, two});
        auto failedReads = std::make_shared<int>(0);
        auto read = std::make_shared<Read>(Read::Answered);
        serve("TAVWEB GET", [links, failedReads, read](const testkit::FakeCall &) {
            // The counter is zero while the form loads and is raised afterwards, so the failure
            // strikes the read-back and not the opening of the form.
            if (*failedReads > 0) {
                --*failedReads;
                if (*read == Read::Refused)
                    return FakeReply::text(QStringLiteral("-1^The links are being rebuilt"));
                return FakeReply::failure(QStringLiteral("link down"));
            }
            return FakeReply::list(*links);
        });
        auto dels = std::make_shared<int>(0);
        const Del del = c.del;
        // Only the first delete can go wrong. The second works on the list as it then stands, so
        // it succeeds only for a link the server still has.
        serve("TAVWEB DEL", [links, del, dels](const testkit::FakeCall &call) {
            const QStringList ids = call.params.toString().split(QLatin1Char('^'));
            const bool first = ++*dels == 1;
            if (first && del == Del::Refused)
                return FakeReply::text(QStringLiteral("-1^Link is in use"));
            if (first && del == Del::NeverSent)
                return FakeReply::failure(QStringLiteral("connection lost"));
            // Reports success without deleting. The session then drops this answer, so the form
            // cannot learn from it.
            if (first && del == Del::LostUnrun)
                return FakeReply::text(QStringLiteral("1"));
            const qsizetype removed = links->removeIf([&](const QString &link) {
                return link.section(QLatin1Char('^'), 2, 3) == ids.mid(0, 2).join(QLatin1Char('^'));
            });
            // A stale row offered for a second Remove ends in this refusal, whose message box has
            // no answer prepared.
            return removed ? FakeReply::text(QStringLiteral("1")) : FakeReply::text(QStringLiteral("-1^The link was not found."));
        });
        prompts.answer(ui::IDYES, QStringLiteral("delete the link: https://a.test/one?"), QStringLiteral("Confirm Delete"));
        prompts.answer(ui::IDOK, c.told, c.title);
        frmBrowser form;
        form.ItemIEN = QStringLiteral("12");
        form.LinkType = 4;
        run(form, [&](QDialog &) {
            // Reads are counted from here, leaving out the form's own load. With a failed
            // read-back the difference is 2: the failed read and the reload after it.
            const int loaded = session().callsOf(QStringLiteral("TAVWEB GET")).size();
            *read = c.read;
            *failedReads = c.read == Read::Answered ? 0 : 1;
            form.lstLinks->setCurrentRow(0);
            if (c.del == Del::Lost || c.del == Del::LostUnrun)
                session().loseReplies(QStringLiteral("TAVWEB DEL"));
            click(form, "cmdRemove");
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(texts(*form.lstLinks), c.listed);
            EXPECT_EQ(session().callsOf(QStringLiteral("TAVWEB GET")).size() - loaded, c.reads);
            // One delete so far: after a lost reply the form reads the links and does not send the
            // delete again.
            EXPECT_EQ(argumentsOf("TAVWEB DEL"), QStringList{QStringLiteral("5^12^4")});
            // The next Remove takes what the list shows, and the server knows it.
            const QString next = texts(*form.lstLinks).value(0);
            prompts.answer(ui::IDYES, QStringLiteral("delete the link: ") + next + QLatin1Char('?'), QStringLiteral("Confirm Delete"));
            form.lstLinks->setCurrentRow(0);
            click(form, "cmdRemove");
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
        });
        // The second Remove takes one more link off what was shown: of two listed one remains, of
        // one listed none.
        EXPECT_EQ(links->size(), c.listed.size() - 1);
        EXPECT_EQ(argumentsOf("TAVWEB DEL").size(), 2);
    }
}

// Two reference sites the server numbers alike are both listed, each searching its own
// template: a list that can be shown is never reported as failed.
TEST_F(WebBrowser, TwoSitesOfOneNumberAreBothListedAndEachSearchesItsOwn)
{
    // Replaces the site list from SetUp. Both rows carry number 1, so a lookup by number would
    // find the same template for both.
    reply("TAVWEB GETSITES", QString(),
          {QStringLiteral("MedRef^1^https://med.test/s?q="), QStringLiteral("DrugRef^1^https://drug.test/find?term=")});
    frmBrowser form;
    form.SearchText = QStringLiteral("gout");
    run(form, [&](QDialog &) {
        EXPECT_EQ(texts(*form.cboSite), (QStringList{QStringLiteral("MedRef"), QStringLiteral("DrugRef")}));
        // The second site goes first, because a lookup that stops at the first match would already
        // give the wrong address there.
        for (int i : {1, 0}) {
            form.cboSite->setCurrentIndex(i);
            Q_EMIT form.cboSite->activated(i);
        }
        // Skips the first navigation, the search for "gout" that the form runs on opening before a
        // site is chosen.
        const QStringList searched = view().navigations().mid(1);
        EXPECT_EQ(searched, (QStringList{QStringLiteral("https://drug.test/find?term=GOUT"), QStringLiteral("https://med.test/s?q=GOUT")}));
    });
}

// A page the browser could not show is named by its address, not by the browser's stand-in title.
TEST_F(WebBrowser, AddLinkProposesTheAddressOfAPageThatWasNotShown)
{
    reply("TAVWEB GET", QStringLiteral("2^77"), {});
    frmBrowser form;
    form.ItemIEN = QStringLiteral("77");
    form.ItemName = QStringLiteral("285.9 - Anemia");
    QString proposed;
    // Adding a link opens a second dialog from within the first one's script, so its handler is
    // registered before the browser is run.
    prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
        // The cast relies on the handler being registered under the name frmSaveLink. The text is
        // copied out here because the dialog is gone when it is checked.
        proposed = static_cast<modShared::frmSaveLink &>(dialog).txtRef->text();
        dialog.reject();
    });
    run(form, [&](QDialog &) {
        view().complete(QStringLiteral("Page not shown"), QStringLiteral("http://ref.test/gone"));
        click(form, "cmdAdd");
    });
    EXPECT_EQ(proposed, QStringLiteral("http://ref.test/gone"));
}

// The two refusals are different: an empty list has nothing to delete, while a filled list with no
// current row needs a choice first.
TEST_F(WebBrowser, RemoveNeedsALinkAndASelection)
{
    prompts.answer(ui::IDOK, QStringLiteral("There are no items to delete."), QStringLiteral("No Items"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select an item to delete."), QStringLiteral("Item Not Selected"));
    reply("TAVWEB GET", QStringLiteral("2^7"), {QStringLiteral("https://a.test/one^One^5^7")});
    frmBrowser form;
    run(form, [&](QDialog &) {
        click(form, "cmdRemove");
        form.ItemIEN = QStringLiteral("7");
        // Called directly, LoadLinks fills the list but selects no row, unlike the opening of the
        // form with an item. That yields the second message.
        form.LoadLinks();
        click(form, "cmdRemove");
    });
    EXPECT_TRUE(session().callsOf(QStringLiteral("TAVWEB DEL")).isEmpty());
}

TEST_F(WebBrowser, AddLinkSavesTheShownPageAndListsItAfterwards)
{
    reply("TAVWEB GET", QStringLiteral("2^77"), {});
    // The caret separates the pieces of the argument, so one inside the address is sent as %5E.
    // Left as it is, it would split the address in two and shift the pieces after it.
    replyText("TAVWEB SET", QStringLiteral("2^77^Anemia facts^http://ref.test/anemia%5Ex^9^^"), QStringLiteral("1"));
    frmBrowser form;
    form.ItemIEN = QStringLiteral("77");
    form.ItemName = QStringLiteral("285.9 - Anemia");
    prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
        auto &save = static_cast<modShared::frmSaveLink &>(dialog);
        EXPECT_EQ(save.lblItem[0]->text(), QStringLiteral("ICD Diagnosis"));
        EXPECT_EQ(save.txtItem[0]->text(), QStringLiteral("285.9 - Anemia"));
        EXPECT_EQ(save.itemTag(0), QStringLiteral("77"));
        EXPECT_EQ(save.txtRef->text(), QStringLiteral("Anemia facts"));
        // Replaced before Save is clicked, because the browser reads the links again once this
        // dialog has closed.
        reply("TAVWEB GET", QStringLiteral("2^77"), {QStringLiteral("http://ref.test/anemia%5Ex^Anemia facts^3^77")});
        click(dialog, "cmdSave");
    });
    run(form, [&](QDialog &) {
        view().complete(QStringLiteral("Anemia facts"), QStringLiteral("http://ref.test/anemia^x"));
        click(form, "cmdAdd");
        EXPECT_EQ(texts(*form.lstLinks), QStringList{QStringLiteral("http://ref.test/anemia%5Ex")});
    });
    EXPECT_EQ(argumentsOf("TAVWEB SET").size(), 1);
}

TEST_F(WebBrowser, AStartingAddressIsOpenedOnceAndHeadsTheAddressList)
{
    frmBrowser form;
    form.StartingAddress = QStringLiteral("https://known.test/page");
    run(form, [&](QDialog &) {
        // A starting address takes the place of the opening search, and no second navigation
        // follows it.
        EXPECT_EQ(view().navigations(), QStringList{QStringLiteral("https://known.test/page")});
        EXPECT_EQ(texts(*form.cboAddress), QStringList{QStringLiteral("https://known.test/page")});
        EXPECT_EQ(form.cboAddress->currentText(), QStringLiteral("https://known.test/page"));
    });
}

TEST_F(WebBrowser, WithoutAddressSearchTheAddressRowIsHidden)
{
    frmBrowser form;
    form.AllowAddressSearch = false;
    run(form, [&](QDialog &) {
        // A Qt widget counts as visible only while its window is shown, so these checks would mean
        // nothing outside the script.
        EXPECT_FALSE(form.cboAddress->isVisible());
        EXPECT_FALSE(form.lblAddress->isVisible());
        EXPECT_FALSE(form.cmd[3]->isVisible());
        EXPECT_TRUE(form.cmd[2]->isVisible());
        EXPECT_TRUE(form.txtSearch->isVisible());
    });
}

TEST_F(WebBrowser, TheNavigationButtonsDriveTheBrowser)
{
    frmBrowser form;
    run(form, [&](QDialog &) {
        view().complete();
        // The polling of the opening load must end first, or the check after the button clicks
        // could pass without them having started it.
        ASSERT_TRUE(testkit::waitFor([&] { return !form.isPolling(); }));
        for (int i = 0; i < 3; ++i)
            form.cmd[i]->click();
        EXPECT_TRUE(form.isPolling()); // until the browser is no longer busy
        EXPECT_TRUE(testkit::waitFor([&] { return !form.isPolling(); }));
        // The search page stops the polling and whatever is loading.
        view().setBusy(true);
        // While the view is busy the polling has no reason to end by itself, so finding it stopped
        // after the next click is the work of cmd[3].
        form.cmd[2]->click();
        form.cmd[3]->click();
        EXPECT_FALSE(form.isPolling());
        // The first three come from the loop over cmd[0] to cmd[2], the second print from the
        // extra click, and stop and search from cmd[3]. The stop must precede the search page.
        EXPECT_EQ(view().actions(), (QStringList{QStringLiteral("back"), QStringLiteral("forward"), QStringLiteral("print"),
                                                 QStringLiteral("print"), QStringLiteral("stop"), QStringLiteral("search")}));
        EXPECT_EQ(view().navigations().last(), web::searchPage());
    });
}

// The plain viewer on a page of a loopback web server, opened as a saved link.
TEST_F(FormsFixture, TheBrowserShowsALoopbackPage)
{
    // Declared before the form, so it is destroyed after it and the page's server outlasts the
    // browser.
    testkit::LoopbackHttpServer http;
    http.setPage(QStringLiteral("/anemia"),
                 QByteArrayLiteral("<html><head><title>Anemia</title></head><body><h1>Anemia</h1><p>Low hemoglobin.</p></body></html>"));
    reply("TAVWEB GETSITES", QString(), {});
    // The link's address is built at run time from the address the server reports for the page.
    reply("TAVWEB GET", QStringLiteral("4^12"), {http.url(QStringLiteral("/anemia")) + QStringLiteral("^Anemia^1^12")});
    frmBrowser form;
    form.ItemIEN = QStringLiteral("12");
    form.LinkType = 4;
    form.ItemName = QStringLiteral("Anemia");
    prompts.onForm(QStringLiteral("frmBrowser"), [&](QDialog &dialog) {
        // The page loads asynchronously, so its title is awaited before the address and the
        // requests are looked at.
        ASSERT_TRUE(testkit::waitFor([&] { return form.brwWebBrowser->title() == QStringLiteral("Anemia"); }));
        EXPECT_EQ(form.brwWebBrowser->address(), http.url(QStringLiteral("/anemia")));
        EXPECT_EQ(form.cboAddress->itemText(0), http.url(QStringLiteral("/anemia")));
        // One request in total: opening the saved link loads the page a single time.
        EXPECT_EQ(http.requests(), QStringList{QStringLiteral("/anemia")});
        dialog.reject();
    });
    ui::runModal(form);
}
