// The personal health control in zvDemoHost when the server runs a store or a delete and the
// connection drops before its reply: the user reconnects, the form or the control reads back
// what the step changed and says so, and the demo server holds each record once.

#include "DemoScenario.h"

#include "Objects/tavRepHist/RepHistClassIds.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString lostReplyHealthProgId = KEPtavRepHist::ids::keptavRepHistCtrlProgId();

class PersonalHealthLostReplyScenario : public DemoScenario
{
protected:
    static int rowOf(const zv::grid::Grid *grid, const QString &key) { return std::max(0, grid->findRowData(key, 1)); }
    void loseTheReplyOf(const QString &rpc)
    {
        server.injectFault({'R', rpc}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
        prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    }
    // The patient's asthma records that are not the demo data's own.
    QStringList addedAsthma()
    {
        QStringList out;
        for (const QString &r : demo.personalHistory().records(QStringLiteral("TAVVAST"), 7)) {
            if (r.section(QLatin1Char('^'), 0, 0) != QLatin1String("903"))
                out << r;
        }
        return out;
    }
};

} // namespace

TEST_F(PersonalHealthLostReplyScenario, AnAsthmaRecordAddedChangedAndDeletedWithItsRepliesLostIsHeldOnceAndSaidSo)
{
    QWidget *control = open(lostReplyHealthProgId);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    auto *types = child<QComboBox>(control, "cboType");
    ASSERT_TRUE(grid && types);
    types->setCurrentIndex(types->findText(QStringLiteral("Asthma Status")));

    // Added as "Moderate Persistent", the reply lost: the form closes on what the read-back
    // found, so no second OK files it again.
    loseTheReplyOf(QStringLiteral("TAVVAST SET"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the asthma record is on file."),
                   QStringLiteral("No Reply from the Server"));
    bool closed = false;
    prompts.onForm(QStringLiteral("frmAsthma"), [&](QDialog &form) {
        child<QComboBox>(&form, "cboSeverity")->setCurrentIndex(2);
        EXPECT_TRUE(pressButton(&form, Qt::Key_O));
        closed = !form.isVisible();
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    EXPECT_TRUE(closed);
    ASSERT_EQ(addedAsthma().size(), 1);
    EXPECT_TRUE(addedAsthma().front().contains(QStringLiteral("MODERATE PERSISTENT|3")));
    const QString key = QStringLiteral("AS^") + addedAsthma().front().section(QLatin1Char('^'), 0, 0);
    ASSERT_GT(rowOf(grid, key), 0) << "the list is read again at once";

    // Changed, the reply lost again: the record read back differs from what the form loaded.
    grid->setRow(rowOf(grid, key));
    loseTheReplyOf(QStringLiteral("TAVVAST SET"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the asthma record is on file."));
    prompts.onForm(QStringLiteral("frmAsthma"), [&](QDialog &form) {
        child<QLineEdit>(&form, "txt(2)")->setText(QStringLiteral("420"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_O));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_E));
    ASSERT_EQ(addedAsthma().size(), 1);
    EXPECT_EQ(addedAsthma().front().section(QLatin1Char('^'), 6, 6), QStringLiteral("420"));
    EXPECT_TRUE(grid->textMatrix(rowOf(grid, key), 1).contains(QLatin1String("PEF=420")));

    // Deleted with the patient inactivated, the registry's reply lost: the registry read again
    // says it went, the delete follows, and the registry is sent once.
    grid->setRow(rowOf(grid, key));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the selected Asthma Status record?"));
    prompts.answer(zv::ui::IDYES, QStringLiteral("inactivate this patient from the asthma registry?"));
    loseTheReplyOf(QStringLiteral("TAVVAST SETREG"));
    prompts.answer(zv::ui::IDOK,
                   QStringLiteral("The server did not answer, but the patient's Inactive status in the asthma registry is on file."));
    ASSERT_TRUE(pressButton(control, Qt::Key_D));
    EXPECT_FALSE(demo.personalHistory().inAsthmaRegistry());
    EXPECT_TRUE(addedAsthma().isEmpty());
    EXPECT_EQ(calls(QStringLiteral("TAVVAST SETREG")), 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVAST DEL")), 1);
    ASSERT_TRUE(pollUntil([&] { return rowOf(grid, key) == 0; }));
}

// A delete whose own reply is lost: the list read again says the record went.
TEST_F(PersonalHealthLostReplyScenario, ADeleteWhoseReplyIsLostIsReadBackAndSaidSo)
{
    QWidget *control = open(lostReplyHealthProgId);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    const QString key = QStringLiteral("REF^905");
    ASSERT_GT(rowOf(grid, key), 0);
    grid->setRow(rowOf(grid, key));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the selected Refusal record?"));
    loseTheReplyOf(QStringLiteral("TAVREF DEL"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the Refusal record was deleted."));
    ASSERT_TRUE(pressButton(control, Qt::Key_D));
    EXPECT_TRUE(demo.personalHistory().refusals(7).isEmpty());
    EXPECT_EQ(calls(QStringLiteral("TAVREF DEL")), 1);
    EXPECT_EQ(rowOf(grid, key), 0);
}
