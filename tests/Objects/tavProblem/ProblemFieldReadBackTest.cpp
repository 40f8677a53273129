#include "ProblemFixture.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/UpDown.h"
#include "Objects/tavProblem/frmAddProblem.h"

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using namespace KepTavProblem;

using ProblemFieldReadBack = ProblemFixture;

// An edit of any one field of a problem whose request reached the server and was never run
// is read back as not on file, whatever the field (the onset date to a month, to another day
// or removed among them): the form keeps the entries and the next Save stores the edit once.
// Run with its reply lost, the same edit is on file and is sent once.
TEST_F(ProblemFieldReadBack, AnEditOfOneFieldThatNeverRanIsNotOnFileAndOneThatRanIs)
{
    const QString set = QStringLiteral("TAVPROB SET");
    const QString lost = QStringLiteral("No Reply from the Server");
    const struct
    {
        const char *name;
        std::function<void(frmAddProblem &)> change;
        const char *narrative = "ASTHMA";
    } rows[] = {
        {"the narrative", [](frmAddProblem &f) { f.txtNarrative->setPlainText(QStringLiteral("WHEEZING")); }, "WHEEZING"},
        {"the onset date to a month", [](frmAddProblem &f) { f.zvDat->setValue(QStringLiteral("03/2024")); }},
        {"the onset date to another day", [](frmAddProblem &f) { f.zvDat->setValue(QStringLiteral("03/05/2024")); }},
        {"the onset date removed", [](frmAddProblem &f) { f.zvDat->setValue(QString()); }},
        {"inactive", [](frmAddProblem &f) { f.optStatus[2]->click(); }},
        {"personal history", [](frmAddProblem &f) { f.optStatus[3]->click(); }},
        {"family history", [](frmAddProblem &f) { f.optStatus[4]->click(); }},
        {"the priority", [](frmAddProblem &f) { f.udPriority->setValue(2); }},
        {"the problem ID", [](frmAddProblem &f) { f.txtProbNum->setText(QStringLiteral("11")); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.problems(7) = {problem(QStringLiteral("101"), QStringLiteral("B-10"), QStringLiteral("HYPERTENSION")),
                              problem(QStringLiteral("103"), QStringLiteral("B-4"), QStringLiteral("ASTHMA"))};
        const QString before = server.problem(QStringLiteral("103"))->record();
        create();
        ctl->cboProblems->setCurrentIndex(0); // every problem
        const QString change = QStringLiteral("the change of the problem ") + QString::fromLatin1(row.narrative);

        // Never run: not on file, and the next Save stores it.
        session().clearCalls();
        session().neverRun(set);
        prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, and ") + change
                                         + QStringLiteral(" is not on file: nothing was stored. You can save it again."),
                       lost);
        bool keptOpen = false;
        prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &d) {
            auto &f = static_cast<frmAddProblem &>(d);
            row.change(f);
            f.cmdOK->click();
            keptOpen = f.isVisible();
            EXPECT_EQ(server.problem(QStringLiteral("103"))->record(), before) << "never run";
            if (keptOpen)
                f.cmdOK->click();
            if (f.isVisible())
                f.cmdCancel->click();
        });
        select({QStringLiteral("103")});
        ctl->cmd[1]->click();
        EXPECT_TRUE(keptOpen);
        EXPECT_NE(server.problem(QStringLiteral("103"))->record(), before) << "the next Save stores it";
        EXPECT_EQ(callCount(set), 2) << "the call never run, and the next Save's";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        site.terminate();

        // Run, its reply lost: on file, sent once.
        server.problems(7) = {problem(QStringLiteral("101"), QStringLiteral("B-10"), QStringLiteral("HYPERTENSION")),
                              problem(QStringLiteral("103"), QStringLiteral("B-4"), QStringLiteral("ASTHMA"))};
        session().clearCalls();
        create();
        ctl->cboProblems->setCurrentIndex(0);
        session().loseReplies(set);
        prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but ") + change + QStringLiteral(" is on file."), lost);
        prompts.onForm(QStringLiteral("frmAddProblem"), [&](QDialog &d) {
            auto &f = static_cast<frmAddProblem &>(d);
            row.change(f);
            f.cmdOK->click();
            EXPECT_FALSE(f.isVisible());
            if (f.isVisible())
                f.cmdCancel->click();
        });
        select({QStringLiteral("103")});
        ctl->cmd[1]->click();
        EXPECT_EQ(callCount(set), 1) << "sent once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        site.terminate();
        session().clearCalls();
    }
}
