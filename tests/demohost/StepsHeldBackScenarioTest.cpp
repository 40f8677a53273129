// A store of several steps whose first reply is lost with the connection and the user answering
// No to reconnecting, in zvDemoHost through the real broker: the box names each later step not
// sent and says when it goes (a problem's form first waits with the entries, and says it when
// the user gives it up), and once signed on again (Session > Sign On Again...) the list finds
// the first step on file and sends only what is missing: a new problem's note, a new
// diagnosis's provider step.

#include "DemoScenario.h"

#include "Objects/shared/LostReply.h"
#include "Objects/tavProblem/ProblemClassIds.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using zv::testkit::Fault;

class StepsHeldBackScenario : public DemoScenario
{
protected:
    // The next call of Rpc is run by the server, then its connection closes before the reply;
    // the user declines to reconnect. Told, a part of the command's box, is answered OK; then
    // the host's box about the connection, answered Yes (sign on again) after Meanwhile looked.
    void loseAndDecline(const QString &rpc, const QString &told, const std::function<void()> &meanwhile)
    {
        server.injectFault({'R', rpc}, Fault::dropping(Fault::Drop::CloseAfterRead));
        prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
        prompts.answer(zv::ui::IDOK, told, modShared::LostReplyTitle());
        prompts.answer(zv::ui::IDYES, QStringLiteral("you chose not to reconnect"), QStringLiteral("zvDemoHost")).during(meanwhile);
    }
    QString problemRecord(const QString &narrative)
    {
        for (const QString &record : demo.problems().problems(7)) {
            if (record.section(u'^', 5, 5) == narrative)
                return record;
        }
        return {};
    }
};

} // namespace

TEST_F(StepsHeldBackScenario, ANewProblemsNoteHeldBackWhileSignedOffGoesOnceAfterSigningOnAgain)
{
    QWidget *control = open(KepTavProblem::tavProblemProgId());
    ASSERT_TRUE(control);
    const QString told = QStringLiteral("Not sent until that is known: its note. It goes once the problem LOW BACK PAIN is found on "
                                        "file: after you sign on again, or at the list's next command.");
    prompts.onForm(QStringLiteral("frmAddProblem"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        child<QPlainTextEdit>(&form, "txtNarrative")->setPlainText(QStringLiteral("LOW BACK PAIN"));
        child<QPlainTextEdit>(&form, "txtNotes")->setPlainText(QStringLiteral("WORSE WHEN SITTING"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_TRUE(form.isVisible()) << "the form waits with the entries, the sign-on offered in its box";
        // The user gives the form up: the note waits with the list.
        ASSERT_TRUE(activate(&form));
        EXPECT_TRUE(pressButton(&form, Qt::Key_C));
        EXPECT_FALSE(form.isVisible());
    });
    prompts.answer(zv::ui::IDOK, QStringLiteral("Your entries are kept: once you are signed on again, Save looks for it first"),
                   modShared::LostReplyTitle());
    loseAndDecline(QStringLiteral("TAVPROB SET"), told, [&] {
        // The problem is there, its note not yet.
        EXPECT_FALSE(host->broker().Connected());
        EXPECT_EQ(calls(QStringLiteral("TAVPRBN SET")), 0);
        EXPECT_TRUE(problemRecord(QStringLiteral("LOW BACK PAIN")).section(u'^', 10, 10).isEmpty());
    });
    prompts.answer(zv::ui::IDOK, QStringLiteral("The problem LOW BACK PAIN is on file; sent now: its note."), modShared::LostReplyTitle());
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_TRUE(host->broker().Connected());
    EXPECT_EQ(calls(QStringLiteral("TAVPROB SET")), 1) << "the problem is never sent again";
    EXPECT_EQ(calls(QStringLiteral("TAVPRBN SET")), 1);
    EXPECT_EQ(problemRecord(QStringLiteral("LOW BACK PAIN")).section(u'^', 10, 10), QStringLiteral("WORSE WHEN SITTING"));
    const QStringList shown = prompts.messages();
    EXPECT_TRUE(shown.filter(told).size() == 1) << qPrintable(shown.join(u'|'));
}

TEST_F(StepsHeldBackScenario, ANewDiagnosissProviderStepHeldBackWhileSignedOffGoesOnceAfterSigningOnAgain)
{
    QWidget *control = open(QStringLiteral("KepTavVPOV.tavVPOV"));
    ASSERT_TRUE(control);
    const QString told = QStringLiteral("Not sent until that is known: the change of the visit's primary provider. It goes once the "
                                        "diagnosis Cough is found on file: after you sign on again, or at the list's next command.");
    const int providerSteps = calls(QStringLiteral("TAVVPRV SETVPRV"));
    prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &lookup) {
        QTest::keyClick(lookup.findChild<QPushButton *>(QStringLiteral("cmdSelect")), Qt::Key_Space);
    });
    prompts.onForm(QStringLiteral("frmAddPov"), [](QDialog &form) {
        auto *icd = form.findChild<QLineEdit *>(QStringLiteral("txtIcd"));
        QTest::keyClicks(icd, QStringLiteral("cough"));
        QTest::keyClick(icd, Qt::Key_Return);
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::Key_Space);
        EXPECT_TRUE(form.isVisible()) << "the form waits with the entries, the sign-on offered in its box";
        // The user gives the form up: what follows the diagnosis waits with the list.
        QTest::keyClick(form.findChild<QPushButton *>(QStringLiteral("cmdCancel")), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    prompts.answer(zv::ui::IDOK, QStringLiteral("Your entries are kept: once you are signed on again, Save looks for it first"),
                   modShared::LostReplyTitle());
    loseAndDecline(QStringLiteral("TAVVPOV SET"), told, [&] {
        EXPECT_FALSE(host->broker().Connected());
        EXPECT_EQ(calls(QStringLiteral("TAVVPRV SETVPRV")), providerSteps);
    });
    prompts.answer(zv::ui::IDOK, QStringLiteral("The diagnosis Cough is on file; sent now: the change of the visit's primary provider."),
                   modShared::LostReplyTitle());
    QTest::keyClick(child<QPushButton>(control, "cmd(0)"), Qt::Key_Space);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_TRUE(host->broker().Connected());
    EXPECT_EQ(calls(QStringLiteral("TAVVPOV SET")), 1) << "the diagnosis is never sent again";
    EXPECT_EQ(calls(QStringLiteral("TAVVPRV SETVPRV")), providerSteps + 1);
    int coughs = 0;
    for (const auto &d : demo.diagnoses().diagnoses(456))
        coughs += d.icdIen == 13;
    EXPECT_EQ(coughs, 1);
}
