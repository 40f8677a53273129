/*
 * Drives a web search form and the browser form it opens, with scripted server replies, scripted
 * answers to message boxes and fake web views. The replies, answers and form handlers are queued
 * first, because ui::runModal returns only when the dialog has closed and the handlers run while
 * it is open. The site list arrives as records of name, number and address parted by carets. The
 * tests follow the chosen site, the typed term and the item fields from the search form into the
 * browser.
 */
#include "../FormsFixture.h"

#include "Objects/shared/forms/web/frmBrowser.h"
#include "Objects/shared/forms/web/frmWebSearch.h"
#include "testkit/web/FakeWebView.h"

#include <QComboBox>
#include <QLineEdit>

using namespace zv;
using modShared::frmBrowser;
using modShared::frmWebSearch;

class WebSearch : public FormsFixture
{
protected:
    testkit::FakeWebViews views;
};

TEST_F(WebSearch, TheSearchOpensTheBrowserOnTheChosenSite)
{
    reply("TAVWEB GETSITES", QString(),
          {QStringLiteral("MedRef^1^https://med.test/s?q=[SEARCH TEXT]"), QString(), QStringLiteral("Late^3^https://late.test/")});
    // The browser's own loader does not skip the empty record: it reports it.
    prompts.answer(ui::IDOK, QStringLiteral("Error in module frmBrowser at LoadSites"), QStringLiteral("System Error"));
    // The argument joins LinkType and ItemIEN as set below: 4 and 12 give 4^12.
    reply("TAVWEB GET", QStringLiteral("4^12"), {});
    frmWebSearch form;
    form.LinkType = 4;
    form.ItemIEN = QStringLiteral("12");
    form.ItemName = QStringLiteral("Diet");
    // Registered before the search form runs, since the click on cmdSearch opens the browser while
    // the search form's own handler is still at work.
    prompts.onForm(QStringLiteral("frmBrowser"), [&](QDialog &dialog) {
        auto &browser = static_cast<frmBrowser &>(dialog);
        EXPECT_EQ(browser.SearchSite, QStringLiteral("MedRef"));
        // The address keeps its [SEARCH TEXT] mark and the term travels beside it in SearchText,
        // so the search form hands the two over unmerged.
        EXPECT_EQ(browser.SearchURL, QStringLiteral("https://med.test/s?q=[SEARCH TEXT]"));
        EXPECT_EQ(browser.SearchText, QStringLiteral("low salt"));
        EXPECT_EQ(browser.ItemIEN, QStringLiteral("12"));
        EXPECT_EQ(browser.LinkType, 4);
        EXPECT_EQ(browser.ItemName, QStringLiteral("Diet"));
        dialog.reject();
    });
    prompts.onForm(QStringLiteral("frmWebSearch"), [&](QDialog &dialog) {
        // The loading stops at the empty record.
        EXPECT_EQ(form.cboSite->count(), 1);
        EXPECT_EQ(form.cboSite->currentText(), QStringLiteral("MedRef"));
        form.txtSearch->setText(QStringLiteral("low salt"));
        click(dialog, "cmdSearch");
        EXPECT_FALSE(dialog.isVisible()); // closed after the browser
    });
    // The browser was rejected, yet the search form ends Accepted: the way the browser closes does
    // not carry over.
    EXPECT_EQ(ui::runModal(form), QDialog::Accepted);
}

TEST_F(WebSearch, AnEmptyTermNeverOpensTheBrowser)
{
    reply("TAVWEB GETSITES", QString(), {QStringLiteral("MedRef^1^https://med.test/")});
    prompts.answer(ui::IDOK, QStringLiteral("You must first enter a search term."), QStringLiteral("No Search Term"));
    frmWebSearch form;
    prompts.onForm(QStringLiteral("frmWebSearch"), [&](QDialog &dialog) {
        click(dialog, "cmdSearch");
        EXPECT_TRUE(dialog.isVisible());
        // The warning leaves the form open, so the handler has to close it for runModal to return.
        dialog.reject();
    });
    ui::runModal(form);
    EXPECT_EQ(views.count(), 0);
}

TEST_F(WebSearch, WithoutSitesTheBrowserSearchesItsDefault)
{
    reply("TAVWEB GETSITES", QString(), {});
    frmWebSearch form;
    prompts.onForm(QStringLiteral("frmBrowser"), [&](QDialog &dialog) {
        auto &browser = static_cast<frmBrowser &>(dialog);
        EXPECT_TRUE(browser.SearchURL.isEmpty());
        EXPECT_TRUE(browser.SearchSite.isEmpty());
        // The typed gout arrives as GOUT. If nothing was loaded, value(0) gives an empty string
        // and the check fails without an index error.
        EXPECT_TRUE(views.last()->navigations().value(0).endsWith(QStringLiteral("/application/vocab.asp?search=GOUT")));
        dialog.reject();
    });
    prompts.onForm(QStringLiteral("frmWebSearch"), [&](QDialog &dialog) {
        form.txtSearch->setText(QStringLiteral("gout"));
        click(dialog, "cmdSearch");
    });
    ui::runModal(form);
}

TEST_F(WebSearch, ABadSiteNumberIsReportedAndSelectsNoSite)
{
    reply("TAVWEB GETSITES", QString(), {QStringLiteral("MedRef^1^https://med.test/"), QStringLiteral("Bad^x^https://bad.test/")});
    prompts.answer(ui::IDOK, QStringLiteral("Error in module frmWebSearch at LoadSites"), QStringLiteral("System Error"));
    frmWebSearch form;
    prompts.onForm(QStringLiteral("frmWebSearch"), [&](QDialog &dialog) {
        EXPECT_EQ(form.cboSite->count(), 1);
        // MedRef was added before the bad number stopped the loading and stays in the list, but it
        // is not preselected.
        EXPECT_EQ(form.cboSite->currentIndex(), -1);
        dialog.reject();
    });
    ui::runModal(form);
}

// Two sites the server numbers alike: both are offered, and the one chosen is searched.
TEST_F(WebSearch, TwoSitesOfOneNumberAreBothOffered)
{
    reply("TAVWEB GETSITES", QString(), {QStringLiteral("MedRef^1^https://med.test/"), QStringLiteral("DrugRef^1^https://drug.test/")});
    frmWebSearch form;
    prompts.onForm(QStringLiteral("frmBrowser"), [&](QDialog &dialog) {
        // Both sites carry the number 1, so only the address tells them apart; a lookup by number
        // could hand over MedRef.
        EXPECT_EQ(static_cast<frmBrowser &>(dialog).SearchURL, QStringLiteral("https://drug.test/"));
        dialog.reject();
    });
    prompts.onForm(QStringLiteral("frmWebSearch"), [&](QDialog &dialog) {
        ASSERT_EQ(form.cboSite->count(), 2);
        form.cboSite->setCurrentIndex(1);
        form.txtSearch->setText(QStringLiteral("gout"));
        click(dialog, "cmdSearch");
    });
    ui::runModal(form);
    EXPECT_TRUE(prompts.unused().isEmpty());
}
