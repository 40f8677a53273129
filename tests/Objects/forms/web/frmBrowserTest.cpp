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

QStringList texts(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

QStringList texts(const QComboBox &box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

const QString defaultSearch = QStringLiteral("/application/vocab.asp?search=");

} // namespace

class WebBrowser : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        reply("TAVWEB GETSITES", QString(),
              {QStringLiteral("MedRef^1^https://med.test/s?q=[SEARCH TEXT]&x=1"),
               QStringLiteral("DrugRef^2^https://drug.test/find?term=")});
        host.user()->setHandle(9);
    }

    // Runs the browser with a script; the script may close it, else it is closed after.
    void run(frmBrowser &form, const std::function<void(QDialog &)> &script)
    {
        prompts.onForm(QStringLiteral("frmBrowser"), [&](QDialog &dialog) {
            script(dialog);
            if (dialog.isVisible())
                dialog.reject();
        });
        ui::runModal(form);
    }

    testkit::FakeWebView &view() { return *views.last(); }

    testkit::FakeWebViews views;
};

TEST_F(WebBrowser, AnItemWithLinksOpensItsFirstLinkEvenWithASearchTerm)
{
    reply("TAVWEB GET", QStringLiteral("2^77"),
          {QStringLiteral("https://a.test/one^One^5^77"), QStringLiteral("https://a.test/two^Two^6^77")});
    frmBrowser form;
    form.ItemIEN = QStringLiteral("77");
    form.ItemName = QStringLiteral("Diabetes Mellitus");
    form.SearchText = QStringLiteral("Diabetes");
    run(form, [&](QDialog &dialog) {
        EXPECT_EQ(texts(*form.lstLinks), (QStringList{QStringLiteral("https://a.test/one"), QStringLiteral("https://a.test/two")}));
        EXPECT_EQ(form.linksHeightTwips(), 450);
        EXPECT_EQ(form.lblLinks->text(), QStringLiteral("Links for: Diabetes Mellitus"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("DYB Web References"));
        EXPECT_EQ(form.txtSearch->text(), QStringLiteral("Diabetes"));
        EXPECT_EQ(texts(*form.cboSite), (QStringList{QStringLiteral("MedRef"), QStringLiteral("DrugRef")}));
        EXPECT_EQ(view().navigations(), QStringList{QStringLiteral("https://a.test/one")});
        // Every access key reaches one control (Add Link and Address both took Alt+A).
        EXPECT_EQ(testkit::duplicateMnemonics(form), QStringList());
        // Choosing the other link opens it.
        form.lstLinks->setCurrentRow(1);
        EXPECT_EQ(view().navigations().last(), QStringLiteral("https://a.test/two"));
    });
}

TEST_F(WebBrowser, WithoutAnItemTheSearchTermIsSearchedAtOnce)
{
    frmBrowser form;
    form.SearchText = QStringLiteral("Anemia of chronic disease NOS");
    run(form, [&](QDialog &) {
        EXPECT_TRUE(session().callsOf(QStringLiteral("TAVWEB GET")).isEmpty());
        EXPECT_EQ(form.linksHeightTwips(), 255);
        EXPECT_EQ(view().navigations(),
                  QStringList{web::searchHost() + defaultSearch + QStringLiteral("ANEMIA%20CHRONIC%20DISEASE")});
    });
}

TEST_F(WebBrowser, TheCallersSiteIsShownButItsTemplateSearchesFirst)
{
    frmBrowser form;
    form.SearchSite = QStringLiteral("DrugRef");
    form.SearchURL = QStringLiteral("https://caller.test/?q=");
    form.SearchText = QStringLiteral("heart failure");
    run(form, [&](QDialog &) {
        EXPECT_EQ(form.cboSite->currentText(), QStringLiteral("DrugRef"));
        ASSERT_EQ(view().navigations(), QStringList{QStringLiteral("https://caller.test/?q=HEART%20FAILURE")});
        // The user's choice of a site searches it; the loading did not.
        form.cboSite->setCurrentIndex(0);
        Q_EMIT form.cboSite->activated(0);
        EXPECT_EQ(view().navigations().last(), QStringLiteral("https://med.test/s?q=HEART%20FAILURE&x=1"));
        // Each search builds its address from the template afresh.
        form.txtSearch->setText(QStringLiteral("edema"));
        click(form, "cmdSearch");
        EXPECT_EQ(view().navigations().last(), QStringLiteral("https://med.test/s?q=EDEMA&x=1"));
    });
}

TEST_F(WebBrowser, VisitedAddressesAreKeptMostRecentFirstWithoutRepeats)
{
    frmBrowser form;
    run(form, [&](QDialog &dialog) {
        ASSERT_EQ(view().navigations(), QStringList{QString()}); // nothing to open: the empty address box
        for (const char *address : {"http://a.test/", "http://b.test/", "http://a.test/"})
            view().complete(QString(), QString::fromUtf8(address));
        EXPECT_EQ(texts(*form.cboAddress), (QStringList{QStringLiteral("http://a.test/"), QStringLiteral("http://b.test/")}));
        EXPECT_EQ(view().focusCount(), 3);
        // Enter in the address box opens what it holds, and the dialog stays. The key goes to
        // the combo box, which has the focus, as a keyboard sends it.
        form.cboAddress->setEditText(QStringLiteral("http://typed.test/"));
        QTest::keyClick(form.cboAddress, Qt::Key_Return);
        EXPECT_EQ(view().navigations().last(), QStringLiteral("http://typed.test/"));
        EXPECT_EQ(view().navigations().count(QStringLiteral("http://typed.test/")), 1);
        EXPECT_TRUE(dialog.isVisible());
    });
}

TEST_F(WebBrowser, RemovingALinkAsksThenDeletesItAndOpensTheNewFirst)
{
    session().reply(QStringLiteral("TAVWEB GET"), com::Variant(QStringLiteral("4^12")),
                    FakeReply::list({QStringLiteral("https://a.test/one^One^5^12"), QStringLiteral("https://a.test/two^Two^6^12")}));
    replyText("TAVWEB DEL", QStringLiteral("5^12^4"), QStringLiteral("1"));
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure you want to delete the link: https://a.test/one?"), QStringLiteral("Confirm Delete"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the link: https://a.test/one?"), QStringLiteral("Confirm Delete"));
    frmBrowser form;
    form.ItemIEN = QStringLiteral("12");
    form.LinkType = 4;
    run(form, [&](QDialog &) {
        click(form, "cmdRemove"); // No
        EXPECT_TRUE(session().callsOf(QStringLiteral("TAVWEB DEL")).isEmpty());
        session().reply(QStringLiteral("TAVWEB GET"), com::Variant(QStringLiteral("4^12")),
                        FakeReply::list({QStringLiteral("https://a.test/two^Two^6^12")}));
        click(form, "cmdRemove"); // Yes
        EXPECT_EQ(argumentsOf("TAVWEB DEL"), QStringList{QStringLiteral("5^12^4")});
        EXPECT_EQ(texts(*form.lstLinks), QStringList{QStringLiteral("https://a.test/two")});
        EXPECT_EQ(form.linksHeightTwips(), 450);
        EXPECT_EQ(view().navigations().last(), QStringLiteral("https://a.test/two"));
    });
}

TEST_F(WebBrowser, ALinkIsOnlyGoneWhenTheDeleteSucceeded)
{
    struct Row
    {
        const char *name;
        FakeReply reply;
        const char *box;
        const char *caption;
    } rows[] = {{"error reply", FakeReply::text(QStringLiteral("-1^Link is in use")), "Link is in use", "Error"},
                {"failed call", FakeReply::failure(QStringLiteral("connection lost")),
                 "Error in remote procedure call: TAVWEB DEL", "System Error"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        reply("TAVWEB GET", QStringLiteral("2^7"), {QStringLiteral("https://a.test/one^One^5^7")});
        session().reply(QStringLiteral("TAVWEB DEL"), com::Variant(QStringLiteral("5^7^2")), row.reply);
        prompts.answer(ui::IDYES, QStringLiteral("delete the link"));
        prompts.answer(ui::IDOK, QString::fromUtf8(row.box), QString::fromUtf8(row.caption));
        frmBrowser form;
        form.ItemIEN = QStringLiteral("7");
        run(form, [&](QDialog &) {
            click(form, "cmdRemove");
            EXPECT_EQ(texts(*form.lstLinks), QStringList{QStringLiteral("https://a.test/one")});
            EXPECT_EQ(session().callsOf(QStringLiteral("TAVWEB GET")).size(), 1); // not reloaded
        });
    }
}

// The same address saved twice (or by two users) is two links: both listed, each removed by
// its own identifiers, and no load fails on them.
TEST_F(WebBrowser, TwoLinksToOneAddressAreBothListedAndRemovedEachAlone)
{
    reply("TAVWEB GET", QStringLiteral("4^12"),
          {QStringLiteral("https://a.test/one^One^5^12"), QStringLiteral("https://a.test/one^One again^6^12")});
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

// The server ran the delete and its reply was lost: the item's links, read again, say what
// stands and are what the list shows; a link gone is never offered for another Remove.
TEST_F(WebBrowser, ARemoveWhoseReplyIsLostShowsWhatTheServerHolds)
{
    const QString one = QStringLiteral("https://a.test/one^One^5^12");
    const QString two = QStringLiteral("https://a.test/two^Two^6^12");
    const struct
    {
        const char *name;
        bool deletes;    // the server deleted it before the reply was lost
        int failedReads; // the quiet reads after the delete that fail
        QString told;
        QStringList listed;
    } cases[] = {
        {"deleted", true, 0, QStringLiteral("The server did not answer, but the link https://a.test/one was deleted."),
         {QStringLiteral("https://a.test/two")}},
        {"still on file", false, 0,
         QStringLiteral("the link https://a.test/one is still on file: it was not deleted. You can delete it again."),
         {QStringLiteral("https://a.test/one"), QStringLiteral("https://a.test/two")}},
        {"read back fails", true, 1, QStringLiteral("it cannot be told whether the link https://a.test/one was deleted"),
         {QStringLiteral("https://a.test/two")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session().clearCalls();
        auto links = std::make_shared<QStringList>(QStringList{one, two});
        auto failedReads = std::make_shared<int>(-1); // the first read is the form's own load
        serve("TAVWEB GET", [links, failedReads](const testkit::FakeCall &) {
            if (*failedReads > 0) {
                --*failedReads;
                return FakeReply::failure(QStringLiteral("link down"));
            }
            return FakeReply::list(*links);
        });
        const bool deletes = c.deletes;
        serve("TAVWEB DEL", [links, deletes](const testkit::FakeCall &call) {
            EXPECT_EQ(call.params.toString(), QStringLiteral("5^12^4"));
            if (deletes)
                links->removeFirst();
            return FakeReply::text(QStringLiteral("1"));
        });
        prompts.answer(ui::IDYES, QStringLiteral("delete the link: https://a.test/one?"), QStringLiteral("Confirm Delete"));
        prompts.answer(ui::IDOK, c.told, modShared::LostReplyTitle());
        frmBrowser form;
        form.ItemIEN = QStringLiteral("12");
        form.LinkType = 4;
        run(form, [&](QDialog &) {
            *failedReads = c.failedReads;
            form.lstLinks->setCurrentRow(0);
            session().loseReplies(QStringLiteral("TAVWEB DEL"));
            click(form, "cmdRemove");
            EXPECT_EQ(texts(*form.lstLinks), c.listed);
        });
        EXPECT_EQ(argumentsOf("TAVWEB DEL").size(), 1);
    }
}

// A page the browser could not show is named by its address, not by the browser's stand-in title.
TEST_F(WebBrowser, AddLinkProposesTheAddressOfAPageThatWasNotShown)
{
    reply("TAVWEB GET", QStringLiteral("2^77"), {});
    frmBrowser form;
    form.ItemIEN = QStringLiteral("77");
    form.ItemName = QStringLiteral("285.9 - Anemia");
    QString proposed;
    prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
        proposed = static_cast<modShared::frmSaveLink &>(dialog).txtRef->text();
        dialog.reject();
    });
    run(form, [&](QDialog &) {
        view().complete(QStringLiteral("Page not shown"), QStringLiteral("http://ref.test/gone"));
        click(form, "cmdAdd");
    });
    EXPECT_EQ(proposed, QStringLiteral("http://ref.test/gone"));
}

TEST_F(WebBrowser, RemoveNeedsALinkAndASelection)
{
    prompts.answer(ui::IDOK, QStringLiteral("There are no items to delete."), QStringLiteral("No Items"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select an item to delete."), QStringLiteral("Item Not Selected"));
    reply("TAVWEB GET", QStringLiteral("2^7"), {QStringLiteral("https://a.test/one^One^5^7")});
    frmBrowser form;
    run(form, [&](QDialog &) {
        click(form, "cmdRemove");
        form.ItemIEN = QStringLiteral("7");
        form.LoadLinks();
        click(form, "cmdRemove");
    });
    EXPECT_TRUE(session().callsOf(QStringLiteral("TAVWEB DEL")).isEmpty());
}

TEST_F(WebBrowser, AddLinkSavesTheShownPageAndListsItAfterwards)
{
    reply("TAVWEB GET", QStringLiteral("2^77"), {});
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
        ASSERT_TRUE(testkit::waitFor([&] { return !form.isPolling(); }));
        for (int i = 0; i < 3; ++i)
            form.cmd[i]->click();
        EXPECT_TRUE(form.isPolling()); // until the browser is no longer busy
        EXPECT_TRUE(testkit::waitFor([&] { return !form.isPolling(); }));
        // The search page stops the polling and whatever is loading.
        view().setBusy(true);
        form.cmd[2]->click();
        form.cmd[3]->click();
        EXPECT_FALSE(form.isPolling());
        EXPECT_EQ(view().actions(), (QStringList{QStringLiteral("back"), QStringLiteral("forward"), QStringLiteral("print"),
                                                 QStringLiteral("print"), QStringLiteral("stop"), QStringLiteral("search")}));
        EXPECT_EQ(view().navigations().last(), web::searchPage());
    });
}

// The plain viewer on a page of a loopback web server, opened as a saved link.
TEST_F(FormsFixture, TheBrowserShowsALoopbackPage)
{
    testkit::LoopbackHttpServer http;
    http.setPage(QStringLiteral("/anemia"),
                 QByteArrayLiteral("<html><head><title>Anemia</title></head><body><h1>Anemia</h1><p>Low hemoglobin.</p></body></html>"));
    reply("TAVWEB GETSITES", QString(), {});
    reply("TAVWEB GET", QStringLiteral("4^12"), {http.url(QStringLiteral("/anemia")) + QStringLiteral("^Anemia^1^12")});
    frmBrowser form;
    form.ItemIEN = QStringLiteral("12");
    form.LinkType = 4;
    form.ItemName = QStringLiteral("Anemia");
    prompts.onForm(QStringLiteral("frmBrowser"), [&](QDialog &dialog) {
        ASSERT_TRUE(testkit::waitFor([&] { return form.brwWebBrowser->title() == QStringLiteral("Anemia"); }));
        EXPECT_EQ(form.brwWebBrowser->address(), http.url(QStringLiteral("/anemia")));
        EXPECT_EQ(form.cboAddress->itemText(0), http.url(QStringLiteral("/anemia")));
        EXPECT_EQ(http.requests(), QStringList{QStringLiteral("/anemia")});
        dialog.reject();
    });
    ui::runModal(form);
}
