/*
 * Drives the CPT query form modally against scripted server replies and checks the argument string
 * it sends. A test first registers the reply for one full argument, then runs a script that works
 * the controls and clicks OK, and reads the recorded calls and the form's fields once the modal
 * run has returned. The clock is pinned to 1 March 2024, so the date range in the expected
 * arguments does not move with the day the tests are run.
 */
#include "../forms/FakeDateControl.h"
#include "../forms/FormsFixture.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/tavItems/frmFilter2.h"
#include "testkit/FakeClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QCoreApplication>
#include <QLineEdit>

using namespace zv;
using KepTavItems::frmFilter2;
using testkit::FakeReply;

class CptQuery : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        host.user()->setHandle(42);
        reply("TAVCPTPR GETCATS", QStringLiteral("^^^42^0"), {QStringLiteral("WELL CHILD^5"), QStringLiteral("URGENT CARE^6")});
    }
    void open(std::function<void(QDialog &)> script)
    {
        // The script has to be queued before the modal run starts, because runModal gives control
        // back only after the dialog has closed.
        prompts.onForm(QStringLiteral("frmFilter2"), std::move(script));
        ui::runModal(form);
    }
    // Target 5, clinic 44 and the date range. A date is sent as the year less 1700, then month and
    // day: 2024-03-01 becomes 3240301, and the start 3230302 is 2 March 2023.
    static QString common() { return QStringLiteral("5^^44^^^3230302^3240301"); }

    // Declared ahead of the form, so the fixed time is in place while the form is constructed and
    // outlives it on teardown.
    testkit::FakeClock clock{QDateTime(QDate(2024, 3, 1), QTime(10, 0))};
    FakeDateClass dates;
    frmFilter2 form;
};

TEST_F(CptQuery, SendsTheDataSetsAndSourcesAsTheyOpen)
{
    replyText("TAVCPTPR QUERY", common() + QStringLiteral("^^1^1^^^^^1^1^"), QStringLiteral("1"));
    form.m_iTo = 5;
    open([&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("CPT Query"));
        EXPECT_EQ(form.cboTo->currentText(), QStringLiteral("WELL CHILD"));
        bool labelled = false;
        for (QLabel *label : dialog.findChildren<QLabel *>())
            labelled = labelled || (label->buddy() == form.cboTo && label->text() == QStringLiteral("Target &SuperBill"));
        EXPECT_TRUE(labelled);
        EXPECT_EQ(form.chkSrc[0]->text(), QStringLiteral("Third Party Billing"));
        EXPECT_EQ(form.chk[5]->text(), QStringLiteral("Supplies"));
        form.setClinic(QStringLiteral("PEDS CLINIC"), QStringLiteral("44"));
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(argumentsOf("TAVCPTPR QUERY"), QStringList{common() + QStringLiteral("^^1^1^^^^^1^1^")});
    EXPECT_TRUE(form.m_bCloned);
}

TEST_F(CptQuery, EveryBoxClearedStillSendsTheQuery)
{
    // Ten carets, as many as follow the dates in the default argument, so clearing the boxes
    // empties their pieces without shifting positions.
    replyText("TAVCPTPR QUERY", common() + QStringLiteral("^^^^^^^^^^"), QStringLiteral("1"));
    form.m_iTo = 5;
    open([&](QDialog &dialog) {
        for (QCheckBox *box : form.chk)
            box->setChecked(false);
        for (QCheckBox *box : form.chkSrc)
            box->setChecked(false);
        form.setClinic(QStringLiteral("PEDS CLINIC"), QStringLiteral("44"));
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(argumentsOf("TAVCPTPR QUERY").size(), 1);
}

TEST_F(CptQuery, DatesAndTargetAreFilledOncePerOpening)
{
    replyText("TAVCPTPR QUERY", QStringLiteral("6^^44^^^3240101^3240301^^1^1^^^^^1^1^"), QStringLiteral("1"));
    form.m_iTo = 5;
    open([&](QDialog &dialog) {
        // Index 1 is URGENT CARE^6, which is why the expected argument starts with 6 although the
        // form was opened with 5.
        form.cboTo->setCurrentIndex(1);
        dates.made.front()->enter(QStringLiteral("01/01/2024"));
        // Another window comes and goes (a lookup dialog): what the user chose stays.
        QDialog other(&dialog);
        other.show();
        other.activateWindow();
        other.close();
        dialog.activateWindow();
        // Delivers the pending activation events, so that a refill triggered by them would have
        // happened before the values are compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(form.pvDatFrom->value(), QStringLiteral("01/01/2024"));
        EXPECT_EQ(form.cboTo->currentIndex(), 1);
        form.setClinic(QStringLiteral("PEDS CLINIC"), QStringLiteral("44"));
        click(dialog, "cmdOK");
    });
    EXPECT_EQ(argumentsOf("TAVCPTPR GETCATS").size(), 1);
    EXPECT_EQ(form.m_iTo, 6);
}

TEST_F(CptQuery, TheBackgroundQueryAnnouncesItsEnd)
{
    replyText("TAVCPTPR QUERY", common() + QStringLiteral("^^1^1^^^^^1^1^"), QStringLiteral("1"));
    prompts.answer(ui::IDOK, QStringLiteral("The CPT pick list query has finished."), QStringLiteral("Information"));
    form.m_iTo = 5;
    form.m_bUseAsync = true;
    open([&](QDialog &dialog) {
        form.setClinic(QStringLiteral("PEDS CLINIC"), QStringLiteral("44"));
        click(dialog, "cmdOK");
    });
    // The modal run ends before the query's answer is handled. Until events are processed,
    // m_bCloned stays false.
    EXPECT_TRUE(form.m_bAsync);
    EXPECT_FALSE(form.m_bCloned);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.m_bCloned);
}
