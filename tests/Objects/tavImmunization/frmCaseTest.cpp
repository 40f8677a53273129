#include "ImmFixture.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/tavImmunization/frmCase.h"
#include "platform/ui/Prompts.h"
#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace zv;
using KepTavImmunization::frmCase;

class CaseDataForm : public ImmFixture
{
protected:
    void run(frmCase &form, std::function<void(frmCase &)> script)
    {
        prompts.onForm(QStringLiteral("frmCase"), [script](QDialog &dialog) { script(static_cast<frmCase &>(dialog)); });
        ui::runModal(form);
    }
    // The fifteen lines of an inactive patient.
    static QStringList inactiveCase()
    {
        QStringList lines(15);
        lines[0] = QStringLiteral("03/04/2023");
        lines[3] = QStringLiteral("MOTHER,MARY");
        lines[4] = QStringLiteral("MANAGER,MIKE");
        lines[5] = QStringLiteral("77");
        lines[6] = QStringLiteral("POSITIVE");
        lines[8] = QStringLiteral("ALASKA");
        lines[10] = QStringLiteral("Speaks Spanish");
        lines[12] = QStringLiteral("Both, Influ & Pneumo");
        lines[14] = QStringLiteral("Deceased");
        return lines;
    }
};

TEST_F(CaseDataForm, TheStoredCaseDataFillsTheFormAndOkStoresItAgain)
{
    imm.caseLines = inactiveCase();
    frmCase form;
    run(form, [&](frmCase &f) {
        EXPECT_TRUE(f.isLoaded());
        EXPECT_TRUE(f.opt[1]->isChecked());
        EXPECT_TRUE(f.fraInactive->isEnabled());
        EXPECT_EQ(f.datInactive->value(), QStringLiteral("03/04/2023"));
        EXPECT_EQ(f.txtParent->text(), QStringLiteral("MOTHER,MARY"));
        EXPECT_EQ(f.txtPrv->text(), QStringLiteral("MANAGER,MIKE"));
        EXPECT_EQ(f.managerTag(), QStringLiteral("77"));
        EXPECT_EQ(f.cboReason->currentText(), QStringLiteral("Deceased"));
        EXPECT_EQ(f.cboInflu->currentText(), QStringLiteral("Both, Influ & Pneumo"));
        // HBsAg matches without case; the others exactly.
        EXPECT_EQ(f.cboMother->currentText(), QStringLiteral("Positive"));
        // A "^" in a free text goes; the pieces keep their places.
        f.txtOther->setText(QStringLiteral("a^b"));
        click(f, "cmdOk");
    });
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVIMM GETCASE")), QStringList{"7"});
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVIMM SETREG")),
              QStringLiteral("7^77^MOTHER,MARY^ab^^03/04/2023^d^ALASKA^3^P"));
}

TEST_F(CaseDataForm, ActiveClearsTheInactiveFieldsAndUnmatchedTextsChooseNothing)
{
    QStringList lines = inactiveCase();
    lines[6] = QStringLiteral("unknown");
    lines[12] = QStringLiteral("BOTH, INFLU & PNEUMO");
    lines[14] = QStringLiteral("deceased");
    imm.caseLines = lines;
    frmCase form;
    run(form, [&](frmCase &f) {
        EXPECT_EQ(f.cboReason->currentIndex(), -1);
        EXPECT_EQ(f.cboInflu->currentIndex(), -1);
        EXPECT_EQ(f.cboMother->currentText(), QStringLiteral("Unknown"));
        f.opt[0]->click();
        EXPECT_FALSE(f.fraInactive->isEnabled());
        EXPECT_EQ(f.datInactive->value(), QString());
        EXPECT_EQ(f.txtMoved->text(), QString());
        // Typed text that is no entry of the list counts as none.
        f.cboMother->setEditText(QStringLiteral("Maybe"));
        click(f, "cmdOk");
    });
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVIMM SETREG")), QStringLiteral("7^77^MOTHER,MARY^Speaks Spanish^1^^^^^"));
}

TEST_F(CaseDataForm, InactiveFillsTodayAndMovesToTheReason)
{
    frmCase form;
    run(form, [&](frmCase &f) {
        EXPECT_TRUE(f.opt[0]->isChecked());
        testkit::activate(&f);
        f.opt[1]->click();
        EXPECT_EQ(f.datInactive->value(), QStringLiteral("01/15/2024"));
        EXPECT_TRUE(f.cboReason->hasFocus());
        f.cboReason->setCurrentIndex(1);
        f.cboInflu->setCurrentIndex(4);
        click(f, "cmdOk");
    });
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVIMM SETREG")), QStringLiteral("7^^^^^01/15/2024^t^^4^"));
}

TEST_F(CaseDataForm, AReplyThatCannotBeReadKeepsOkFromBlankingTheRecord)
{
    struct Case
    {
        const char *name;
        std::function<void(testkit::VisitFixture &)> answer;
        const char *box; // expected message part, "" none
        bool okEnabled;
    } cases[] = {
        {"a failed call", [](testkit::VisitFixture &v) { v.onFailure(QStringLiteral("TAVVIMM GETCASE"), QStringLiteral("down")); },
         "Error in remote procedure call: TAVVIMM GETCASE", false},
        {"an error reply", [](testkit::VisitFixture &v) { v.onText(QStringLiteral("TAVVIMM GETCASE"), QStringLiteral("-1^No such patient")); },
         "No such patient", false},
        {"an empty reply", [](testkit::VisitFixture &v) { v.onText(QStringLiteral("TAVVIMM GETCASE"), QString()); }, "", true},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        row.answer(visit);
        if (*row.box)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.box));
        frmCase form;
        run(form, [&](frmCase &f) {
            EXPECT_EQ(f.cmdOk->isEnabled(), row.okEnabled);
            EXPECT_TRUE(f.opt[0]->isChecked());
            f.reject();
        });
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETREG")), 0);
    }
}

TEST_F(CaseDataForm, AShortReplyFillsWhatItHas)
{
    imm.caseLines = {QString(), QString(), QString(), QStringLiteral("PARENT"), QStringLiteral("MGR"), QStringLiteral("5")};
    frmCase form;
    run(form, [&](frmCase &f) {
        EXPECT_TRUE(f.isLoaded());
        EXPECT_EQ(f.txtParent->text(), QStringLiteral("PARENT"));
        EXPECT_EQ(f.txtPrv->text(), QStringLiteral("MGR"));
        EXPECT_EQ(f.txtOther->text(), QString());
        EXPECT_TRUE(f.cmdOk->isEnabled());
        f.reject();
    });
    // A first line that is no date leaves the patient active.
    imm.caseLines = inactiveCase();
    imm.caseLines[0] = QStringLiteral("SOMETIME");
    frmCase second;
    run(second, [&](frmCase &f) {
        EXPECT_TRUE(f.opt[0]->isChecked());
        f.reject();
    });
}

TEST_F(CaseDataForm, AFailedOrRefusedSaveKeepsTheFormOpen)
{
    frmCase form;
    run(form, [&](frmCase &f) {
        f.txtParent->setText(QStringLiteral("P"));
        visit.onFailure(QStringLiteral("TAVVIMM SETREG"), QStringLiteral("link down"));
        prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVIMM SETREG"))
            .during([&] { session().fireServerEvent(QStringLiteral("TKC.7.IMM")); });
        click(f, "cmdOk");
        EXPECT_TRUE(f.isVisible());
        visit.onText(QStringLiteral("TAVVIMM SETREG"), QStringLiteral("-1^Registry locked"));
        prompts.answer(ui::IDOK, QStringLiteral("Registry locked"), QStringLiteral("Error")).during([&] { clock.advance(3000); });
        click(f, "cmdOk");
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.txtParent->text(), QStringLiteral("P"));
        visit.onText(QStringLiteral("TAVVIMM SETREG"), QStringLiteral("1"));
        click(f, "cmdOk");
    });
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(CaseDataForm, TheManagerIsLookedUpOnTheCaseManagerList)
{
    visit.dicLookups.insert(QStringLiteral("200^SMI^^^250^^I $D(~QOMGR(Y)),$$ACTPRV(Y)^^.01"), {QStringLiteral("88^^SMITH,CASE")});
    frmCase form;
    run(form, [&](frmCase &f) {
        // Typed and never left: OK looks it up first.
        testkit::typeInto(f.txtPrv, QStringLiteral("smi"));
        prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) { click(lookup, "cmdSelect"); });
        testkit::clickWithMouse(f.cmdOk);
    });
    EXPECT_EQ(form.result(), QDialog::Accepted) << visit.argumentsOf(QStringLiteral("TAVUTL DICLKUP")).join(" | ").toStdString();
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVIMM SETREG")).section(QLatin1Char('^'), 1, 1), QStringLiteral("88"));
}

TEST_F(CaseDataForm, EachAccessKeyReachesOneControl)
{
    imm.caseLines = inactiveCase();
    frmCase form;
    run(form, [&](frmCase &f) {
        EXPECT_EQ(testkit::duplicateMnemonics(f), QStringList());
        f.reject();
    });
}
