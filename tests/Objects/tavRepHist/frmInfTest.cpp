/*
 * Works the infant feeding form against scripted server replies and checks what it shows and what
 * it sends. The callback given to run acts on the form, and the assertions after it read the
 * recorded calls. An empty m_sIEN makes a new record, a filled one loads a stored record first.
 * The last test reaches the form through the control's add button instead.
 */
#include "RepHistFixture.h"

#include "Objects/tavRepHist/frmInf.h"
#include "platform/ui/Prompts.h"

#include <QListWidget>
#include <QTest>

using namespace zv;
using KEPtavRepHist::frmInf;

class InfantFeedingForm : public RepHistFixture
{
protected:
    static QStringList checked(frmInf &form)
    {
        QStringList out;
        for (int i = 0; i < form.lstINF->count(); ++i) {
            if (form.lstINF->item(i)->checkState() == Qt::Checked)
                out << form.lstINF->item(i)->text();
        }
        return out;
    }
    // Ticks from code, yet QListWidget still emits itemChanged, so the form can react as to a
    // user's tick. The row must exist, since item() gives null outside the list.
    static void check(frmInf &form, int row) { form.lstINF->item(row)->setCheckState(Qt::Checked); }
};

TEST_F(InfantFeedingForm, ANewRecordTakesOneChoiceAndSendsItsCode)
{
    frmInf form;
    form.m_sVisit = QStringLiteral("123");
    run(form, [&](frmInf &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Add Infant Feeding Record"));
        // The answer has to be queued before the click, because the message comes up inside
        // click().
        prompts.answer(ui::IDOK, QStringLiteral("You must select the infant feeding option, before the record can be saved."),
                       QStringLiteral("Type Missing"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        check(f, 0);
        // The second tick takes the first one away. Row 3 is then sent as code 4, one more than
        // the row.
        check(f, 3);
        EXPECT_EQ(checked(f), QStringList{"Mostly Formula"});
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    });
    EXPECT_EQ(calls("TAVVIF GET"), 0);
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVIF SET")), QStringList{"^123^4"});
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(InfantFeedingForm, AStoredRecordChecksItsCodeAndOnlyAKnownOne)
{
    // The number after the bar decides, not the text: "x|3abc" ticks the third choice, while
    // "Formula Only" without a code ticks nothing. Codes 0 and 7 match no row.
    const struct
    {
        const char *stored;
        QStringList checked;
    } rows[] = {{"Mostly Breastfeeding|2", {"Mostly Breastfeeding"}}, {"x|3abc", {"1/2 Breast & 1/2 Formula"}},
                {"x|0", {}}, {"x|7", {}}, {"Formula Only", {}}, {"", {}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.stored);
        server.infantFeeding = {QStringLiteral("31^0^3241201|123^") + QString::fromLatin1(row.stored)};
        frmInf form;
        form.m_sIEN = QStringLiteral("31");
        form.m_sVisit = QStringLiteral("123");
        run(form, [&](frmInf &f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Infant Feeding Choice"));
            EXPECT_EQ(checked(f), row.checked);
            f.reject();
        });
    }
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVIF GET")), QStringLiteral("^31"));
    EXPECT_EQ(calls("TAVVIF SET"), 0);
}

TEST_F(InfantFeedingForm, ARefusedOrFailedSaveKeepsTheChoiceOpen)
{
    frmInf form;
    form.m_sIEN = QStringLiteral("31");
    form.m_sVisit = QStringLiteral("123");
    server.infantFeeding = {QStringLiteral("31^0^3241201|123^Formula Only|5")};
    run(form, [&](frmInf &f) {
        // A reply starting with -1 shows its own text, a failed call shows a message naming the
        // call. Both leave the form open.
        visit.onText(QStringLiteral("TAVVIF SET"), QStringLiteral("-1^Visit is locked"));
        prompts.answer(ui::IDOK, QStringLiteral("Visit is locked"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        visit.onFailure(QStringLiteral("TAVVIF SET"), QStringLiteral("link down"));
        prompts.answer(ui::IDOK, QStringLiteral("TAVVIF SET"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(checked(f), QStringList{"Formula Only"});
        f.reject();
    });
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVIF SET")), (QStringList{"31^123^5", "31^123^5"}));
}

TEST_F(InfantFeedingForm, TheControlOpensItOnTheActiveVisitForAnInfant)
{
    host.patient()->setAge(0.5);
    Ctrl &c = makeControl();
    chooseType(QStringLiteral("Infant Feeding"));
    ASSERT_TRUE(c.cmd[0]->isEnabled());
    // The handler is registered first, since the form opens inside the click on c.cmd[0].
    prompts.onForm(QStringLiteral("frmInf"), [](QDialog &dialog) {
        auto &f = static_cast<frmInf &>(dialog);
        EXPECT_TRUE(f.m_sIEN.isEmpty());
        EXPECT_EQ(f.m_sVisit, QStringLiteral("123"));
        f.lstINF->item(1)->setCheckState(Qt::Checked);
        f.cmdAdd->click();
    });
    c.cmd[0]->click();
    EXPECT_EQ(host.encounter()->prepareCalls().count(44), 1);
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVIF SET")), QStringList{"^123^2"});
}
