// The shared health-factor form as the education form opens it in zvDemoHost, when the server
// runs a factor's or a refusal's save and the connection drops before its reply: the user
// reconnects, the form finds the entry on file, says so and closes, and the demo server holds
// each once.

#include "DemoScenario.h"

#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

const QString sharedFactorControl = QStringLiteral("KepTavPatientEd.tavPatEd");
const QString sharedFactorLostTitle = QStringLiteral("No Reply from the Server");

class SharedHealthFactorScenario : public DemoScenario
{
protected:
    // The server handles the next call of Rpc, then closes the connection instead of replying;
    // the user answers Yes to reconnect.
    void loseReplyOf(const char *rpc)
    {
        server.injectFault({'R', QString::fromLatin1(rpc)}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
        prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    }
    int factorsWith(const QString &comment)
    {
        return int(demo.healthFactors().healthFactors(7).filter(QLatin1Char('^') + comment).size());
    }
    int refusalsWith(const QString &comment) { return int(demo.healthFactors().refusals().filter(comment).size()); }
};

} // namespace

TEST_F(SharedHealthFactorScenario, AFactorAndARefusalWhoseRepliesAreLostAreFoundAndStoredOnce)
{
    QWidget *control = open(sharedFactorControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    const int diet = grid->findRow(QStringLiteral("Dm-Diet"), 1);
    ASSERT_GT(diet, 0);
    grid->setFocus();
    grid->setRow(diet); // its education form, where learning factors are added

    prompts.onForm(QStringLiteral("frmAddPatEd"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));

        // A learning factor: stored, its reply lost, found on file; the form closes on it.
        prompts.onForm(QStringLiteral("frmAddHF"), [&](QDialog &hf) {
            ASSERT_TRUE(activate(&hf));
            auto *factors = child<zv::grid::Grid>(&hf, "fgHF");
            factors->setFocus();
            press(&hf, Qt::Key_Right); // the first category opened
            press(&hf, Qt::Key_Down);  // the category the focus marks is chosen
            press(&hf, Qt::Key_Down);  // its first factor
            ASSERT_EQ(factors->textMatrix(factors->row(), 3), QStringLiteral("BLIND"));
            press(&hf, Qt::Key_M, Qt::AltModifier);
            type(QStringLiteral("LOST REPLY FACTOR"));
            loseReplyOf("TAVVHF SET");
            prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the BLIND health factor is on file."),
                           sharedFactorLostTitle);
            EXPECT_TRUE(pressButton(&hf, Qt::Key_A));
            EXPECT_FALSE(hf.isVisible());
        });
        EXPECT_TRUE(pressButton(&form, Qt::Key_H));

        // A refusal, the same way.
        prompts.onForm(QStringLiteral("frmAddHF"), [&](QDialog &hf) {
            ASSERT_TRUE(activate(&hf));
            child<QTabWidget>(&hf, "SSTab1")->setCurrentIndex(1);
            auto *types = child<QListWidget>(&hf, "lstRefusals");
            const QList<QListWidgetItem *> mammogram = types->findItems(QStringLiteral("Mammogram"), Qt::MatchExactly);
            ASSERT_EQ(mammogram.size(), 1);
            mammogram[0]->setCheckState(Qt::Checked);
            ASSERT_EQ(child<QLineEdit>(&hf, "txtItem")->text(), QStringLiteral("MAMMOGRAM")); // the server's one item
            child<QPlainTextEdit>(&hf, "txtRefComment")->setFocus();
            type(QStringLiteral("LOST REPLY REFUSAL"));
            loseReplyOf("TAVVHF SETREF");
            prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the refusal of MAMMOGRAM is on file."),
                           sharedFactorLostTitle);
            EXPECT_TRUE(pressButton(&hf, Qt::Key_A));
            EXPECT_FALSE(hf.isVisible());
        });
        EXPECT_TRUE(pressButton(&form, Qt::Key_H));

        EXPECT_TRUE(pressButton(&form, Qt::Key_C));
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_E));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVVHF SET")), 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVHF SETREF")), 1);
    EXPECT_EQ(factorsWith(QStringLiteral("LOST REPLY FACTOR")), 1);
    EXPECT_EQ(refusalsWith(QStringLiteral("LOST REPLY REFUSAL")), 1);
}
