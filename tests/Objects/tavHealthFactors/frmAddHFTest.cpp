#include "../SharedFixture.h"

#include "Objects/shared/forms/FormText.h"
#include "Objects/tavHealthFactors/frmAddHF.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Prompts.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"
#include "testkit/host/VisitFixture.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace ui = zv::ui;
using KepTavHealthFactors::frmAddHF;

namespace {

// Patient 42 at visit 456 with user 9, two categories of health factor types.
class AddHealthFactor : public SharedFixture
{
protected:
    void SetUp() override
    {
        host.patient()->setDFN(42);
        host.encounter()->setVisitIEN(456);
        host.user()->setHandle(9);
        SharedFixture::SetUp();
        visit.onList(QStringLiteral("TAVVHF GETTYPES"),
                     {QStringLiteral("TOBACCO^^^C^4"), QStringLiteral("CURRENT SMOKER^TOBACCO^^F^401"),
                      QStringLiteral("NON-SMOKER^TOBACCO^^F^402"), QStringLiteral("ALCOHOL^^^C^5"),
                      QStringLiteral("NO ALCOHOL USE^ALCOHOL^^F^501")});
    }

    // Runs the form modally with the script on it; the form is closed afterwards when the
    // script left it open.
    void run(frmAddHF &form, const std::function<void(frmAddHF &)> &script)
    {
        prompts.onForm(QStringLiteral("frmAddHF"), [&](QDialog &d) {
            script(form);
            if (d.isVisible())
                d.reject();
        });
        ui::runModal(form);
    }
    static void choose(frmAddHF &form, const char *ien)
    {
        const int row = form.fgHF->findRow(QString::fromLatin1(ien), frmAddHF::ColIen);
        form.fgHF->expandTo(row);
        form.fgHF->setRow(row);
    }
    QStringList saves() const { return visit.argumentsOf(QStringLiteral("TAVVHF SET")); }

    zv::testkit::VisitFixture visit{session()};
};

} // namespace

// The health factor control's own form: one outline and a comment, not the two-page form the
// education controls share.
TEST_F(AddHealthFactor, IsASmallFixedFormOfOneOutlineAndAComment)
{
    frmAddHF form;
    run(form, [&](frmAddHF &f) {
        EXPECT_EQ(f.windowTitle(), "Add Health Factor");
        EXPECT_EQ(f.size(), QSize(modShared::TwipsToPixels(&f, 7635), modShared::TwipsToPixels(&f, 4275)));
        EXPECT_EQ(f.minimumSize(), f.maximumSize());
        auto *label = f.findChild<QLabel *>(QStringLiteral("lbl(4)"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), "C&omment");
        EXPECT_EQ(label->buddy(), f.txtComment);
        EXPECT_EQ(f.txtComment->parentWidget(), f.fraHF1);
        EXPECT_EQ(f.findChild<QTabWidget *>(), nullptr);
        EXPECT_EQ(f.cmdOK->text(), "&Add");
        EXPECT_EQ(f.cmdCancel->text(), "&Cancel");
        // Only the categories show, bold, none chosen.
        EXPECT_EQ(f.fgHF->rows(), 6);
        EXPECT_EQ(f.fgHF->row(), -1);
        EXPECT_TRUE(f.fgHF->isNode(1));
        EXPECT_FALSE(f.fgHF->isRowVisible(2));
        // Escape is Cancel.
        ASSERT_TRUE(zv::testkit::activate(&f));
        QTest::keyClick(f.fgHF, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_FALSE(form.m_bAdded);
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVHF GETTYPES")), QStringList{"1"});
    EXPECT_TRUE(saves().isEmpty());
}

TEST_F(AddHealthFactor, AnEntryGivenFindsItsTypeInAnyCaseAndAnEmptyCommentClearsIt)
{
    frmAddHF form;
    form.m_sVHFien = QStringLiteral("3001");
    form.m_sVisit = QStringLiteral("600");
    form.m_sHFType = QStringLiteral("Non-Smoker"); // as the list shows it
    run(form, [&](frmAddHF &f) {
        EXPECT_EQ(f.cmdOK->text(), "&Save");
        ASSERT_EQ(f.fgHF->row(), f.fgHF->findRow(u"402", frmAddHF::ColIen));
        EXPECT_TRUE(f.fgHF->isRowVisible(f.fgHF->row()));
        f.cmdOK->click();
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_TRUE(form.m_bAdded);
    EXPECT_EQ(saves(), QStringList{"402^3001^600^^9^^@"});
    // Changing an entry never asks for the active visit.
    EXPECT_FALSE(host.encounter()->prepareCalls().contains(44));
}

// The comment is checked once, when Add is clicked: one box for one short comment, however
// fast the click, and the form stays open with the focus in the comment.
TEST_F(AddHealthFactor, AShortCommentLeftByClickingAddIsRefusedWithOneBox)
{
    for (const zv::testkit::ClickWay &click : zv::testkit::clickWays) {
        SCOPED_TRACE(click.name);
        prompts.answer(ui::IDOK, QStringLiteral("Comment must be longer than 1 character."), QStringLiteral("Comment Too Short"));
        frmAddHF form;
        run(form, [&](frmAddHF &f) {
            choose(f, "501");
            ASSERT_TRUE(zv::testkit::activate(&f));
            f.txtComment->setFocus();
            QTest::keyClicks(f.txtComment, QStringLiteral("x"));
            click.click(f.cmdOK);
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(zv::testkit::waitFor([&] { return f.txtComment->hasFocus(); }));
            EXPECT_EQ(prompts.messages().count(QStringLiteral("Comment must be longer than 1 character.")), 1);
        });
        prompts.clearShown();
        EXPECT_TRUE(saves().isEmpty());
    }
}

// From the keyboard: the focus alone chooses nothing, an arrow does, Right opens a category,
// Enter in the grid saves, and the comment takes no "^", line break or letter outside " " to "~".
TEST_F(AddHealthFactor, TheKeyboardChoosesATypeAndTheCommentKeepsToPlainText)
{
    frmAddHF form;
    run(form, [&](frmAddHF &f) {
        ASSERT_TRUE(zv::testkit::activate(&f));
        f.txtComment->setFocus();
        QTest::keyClicks(f.txtComment, QStringLiteral("quit^ in"));
        QTest::keyClick(f.txtComment, Qt::Key_Return);
        zv::testkit::typeText(f.txtComment, QString::fromUtf8("2019 ½é"));
        EXPECT_EQ(f.txtComment->toPlainText(), "quit in2019 ");
        QTest::keyClick(f.txtComment, Qt::Key_Backtab);
        ASSERT_TRUE(f.fgHF->hasFocus());
        EXPECT_EQ(f.fgHF->row(), -1);
        QTest::keyClick(f.fgHF, Qt::Key_Down); // Alcohol
        QTest::keyClick(f.fgHF, Qt::Key_Right);
        QTest::keyClick(f.fgHF, Qt::Key_Down);
        ASSERT_GT(f.fgHF->row(), 0);
        EXPECT_EQ(f.fgHF->textMatrix(f.fgHF->row(), frmAddHF::ColIen), "501");
        QTest::keyClick(f.fgHF, Qt::Key_Return);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(saves(), QStringList{"501^^456^^9^^quit in2019 "});
}

// A new factor takes the active visit, then its save: whichever fails, the form stays with
// the type and the comment chosen, and Add again stores it once.
TEST_F(AddHealthFactor, WhicheverStepFailsTheFormKeepsItsEntriesAndAddAgainStoresItOnce)
{
    const struct
    {
        const char *name;
        std::function<void()> fail;
        const char *told; // a part of the one box shown
        int sent;         // saves sent before the retry
    } rows[] = {
        {"no active visit", [this] { host.encounter()->setPrepareResult(44, false); }, "An active visit has not been selected.", 0},
        {"the save, no reply", [this] { visit.onFailure(QStringLiteral("TAVVHF SET"), QStringLiteral("connection lost")); },
         "TAVVHF SET", 1},
        {"the save, error reply", [this] { visit.onText(QStringLiteral("TAVVHF SET"), QStringLiteral("-1^The visit is locked")); },
         "The visit is locked", 1},
    };
    const auto save = visit.handler(QStringLiteral("TAVVHF SET"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.on(QStringLiteral("TAVVHF SET"), save);
        host.encounter()->setPrepareResult(44, true);
        visit.clearLog();
        prompts.clearShown();
        row.fail();
        prompts.answer(ui::IDOK, QString::fromUtf8(row.told));
        frmAddHF form;
        run(form, [&](frmAddHF &f) {
            choose(f, "401");
            f.txtComment->setPlainText(QStringLiteral("a pack a day"));
            f.cmdOK->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.fgHF->textMatrix(f.fgHF->row(), frmAddHF::ColIen), "401");
            EXPECT_EQ(f.txtComment->toPlainText(), "a pack a day");
            EXPECT_EQ(saves().size(), row.sent);
            visit.on(QStringLiteral("TAVVHF SET"), save);
            host.encounter()->setPrepareResult(44, true);
            f.cmdOK->click();
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_TRUE(form.m_bAdded);
        EXPECT_EQ(prompts.messages().size(), 1);
        EXPECT_EQ(saves().size(), row.sent + 1);
        EXPECT_EQ(saves().last(), "401^^456^^9^^a pack a day");
    }
}
