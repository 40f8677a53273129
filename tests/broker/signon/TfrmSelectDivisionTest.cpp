/*
 * Checks SelectDivision against a server whose division list comes from the test and whose DIVSET
 * calls are recorded. The list is fetched first; the dialog opens only if there is a real choice,
 * and the chosen division is sent back unless it is already the current one. The tests compare the
 * result, the returned name and the recorded calls, with list and record guarded by one mutex.
 */
#include "broker/signon/TfrmSelectDivision.h"

#include "SignonFixture.h"
#include "platform/ui/MessageFlags.h"

#include <QLabel>
#include <QListWidget>
#include <QMutex>
#include <QTest>

using namespace zv;

namespace {

class SelectDivisionTest : public signontest::BrokerFormTest
{
protected:
    void SetUp() override
    {
        BrokerFormTest::SetUp();
        server->setHandler(QStringLiteral("XANNBRPC DIVGET"), [this](const testkit::RpcContext &) {
            QMutexLocker lock(&mutex);
            return testkit::RpcReply::lines(divisions);
        });
        server->setHandler(QStringLiteral("XANNBRPC DIVSET"), [this](const testkit::RpcContext &call) {
            QMutexLocker lock(&mutex);
            // Keeping the parameters in order of arrival lets a test check both which division was
            // set and that it was set once.
            divset << call.request.paramText(1);
            return testkit::RpcReply::text(QStringLiteral("1"));
        });
        server->setHandler(QStringLiteral("XANNBRPC DIALOG"), [](const testkit::RpcContext &call) {
            return testkit::RpcReply::text(QStringLiteral("Pick where you work. ") + call.request.paramText(1));
        });
    }

    void serve(const QStringList &lines)
    {
        QMutexLocker lock(&mutex);
        divisions = lines;
    }

    QStringList setCalls()
    {
        QMutexLocker lock(&mutex);
        return divset;
    }

    static QListWidget *list(QDialog &d) { return d.findChild<QListWidget *>(QStringLiteral("lstDivision")); }

    QMutex mutex;
    QStringList divisions;
    QStringList divset;
    testkit::ScriptedPrompts prompts;
};

} // namespace

TEST_F(SelectDivisionTest, ListsDivisionsWithStationsAndSetsTheChosenOne)
{
    // The first line is the current division and the others are number^name^station. Annex has no
    // station and is left out, so three of the four remain, sorted without regard to case: east
    // clinic, Main (Old) Site, North Clinic.
    serve({"12", "12^North Clinic^500", "7^Annex^", "31^east clinic^501A", "44^Main (Old) Site^502"});
    prompts.onForm(QStringLiteral("frmSelectDivision"), [](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Select Division"));
        // Texts from the Prompts section replace the built-in ones.
        EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("lblDivision"))->text(), QStringLiteral("Choose a division:"));
        QListWidget *l = list(d);
        ASSERT_EQ(l->count(), 3);
        EXPECT_EQ(l->item(0)->text(), QStringLiteral("east clinic (501A)"));
        EXPECT_EQ(l->item(1)->text(), QStringLiteral("Main (Old) Site (502)"));
        EXPECT_EQ(l->item(2)->text(), QStringLiteral("North Clinic (500)"));
        EXPECT_EQ(l->currentRow(), 2); // the current division
        // Row 1 is division 44 only after sorting; in the reply it came last. The DIVSET check
        // below therefore proves that a row still leads to its own number.
        l->setCurrentRow(1);
        click(d, "cmdOK");
    });
    QString name;
    EXPECT_TRUE(SelectDivision(*broker, name));
    // The name has parentheses of its own, so it must come back whole, without just the station
    // that the list adds.
    EXPECT_EQ(name, QStringLiteral("Main (Old) Site"));
    EXPECT_EQ(setCalls(), QStringList({"44"}));
}

TEST_F(SelectDivisionTest, ChoosingTheCurrentDivisionMakesNoSetCall)
{
    serve({"12", "12^North Clinic^500", "31^East^501"});
    prompts.onForm(QStringLiteral("frmSelectDivision"), [](QDialog &d) {
        QListWidget *l = list(d);
        // The signal is emitted directly for the preselected row, which is the current division
        // 12.
        Q_EMIT l->itemDoubleClicked(l->currentItem()); // a double click is OK
        EXPECT_FALSE(d.isVisible());
    });
    QString name;
    EXPECT_TRUE(SelectDivision(*broker, name));
    EXPECT_EQ(name, QStringLiteral("North Clinic"));
    EXPECT_TRUE(setCalls().isEmpty());
}

TEST_F(SelectDivisionTest, NoDialogForNoneOrOneDivision)
{
    // Entries without a station do not count as listed. With none left, the result depends on the
    // first line: 12 is a current division and gives true, 0 is none and gives false. A single
    // listed division is taken at once, and DIVSET is sent only if it differs from the current
    // one.
    struct Row
    {
        const char *name;
        QStringList lines;
        bool result;
        QString division;
        QStringList setCalls;
    } rows[] = {
        {"none listed, current division", {"12", "12^North^", "31^East^"}, true, "", {}},
        {"none listed, no current division", {"0"}, false, "", {}},
        {"empty reply", {}, false, "", {}},
        {"one other division is set", {"12", "31^East^501"}, true, "East", {"31"}},
        {"one current division", {"31", "31^East^501"}, true, "East", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        {
            QMutexLocker lock(&mutex);
            // The record is shared by the rows, so it is emptied before each; otherwise the 31 set
            // by the fourth row would show up in the fifth.
            divset.clear();
        }
        serve(row.lines);
        QString name;
        EXPECT_EQ(SelectDivision(*broker, name), row.result);
        EXPECT_EQ(name, row.division);
        EXPECT_EQ(setCalls(), row.setCalls);
    }
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(SelectDivisionTest, CancelAndHelp)
{
    serve({"12", "12^North^500", "31^East^501"});
    // The handler appends the parameter it was sent, so this text also checks that the form asks
    // for dialog 501.
    prompts.answer(ui::IDOK, QStringLiteral("Pick where you work. 501"), QStringLiteral("Select Division"));
    prompts.onForm(QStringLiteral("frmSelectDivision"), [](QDialog &d) {
        click(d, "cmdHelp");
        click(d, "cmdCancel");
    });
    QString name;
    EXPECT_FALSE(SelectDivision(*broker, name));
    // Cancel must leave the division on the server as it was, so no DIVSET may have gone out.
    EXPECT_TRUE(setCalls().isEmpty());
    EXPECT_TRUE(prompts.unused().isEmpty());
}
