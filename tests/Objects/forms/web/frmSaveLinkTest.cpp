#include "../FormsFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/web/frmSaveLink.h"
#include "testkit/UserInput.h"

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

class BuildLink : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        host.user()->setHandle(9);
    }

    static void fill(frmSaveLink &form, int type, const QString &name, const QString &ien)
    {
        form.LinkType = type;
        form.ItemName = name;
        form.ItemIEN = ien;
        form.LocationName = QStringLiteral("Page title");
        form.LocationURL = QStringLiteral("http://ref.test/page?a=1^2");
    }
};

TEST_F(BuildLink, ADiagnosisLinkOpensOnItsItemAndSavesSevenPieces)
{
    replyText("TAVWEB SET", QStringLiteral("2^77^My link^http://ref.test/page?a=1%5E2^9^^"), QStringLiteral("1"));
    frmSaveLink form;
    fill(form, 2, QStringLiteral("285.9 - Anemia"), QStringLiteral("77"));
    prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
        EXPECT_FALSE(form.txtItem[1]->isVisible());
        EXPECT_EQ(form.lblItem[0]->text(), QStringLiteral("ICD Diagnosis"));
        EXPECT_EQ(form.txtItem[0]->text(), QStringLiteral("285.9 - Anemia"));
        EXPECT_EQ(QApplication::focusWidget(), form.txtRef);
        form.txtRef->setText(QStringLiteral("My link"));
        click(dialog, "cmdSave");
    });
    form.Execute();
    EXPECT_TRUE(form.m_bAdded);
    EXPECT_EQ(argumentsOf("TAVWEB SET").size(), 1);
}

TEST_F(BuildLink, ChoosingARangeEmptiesTheItemsAndShowsBothEnds)
{
    frmSaveLink form;
    fill(form, 2, QStringLiteral("285.9 - Anemia"), QStringLiteral("77"));
    prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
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

TEST_F(BuildLink, AHighEndBelowTheLowEndIsRefused)
{
    prompts.answer(ui::IDOK, QStringLiteral("The high ICD code cannot be less than the low ICD code."), QStringLiteral("Entry Error"));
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
    prompts.answer(ui::IDOK, QStringLiteral("You must enter a reference name"), QStringLiteral("Missing Data"));
    prompts.answer(ui::IDOK, QStringLiteral("You must enter a reference name"), QStringLiteral("Missing Data"));
    frmSaveLink form;
    fill(form, 4, QStringLiteral("Diet"), QStringLiteral("12"));
    form.LocationName.clear();
    prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
        click(dialog, "cmdSave");
        form.txtRef->setText(QStringLiteral("Name"));
        form.LocationURL.clear();
        click(dialog, "cmdSave");
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    form.Execute();
    EXPECT_TRUE(session().calls().isEmpty() || session().callsOf(QStringLiteral("TAVWEB SET")).isEmpty());
}

TEST_F(BuildLink, OnlyASucceededSaveClosesTheForm)
{
    struct Row
    {
        const char *name;
        FakeReply reply;
        const char *box;
        const char *caption;
    } rows[] = {{"error reply", FakeReply::text(QStringLiteral("-1^Duplicate link")), "Duplicate link", "Error"},
                {"failed call", FakeReply::failure(QStringLiteral("connection lost")),
                 "Error in remote procedure call: TAVWEB SET", "System Error"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        session().reply(QStringLiteral("TAVWEB SET"), com::Variant(QStringLiteral("4^12^Name^http://ref.test/page?a=1%5E2^9^^")),
                        row.reply);
        prompts.answer(ui::IDOK, QString::fromUtf8(row.box), QString::fromUtf8(row.caption));
        frmSaveLink form;
        fill(form, 4, QStringLiteral("Diet"), QStringLiteral("12"));
        prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
            form.txtRef->setText(QStringLiteral("Name"));
            click(dialog, "cmdSave");
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_FALSE(form.m_bAdded);
            EXPECT_EQ(form.txtRef->text(), QStringLiteral("Name"));
            dialog.reject();
        });
        form.Execute();
        EXPECT_FALSE(form.m_bAdded);
    }
}

TEST_F(BuildLink, TheLinkNameTakesNoCaretOrLineBreakTypedOrPasted)
{
    frmSaveLink form;
    QTest::keyClicks(form.txtRef, QStringLiteral("a^b"));
    EXPECT_EQ(form.txtRef->text(), QStringLiteral("ab"));
    QApplication::clipboard()->setText(QStringLiteral("x^y\r\nz"));
    form.txtRef->paste();
    EXPECT_FALSE(form.txtRef->text().contains(QLatin1Char('^')));
    EXPECT_FALSE(form.txtRef->text().contains(QLatin1Char('\n')));
    EXPECT_FALSE(form.txtRef->text().contains(QLatin1Char('\r')));
    form.cboCat->lineEdit()->insert(QStringLiteral("c^a\nt"));
    EXPECT_FALSE(form.cboCat->currentText().contains(QLatin1Char('^')));
}

TEST_F(BuildLink, AnEducationTopicIsFoundThroughTheGeneralLookup)
{
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.09^DIET^^^250^^.03'=1^^.01"),
          {QStringLiteral("31^^DIET-LOW SALT"), QStringLiteral("32^^DIET-LOW FAT")});
    frmSaveLink form;
    fill(form, 4, QString(), QString());
    prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &dialog) {
        auto *grid = child<grid::Grid>(dialog, "fgLookup");
        grid->setRow(grid->findRow(u"DIET-LOW FAT", 2));
        click(dialog, "cmdSelect");
    });
    prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
        form.txtItem[0]->setText(QStringLiteral("diet"));
        form.cmdItem[0]->click();
        EXPECT_EQ(form.txtItem[0]->text(), QStringLiteral("DIET-LOW FAT"));
        EXPECT_EQ(form.itemTag(0), QStringLiteral("32"));
        EXPECT_EQ(form.ItemIEN, QStringLiteral("32"));
        EXPECT_EQ(form.ItemName, QStringLiteral("DIET-LOW FAT"));
        dialog.reject();
    });
    form.Execute();
}

TEST_F(BuildLink, SaveClickedWithTheMouseLooksUpTheTypedTopicFirst)
{
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.09^DIET^^^250^^.03'=1^^.01"),
          {QStringLiteral("31^^DIET-LOW SALT"), QStringLiteral("32^^DIET-LOW FAT")});
    replyText("TAVWEB SET", QStringLiteral("4^32^My link^http://ref.test/page?a=1%5E2^9^^"), QStringLiteral("1"));
    struct Row
    {
        const char *name;
        const char *button; // of the topic lookup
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
            testkit::typeInto(form.txtItem[0], QStringLiteral("diet"));
            testkit::clickWithMouse(form.cmdSave);
            stayedOpen = dialog.isVisible();
            if (stayedOpen) {
                EXPECT_EQ(dialog.focusWidget(), form.txtItem[0]);
                dialog.reject();
            }
        });
        form.Execute();
        EXPECT_EQ(stayedOpen, row.saves.isEmpty());
        EXPECT_EQ(form.m_bAdded, !row.saves.isEmpty());
        // The typed text never goes to the server as the topic.
        EXPECT_EQ(argumentsOf("TAVWEB SET"), row.saves);
        EXPECT_EQ(argumentsOf("TAVUTL DICLKUP").size(), 1);
    }
}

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
    reply("TAVWEB GET", QStringLiteral("4^12^^^9"), {QStringLiteral("Diet page^http://d.test/{55")});
    replyText("TAVWEB DEL", QStringLiteral("55"), QStringLiteral("1"));
    prompts.answer(ui::IDYES, QStringLiteral("Doing so will also delete all other references for the current website."),
                   QStringLiteral("Confirm Delete"));
    frmSaveLink form;
    fill(form, 4, QStringLiteral("Diet"), QStringLiteral("12"));
    form.LoadLinks();
    ASSERT_EQ(form.lstLinks->count(), 1);
    form.lstLinks->setCurrentRow(0);
    reply("TAVWEB GET", QStringLiteral("4^12^^^9"), {});
    form.cmdRemove->click();
    EXPECT_EQ(argumentsOf("TAVWEB DEL"), QStringList{QStringLiteral("55")});
    EXPECT_EQ(form.lstLinks->count(), 0);
}

// A link is found through its item: one saved for none would show nowhere.
TEST_F(BuildLink, ASaveNeedsTheItemTheLinkBelongsTo)
{
    prompts.answer(ui::IDOK, QStringLiteral("A link must name what it belongs to: choose the Education Topic before you save it."),
                   QStringLiteral("Missing Data"));
    frmSaveLink form;
    fill(form, 2, QStringLiteral("285.9 - Anemia"), QStringLiteral("77"));
    prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
        form.cboType->setCurrentIndex(4); // empties the item boxes
        form.txtRef->setText(QStringLiteral("My link"));
        click(dialog, "cmdSave");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), form.txtItem[0]);
        dialog.reject();
    });
    form.Execute();
    EXPECT_FALSE(form.m_bAdded);
    EXPECT_TRUE(argumentsOf("TAVWEB SET").isEmpty());
}

// The server ran the save and its reply was lost: the item's links say what stands, and no
// second Save stores the link twice.
TEST_F(BuildLink, ASaveWhoseReplyIsLostIsLookedForAndNeverStoredTwice)
{
    struct Server
    {
        QStringList links; // as the five-piece read lists them: "name^address{id"
        int ignoredStores = 0; // the server took the request and stored nothing
        int failedReads = 0;
    };
    const struct
    {
        const char *name;
        int ignoredStores;
        int failedReads;
        QString told;
        bool closes;
        bool added;
    } cases[] = {
        {"stored", 0, 0, QStringLiteral("The server did not answer, but the link My link is on file."), true, true},
        {"not stored", 1, 0, QStringLiteral("the link My link is not on file: nothing was stored. You can save it again."), false,
         true},
        {"read back fails", 0, 1, QStringLiteral("it cannot be told whether the link My link was stored"), true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session().clearCalls();
        auto server = std::make_shared<Server>();
        server->ignoredStores = c.ignoredStores;
        server->failedReads = c.failedReads;
        serve("TAVWEB SET", [server](const testkit::FakeCall &call) {
            const QStringList p = call.params.toString().split(QLatin1Char('^'));
            if (server->ignoredStores-- <= 0)
                server->links << p.value(2) + QLatin1Char('^') + p.value(3) + QStringLiteral("{") + QString::number(server->links.size() + 50);
            return FakeReply::text(QStringLiteral("1"));
        });
        serve("TAVWEB GET", [server](const testkit::FakeCall &call) {
            EXPECT_EQ(call.params.toString(), QStringLiteral("4^12^^^9"));
            if (server->failedReads-- > 0)
                return FakeReply::failure(QStringLiteral("link down"));
            return FakeReply::list(server->links);
        });
        prompts.answer(ui::IDOK, c.told, modShared::LostReplyTitle());
        frmSaveLink form;
        fill(form, 4, QStringLiteral("Diet"), QStringLiteral("12"));
        prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &dialog) {
            form.txtRef->setText(QStringLiteral("My link"));
            session().loseReplies(QStringLiteral("TAVWEB SET"));
            click(dialog, "cmdSave");
            EXPECT_EQ(dialog.isVisible(), !c.closes);
            if (dialog.isVisible())
                click(dialog, "cmdSave"); // answered this time
            EXPECT_FALSE(dialog.isVisible());
        });
        form.Execute();
        EXPECT_EQ(form.m_bAdded, c.added);
        EXPECT_EQ(server->links.size(), 1);
        EXPECT_EQ(argumentsOf("TAVWEB SET").size(), c.closes ? 1 : 2);
    }
}
