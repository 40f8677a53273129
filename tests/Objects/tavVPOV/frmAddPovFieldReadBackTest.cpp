/*
 * Checks what the form does when the reply to an edit of a stored diagnosis never comes, one
 * edited field per table row. A row runs twice: first with the store request never run, then with
 * the request run and its reply lost. The form is modal, so the steps are a script that prompts
 * calls while Execute shows it, and the message boxes are queued before the Save that raises them.
 * Both halves share the fixture's server, session() and visit log, so the record and the log have
 * to be reset between them.
 */
#include "VPovFixture.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/tavVPOV/frmAddPov.h"
#include "platform/ui/MessageFlags.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using KepTavVPOV::frmAddPov;
namespace ui = zv::ui;

namespace {

// An injury diagnosis of visit 123 as the server lists it, and the same diagnosis plain.
const QString injury = zv::testkit::DiagnosisAnswers::record(
    {{1, "31"}, {5, "850.0"}, {6, "CONCUSSION"}, {7, "Head injury"}, {8, "PROBABLE"}, {9, "12/01/2026"}, {10, "2"},
     {11, "REVISIT"}, {12, "EMPLOYMENT RELATED"}, {13, "11/30/2026"}, {14, "FALL FROM LADDER~881"},
     {15, "INDUSTRIAL PREMISES~E"}, {16, "PRIMARY"}, {17, "850"}, {19, "123"}});
// Keeps entry 31 on visit 123 but leaves out fields 8 and 10 to 15, so the row that ticks the
// Injury box starts from a record without injury data.
const QString plain = zv::testkit::DiagnosisAnswers::record(
    {{1, "31"}, {5, "850.0"}, {6, "CONCUSSION"}, {7, "Head injury"}, {9, "12/01/2026"}, {16, "SECONDARY"}, {17, "850"},
     {19, "123"}});

// Opens the form on one stored diagnosis, so that a test supplies only the steps taken in it.
class DiagnosisFieldReadBack : public VPovFixture
{
protected:
    // Edits diagnosis 31 in the shown form; script runs on it (and must close it).
    bool edit(std::function<void(frmAddPov &)> script)
    {
        frmAddPov form;
        // Has to be queued before Execute, which shows the form and comes back only once script
        // has closed it.
        prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &) { script(form); });
        QString narrative = QStringLiteral("Head injury");
        QString icd = QStringLiteral("850.0 - Concussion");
        // 31 is field 1 and 850 field 17 of both records, so these arguments agree with whichever
        // record the row puts on the server.
        QString vpov = QStringLiteral("31");
        QString icdIen = QStringLiteral("850");
        bool autoAdd = false;
        bool primary = false;
        return form.Execute(narrative, icd, vpov, icdIen, autoAdd, primary);
    }
};

} // namespace

// An edit of any one field of a diagnosis whose request reached the server and was never
// run is read back as not on file, whatever the field: the form keeps the entries, and the
// next Save stores the edit once. Run with its reply lost, the same edit is on file. The
// Injury box goes both ways.
TEST_F(DiagnosisFieldReadBack, AnEditOfOneFieldThatNeverRanIsNotOnFileAndOneThatRanIs)
{
    const QString set = QStringLiteral("TAVVPOV SET");
    const struct
    {
        const char *name;
        const QString &before;
        std::function<void(frmAddPov &)> change;
        // The boxes quote the narrative as it reads after the change, so only the row that
        // rewrites it overrides this default.
        const char *narrative = "Head injury";
    } rows[] = {
        {"the narrative", injury, [](frmAddPov &f) { f.txtNarrative->setPlainText(QStringLiteral("Head trauma")); }, "Head trauma"},
        {"the onset date", injury, [](frmAddPov &f) { f.pvDat->setValue(QStringLiteral("12/02/2026")); }},
        {"the onset date removed", injury, [](frmAddPov &f) { f.pvDat->setValue(QString()); }},
        {"the stage", injury, [](frmAddPov &f) { f.txtStage->setText(QStringLiteral("3")); }},
        {"the modifier", injury, [](frmAddPov &f) { f.cboModifier->setCurrentIndex(f.cboModifier->findText(QStringLiteral("Suspect"))); }},
        {"the Injury box cleared", injury,
         [](frmAddPov &f) {
             // setChecked does not emit clicked, so the click handler is called by hand.
             f.chkInjury->setChecked(false);
             f.chkInjury_Click();
         }},
        {"the Injury box ticked", plain,
         [](frmAddPov &f) {
             f.chkInjury->setChecked(true);
             f.chkInjury_Click();
         }},
        {"the injury date", injury, [](frmAddPov &f) { f.pvDatInjury->setValue(QStringLiteral("11/29/2026")); }},
        {"the place of injury", injury,
         [](frmAddPov &f) { f.cboPlace->setCurrentIndex(f.cboPlace->findText(QStringLiteral("C - Farm"))); }},
        {"the injury cause", injury, [](frmAddPov &f) { f.setCause(QStringLiteral("FALL FROM CHAIR"), QStringLiteral("882")); }},
        {"what it is associated with", injury,
         [](frmAddPov &f) { f.cboCause->setCurrentIndex(f.cboCause->findText(QStringLiteral("Alcohol Related"))); }},
        {"first visit", injury, [](frmAddPov &f) { f.optFirst[0]->setChecked(true); }},
        {"primary", injury, [](frmAddPov &f) { f.chkPrimary->setChecked(false); }},
    };
    // Makes the stores land in server.diagnoses, which the expectations compare with the row's
    // record.
    server.fileSaves();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Puts back one unedited record, so the edit of an earlier row does not carry over.
        server.diagnoses = {row.before};
        // Hits the first store request only; the second click on Save goes through.
        session().neverRun(set);
        prompts.answer(ui::IDOK,
                       QStringLiteral("The server did not answer, and the change of the diagnosis ") + QString::fromLatin1(row.narrative)
                           + QStringLiteral(" is not on file: nothing was stored. You can save it again."),
                       QStringLiteral("No Reply from the Server"));
        // Copied out by the script, because the form is a local of edit and is gone when edit
        // returns.
        bool keptOpen = false;
        const bool saved = edit([&](frmAddPov &form) {
            row.change(form);
            form.cmdOK->click();
            keptOpen = form.isVisible();
            EXPECT_EQ(server.diagnoses, QStringList{row.before}) << "never run";
            if (keptOpen)
                form.cmdOK->click();
            // Execute does not return while the form is shown, so a failed step still has to end
            // in Cancel.
            if (form.isVisible())
                form.cmdCancel->click();
        });
        EXPECT_TRUE(keptOpen);
        EXPECT_TRUE(saved);
        EXPECT_NE(server.diagnoses, QStringList{row.before}) << "the next Save stores it";
        // Still one record: the edit replaced entry 31 and added none.
        EXPECT_EQ(server.diagnoses.size(), 1);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

        // The same edit run, its reply lost, is on file: the form closes and sends it once.
        server.diagnoses = {row.before};
        // Drops the requests of the first half, so the count of 1 covers this edit alone.
        visit.clearLog();
        session().loseReplies(set);
        prompts.answer(ui::IDOK,
                       QStringLiteral("The server did not answer, but the change of the diagnosis ") + QString::fromLatin1(row.narrative)
                           + QStringLiteral(" is on file."),
                       QStringLiteral("No Reply from the Server"));
        EXPECT_TRUE(edit([&](frmAddPov &form) {
            row.change(form);
            form.cmdOK->click();
            EXPECT_FALSE(form.isVisible());
            if (form.isVisible())
                form.cmdCancel->click();
        }));
        EXPECT_EQ(visit.countOf(set), 1) << "sent once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}
