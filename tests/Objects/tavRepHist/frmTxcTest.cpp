/*
 * Checks the treatment contract form: its defaults, the checks made at OK, the date limits, the
 * loading of a stored contract and the provider lookup. A test sets the form's visit, and for an
 * existing record its number, before run opens it; the lambda then works the controls, and the SET
 * argument shows what was stored. Later tests open the form through the control instead, so that
 * server events can reload the grid while a question or lookup is open. The current day is
 * 12/15/2026.
 */
#include "RepHistFixture.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/tavRepHist/frmTxc.h"
#include "platform/ui/Prompts.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace zv;
using KEPtavRepHist::frmTxc;
using testkit::FakeCall;
using testkit::FakeReply;
using testkit::PersonalHistoryAnswers;

class TreatmentContractForm : public RepHistFixture
{
protected:
    void SetUp() override
    {
        RepHistFixture::SetUp();
        host.user()->setName(QStringLiteral("DOE,JANE"));
        // Entry 77 is what a provider lookup finds. Its key must end up as the last piece of a
        // save, where the signed-on user's own is 9.
        lookupsFind(QStringLiteral("77^^SMITH,JOHN^SMITH,JOHN"));
    }
    FakeDateControl &dateBox() { return *dates.made.front(); }
};

// A new contract has nothing to load, so no GET is made. The SET argument is record, visit, type
// letter, date and provider key, and the record piece stays empty for a new contract.
TEST_F(TreatmentContractForm, ANewContractOpensWithTodayAndTheUserAndSendsFivePieces)
{
    frmTxc form;
    form.m_sVisit = QStringLiteral("123");
    run(form, [&](frmTxc &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Add Treatment Contract Record"));
        EXPECT_EQ(f.datInit->value(), QStringLiteral("12/15/2026"));
        EXPECT_EQ(f.txtPrv->text(), QStringLiteral("DOE,JANE"));
        EXPECT_FALSE(f.opt[0]->isChecked() || f.opt[1]->isChecked());
        f.opt[0]->setChecked(true);
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    });
    EXPECT_EQ(calls("TAVVTXC GET"), 0);
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVTXC SET")), QStringList{"^123^P^12/15/2026^9"});
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(TreatmentContractForm, OkChecksTheProviderFirstThenTheTypeAndFillsAnEmptyDate)
{
    // The first OK finds provider and type both missing yet raises the provider message alone. The
    // second fills the emptied date with 12/15/2026 before it stops at the type, so the date stays
    // filled in the open form.
    frmTxc form;
    form.m_sVisit = QStringLiteral("123");
    run(form, [&](frmTxc &f) {
        f.providerBox()->clear();
        prompts.answer(ui::IDOK, QStringLiteral("You must select the provider."), QStringLiteral("Provider Missing"));
        f.cmdAdd->click();
        f.providerBox()->set(QStringLiteral("SMITH,JOHN"), QStringLiteral("77"));
        f.datInit->setValue(QString());
        prompts.answer(ui::IDOK, QStringLiteral("You must select the type of contract, PAIN or MENTAL HEALTH."),
                       QStringLiteral("Type Missing"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.datInit->value(), QStringLiteral("12/15/2026"));
        f.opt[1]->setChecked(true);
        f.cmdAdd->click();
    });
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVTXC SET")), QStringList{"^123^M^12/15/2026^77"});
}

TEST_F(TreatmentContractForm, TheInitiationDateLiesWithinTheLastYear)
{
    // A year is 365 days here: 12/15/2025 passes and 12/14/2025 does not. The corrections differ:
    // a date too old becomes 12/16/2025, a day inside the limit, while a future or unreadable one
    // becomes today.
    const struct
    {
        const char *entered;
        const char *message; // nullptr: accepted
        const char *shown;
    } rows[] = {
        {"12/15/2025", nullptr, "12/15/2025"}, // today - 365
        {"12/14/2025", "Treatment date cannot be older than a year.", "12/16/2025"},
        {"12/16/2026", "The date cannot be in the future.", "12/15/2026"},
        {"12/15/2026", nullptr, "12/15/2026"},
        {"not a date", "The date format is not valid.", "12/15/2026"},
    };
    frmTxc form;
    run(form, [&](frmTxc &f) {
        for (const auto &row : rows) {
            SCOPED_TRACE(row.entered);
            if (row.message)
                prompts.answer(ui::IDOK, QString::fromLatin1(row.message), QStringLiteral("Invalid Date"));
            dateBox().enter(QString::fromLatin1(row.entered));
            EXPECT_EQ(f.datInit->value(), QString::fromLatin1(row.shown));
        }
        f.reject();
    });
    EXPECT_EQ(calls("TAVVTXC SET"), 0);
}

TEST_F(TreatmentContractForm, AStoredContractLoadsItsTypeDayAndProvider)
{
    // The date piece loses its time at the @. Without that piece the visit's date takes its place:
    // 3261101.1 counts its year from 1700, 326 + 1700 = 2026, and so shows as 11/01/2026. Where
    // neither gives a day, today is shown, and a missing provider becomes the signed-on user.
    const struct
    {
        const char *name;
        QHash<int, QString> pieces;
        int type;
        const char *date;
        const char *provider;
    } rows[] = {
        {"date with a time", {{1, "61"}, {4, "PAIN|P"}, {5, "11/15/2026@14:30|x"}, {6, "SMITH,JOHN|77"}}, 0, "11/15/2026", "SMITH,JOHN"},
        {"visit date stands in", {{1, "61"}, {3, "3261101.1"}, {4, "MENTAL HEALTH|M"}}, 1, "11/01/2026", "DOE,JANE"},
        {"unknown type, no date", {{1, "61"}, {4, "OTHER|X"}, {5, "soon"}}, -1, "12/15/2026", "DOE,JANE"},
        {"short record", {{1, "61"}}, -1, "12/15/2026", "DOE,JANE"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.contracts = {PersonalHistoryAnswers::record(row.pieces, 6)};
        // Replaces the built reply by the bare record number with no carets after it, so the load
        // has to cope with pieces that are absent, not just empty.
        if (QLatin1String(row.name) == QLatin1String("short record"))
            server.contracts = {QStringLiteral("61")};
        frmTxc form;
        form.m_sIEN = QStringLiteral("61");
        form.m_sVisit = QStringLiteral("77");
        run(form, [&](frmTxc &f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Update Treatment Contract"));
            EXPECT_EQ(f.opt[0]->isChecked(), row.type == 0);
            EXPECT_EQ(f.opt[1]->isChecked(), row.type == 1);
            EXPECT_EQ(f.datInit->value(), QString::fromLatin1(row.date));
            EXPECT_EQ(f.txtPrv->text(), QString::fromLatin1(row.provider));
            f.reject();
        });
        // dateBox takes the first control in this list, and without the clear the list would grow
        // with each form opened in the loop.
        dates.made.clear();
    }
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVTXC GET")), QStringLiteral("^61"));
}

TEST_F(TreatmentContractForm, TheEllipsisBesideAnUnchangedProviderSearchesAfreshAndItsCancelEmptiesTheBox)
{
    frmTxc form;
    run(form, [&](frmTxc &f) {
        // The marker tells an empty search from no search at all. The unchanged DOE,JANE is not
        // used as search text, while newly typed text is. Cancelling drops both name and key, so
        // the old key does not outlive its name.
        QString searched = QStringLiteral("unset");
        lookupAnswers("cmdCancel", &searched);
        f.cmdPrv->click();
        EXPECT_EQ(searched, QString());
        EXPECT_EQ(f.txtPrv->text(), QString());
        EXPECT_EQ(f.providerBox()->key(), QString());
        lookupAnswers("cmdSelect", &searched);
        f.txtPrv->setText(QStringLiteral("smi"));
        f.cmdPrv->click();
        EXPECT_EQ(searched, QStringLiteral("smi"));
        EXPECT_EQ(f.txtPrv->text(), QStringLiteral("SMITH,JOHN"));
        EXPECT_EQ(f.providerBox()->key(), QStringLiteral("77"));
        f.reject();
    });
}

TEST_F(TreatmentContractForm, TypedProviderTextIsLookedUpAtAMouseSaveWhileEventsAndTimersGoOn)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    chooseType(QStringLiteral("Treatment Contract"));
    QString searched;
    prompts.onForm(QStringLiteral("frmTxc"), [&](QDialog &dialog) {
        auto &f = static_cast<frmTxc &>(dialog);
        f.opt[0]->setChecked(true);
        f.txtPrv->setFocus();
        f.txtPrv->selectAll();
        QTest::keyClicks(f.txtPrv, QStringLiteral("smi"));
        // The typed letters are resolved by a lookup that opens during the save, with a server
        // event firing behind it. The save has to wait for the choice: its argument carries key
        // 77, not the user's 9.
        lookupSelectsDuringEvent(searched, QStringLiteral("TKC.42.VTXC"));
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    });
    c.cmd[0]->click();
    EXPECT_EQ(searched, QStringLiteral("smi"));
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVTXC SET")), QStringLiteral("^123^P^12/15/2026^77"));
    EXPECT_EQ(calls("TAVVTXC GET"), 2); // the event reloaded the grid behind the lookup
}

TEST_F(TreatmentContractForm, AQuestionOfTheFormIsADoorForEventsAndTimers)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    chooseType(QStringLiteral("Treatment Contract"));
    prompts.onForm(QStringLiteral("frmTxc"), [&](QDialog &dialog) {
        auto &f = static_cast<frmTxc &>(dialog);
        prompts.answer(ui::IDOK, QStringLiteral("PAIN or MENTAL HEALTH"), QStringLiteral("Type Missing")).during(eventBehind(QStringLiteral("TKC.42.VTXC")));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        prompts.answer(ui::IDOK, QStringLiteral("in the future"), QStringLiteral("Invalid Date")).during([&] {
            session().fireServerEvent(QStringLiteral("TKC.42.VTXC"));
        });
        dateBox().enter(QStringLiteral("12/31/2026"));
        EXPECT_EQ(f.datInit->value(), QStringLiteral("12/15/2026"));
        f.cmdCancel->click();
    });
    c.cmd[0]->click();
    // The grid's first load plus one for each of the two events fired behind the questions; the
    // form itself, being new, loads nothing.
    EXPECT_EQ(calls("TAVVTXC GET"), 3);
    EXPECT_EQ(calls("TAVVTXC SET"), 0);
}

TEST_F(TreatmentContractForm, ARefusedOrFailedSaveKeepsTheEntriesOpen)
{
    frmTxc form;
    form.m_sVisit = QStringLiteral("123");
    run(form, [&](frmTxc &f) {
        // This choice has to survive both failures, so that the second OK can send the same
        // entries again; Cancel afterwards ends in Rejected without a third call.
        f.opt[0]->setChecked(true);
        visit.onText(QStringLiteral("TAVVTXC SET"), QStringLiteral("-1^Visit is locked"));
        prompts.answer(ui::IDOK, QStringLiteral("Visit is locked"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        visit.onFailure(QStringLiteral("TAVVTXC SET"), QStringLiteral("link down"));
        prompts.answer(ui::IDOK, QStringLiteral("TAVVTXC SET"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.opt[0]->isChecked());
        f.cmdCancel->click();
    });
    EXPECT_EQ(calls("TAVVTXC SET"), 2);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}
