// The immunization record and its forms in zvDemoHost through the real broker on the demo server,
// where what the user is told must be what the server holds: a vaccination found on file after a
// lost reply while another patient is committed, edits that reached the server and were never run,
// a contraindication whose reply is lost before its vaccination is sent, and the same reaction
// chosen again after it was cleared.

#include "LostReplyDemo.h"

#include "Objects/shared/LostReply.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/demo/DemoRecords.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

using zv::testkit::Fault;
namespace demo = zv::testkit::demo;

const QString readBackControl = QStringLiteral("KepTavImmunization.tavImm");
constexpr int ReadBackInfluenza = 1;
constexpr int ReadBackPneumococcal = 2;
constexpr int ReadBackFever = 3;

class ImmunizationReadBackScenario : public LostReplyDemo
{
protected:
    static void push(QWidget *parent, const char *name)
    {
        auto *b = child<QPushButton>(parent, name);
        ASSERT_TRUE(b);
        ASSERT_TRUE(b->isEnabled()) << name;
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    }
    static void choose(QDialog &lookup, const QString &text)
    {
        ASSERT_TRUE(activate(&lookup));
        auto *grid = child<zv::grid::Grid>(&lookup, "fgLookup");
        ASSERT_TRUE(grid);
        int row = -1;
        for (int r = 1; r < grid->rows() && row < 0; ++r) {
            for (int c = 0; c < grid->cols(); ++c) {
                if (grid->textMatrix(r, c) == text)
                    row = r;
            }
        }
        ASSERT_GT(row, 0) << text.toStdString();
        grid->setRow(row);
        QTest::keyClick(child<QPushButton>(&lookup, "cmdSelect"), Qt::Key_Space);
    }
    static int rowWith(const zv::grid::Grid *grid, const QString &text, int col) { return std::max(0, grid->findRow(text, col)); }
    static void ok(QDialog &form) { QTest::keyClick(child<QPushButton>(&form, "cmdAdd"), Qt::Key_Space); }
    static void react(QDialog &form, const QString &reaction)
    {
        auto *box = child<QComboBox>(&form, "cboReaction");
        box->setCurrentIndex(box->findText(reaction));
    }

    int vaccinations(int vaccine)
    {
        int n = 0;
        for (const auto &v : demo.vaccinations().immunizations(demo::visit.ien))
            n += v.vaccine == vaccine;
        return n;
    }
    int feverContraindications(int vaccine)
    {
        int n = 0;
        for (const auto &c : demo.vaccinations().contraindications(demo::patient.dfn))
            n += c.vaccine == vaccine && c.reason == ReadBackFever;
        return n;
    }
    QString influenzaReaction()
    {
        for (const auto &v : demo.vaccinations().immunizations(demo::visit.ien)) {
            if (v.vaccine == ReadBackInfluenza)
                return v.reaction;
        }
        return {};
    }
    // Opens the influenza vaccination of the first patient's visit for an edit run by Script.
    void editInfluenza(QWidget *control, std::function<void(QDialog &)> script)
    {
        auto *grid = child<zv::grid::Grid>(control, "fgData");
        ASSERT_TRUE(pollUntil([&] { return rowWith(grid, QStringLiteral("INFLUENZA"), 0) > 0; }));
        grid->setFocus();
        grid->setRow(rowWith(grid, QStringLiteral("INFLUENZA"), 0));
        prompts.onForm(QStringLiteral("frmVaccination"), std::move(script));
        push(control, "cmd(1)");
    }
    void foundOnFileThenChange(bool behindTheQuestion);
};

} // namespace

// A new PNEUMOCOCCAL PPSV23 whose reply is lost is found on file; the host commits the child
// behind that box, or behind "Do you wish to reconnect?". The last words say the vaccination is
// on file for the patient the form began with, and name the one on screen now.
void ImmunizationReadBackScenario::foundOnFileThenChange(bool behindTheQuestion)
{
    {
        QWidget *control = open(readBackControl);
        ASSERT_TRUE(control);
        const int before = vaccinations(ReadBackPneumococcal);
        const QString stands = QStringLiteral("The PNEUMOCOCCAL PPSV23 vaccination is on file for DEMO,PATIENT ONE; the patient is now "
                                              "DEMO,CHILD TWO.");
        const auto change = [this] { EXPECT_TRUE(window->changePatient(demo::child.dfn)); };
        server.injectFault({'R', QStringLiteral("TAVVIMM SET")}, Fault::dropping(Fault::Drop::CloseAfterRead));
        if (behindTheQuestion) {
            prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost")).during(change);
            prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer. ") + stands, modShared::LostReplyTitle());
        } else {
            prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
            prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the PNEUMOCOCCAL PPSV23 vaccination is on file."),
                           modShared::LostReplyTitle())
                .during(change);
            prompts.answer(zv::ui::IDOK, stands, QStringLiteral("Patient Changed"));
        }
        prompts.onForm(QStringLiteral("frmLookupImm"), [](QDialog &lookup) { choose(lookup, QStringLiteral("PNEUMOCOCCAL PPSV23")); });
        prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &form) {
            ok(form);
            EXPECT_FALSE(form.isVisible());
        });
        const qsizetype shown = prompts.messages().size();
        push(control, "cmd(0)");
        ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
        for (const QString &text : prompts.messages().mid(shown))
            EXPECT_FALSE(text.contains(QStringLiteral("nothing was saved"))) << qPrintable(text);
        EXPECT_EQ(vaccinations(ReadBackPneumococcal), before + 1) << "stored once, for the first patient";
        EXPECT_EQ(calls(QStringLiteral("TAVVIMM SET")), 1);
    }
}

TEST_F(ImmunizationReadBackScenario, AVaccinationFoundOnFileIsNamedForThePatientItWasStoredForWhenItChangesBehindTheBox)
{
    foundOnFileThenChange(false);
}

TEST_F(ImmunizationReadBackScenario, AVaccinationFoundOnFileIsNamedForThePatientItWasStoredForWhenItChangesBehindTheQuestion)
{
    foundOnFileThenChange(true);
}

// An edit of the influenza vaccination's VIS date alone that reached the server and was never
// run: the read-back compares every field sent, finds the old date, says it is not on file, and
// the form stays for OK, which stores it.
TEST_F(ImmunizationReadBackScenario, ANeverRunEditOfTheVisDateAloneIsNotTakenForOnFile)
{
    QWidget *control = open(readBackControl);
    ASSERT_TRUE(control);
    neverRunNext(QStringLiteral("TAVVIMM SET"),
                 QStringLiteral("The server did not answer, and the change to the INFLUENZA vaccination is not on file: nothing was "
                                "stored. You can save it again."));
    const QDate sheet(2024, 8, 7);
    editInfluenza(control, [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *date = child<QLineEdit>(child<QWidget>(&form, "zvDatVis"), "txtDate");
        date->setFocus();
        date->selectAll();
        type(sheet.toString(QStringLiteral("MM/dd/yyyy")));
        ASSERT_EQ(date->text(), sheet.toString(QStringLiteral("MM/dd/yyyy")));
        child<QLineEdit>(&form, "txtPrv")->setFocus();
        ok(form);
        ASSERT_TRUE(form.isVisible()) << "not on file: the entries stay for OK";
        ok(form);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(calls(QStringLiteral("TAVVIMM SET")), 1) << "the one never run is not counted: the server never read it";
    for (const auto &v : demo.vaccinations().immunizations(demo::visit.ien)) {
        if (v.vaccine == ReadBackInfluenza)
            EXPECT_EQ(v.informationSheet, sheet);
    }
}

// The case data's inactive reason alone changed, Moved Elsewhere to Deceased, the store reaching
// the server and never run: not on file, and the server keeps Moved Elsewhere.
TEST_F(ImmunizationReadBackScenario, ANeverRunEditOfTheCaseDataInactiveReasonAloneIsNotTakenForOnFile)
{
    QWidget *control = open(readBackControl);
    ASSERT_TRUE(control);
    const auto reason = [](QDialog &form, const QString &text) {
        auto *box = child<QComboBox>(&form, "cboReason");
        box->setCurrentIndex(box->findText(text));
    };
    // Made inactive, moved elsewhere.
    prompts.onForm(QStringLiteral("frmCase"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        QTest::keyClick(child<QRadioButton>(&form, "opt(1)"), Qt::Key_Space);
        reason(form, QStringLiteral("Moved Elsewhere"));
        QTest::keyClick(child<QPushButton>(&form, "cmdOk"), Qt::Key_Space);
        EXPECT_FALSE(form.isVisible());
    });
    push(control, "cmdVac(3)");
    ASSERT_EQ(demo.vaccinations().caseReason(demo::patient.dfn), QStringLiteral("m"));

    neverRunNext(QStringLiteral("TAVVIMM SETREG"),
                 QStringLiteral("The server did not answer, and the patient's case data is not on file: nothing was stored."));
    prompts.onForm(QStringLiteral("frmCase"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        ASSERT_EQ(child<QComboBox>(&form, "cboReason")->currentText(), QStringLiteral("Moved Elsewhere"));
        reason(form, QStringLiteral("Deceased"));
        QTest::keyClick(child<QPushButton>(&form, "cmdOk"), Qt::Key_Space);
        ASSERT_TRUE(form.isVisible()) << "not on file: the entries stay for OK";
        QTest::keyClick(child<QPushButton>(&form, "cmdCancel"), Qt::Key_Space);
    });
    push(control, "cmdVac(3)");
    EXPECT_EQ(demo.vaccinations().caseReason(demo::patient.dfn), QStringLiteral("m"));
}

// With no fault at all: the influenza vaccination edited with the reaction FEVER (its
// contraindication stored), edited again with None, and again with FEVER. The patient's list as
// the server holds it shows FEVER for INFLUENZA: the user is asked, No the default, and No keeps it once.
TEST_F(ImmunizationReadBackScenario, TheReactionSetClearedAndSetAgainAsksBeforeASecondContraindication)
{
    QWidget *control = open(readBackControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    const char *const reactions[] = {"FEVER", "None", "FEVER"};
    for (const char *reaction : reactions) {
        SCOPED_TRACE(reaction);
        const int gets = calls(QStringLiteral("TAVVIMM SET"));
        if (QByteArray(reaction) == "FEVER" && feverContraindications(ReadBackInfluenza) > 0)
            prompts.answer(zv::ui::IDNO, QStringLiteral("FEVER for INFLUENZA is already a contraindication of this patient. Add it again?"),
                           QStringLiteral("Contraindication on File"));
        editInfluenza(control, [&](QDialog &form) {
            react(form, QString::fromLatin1(reaction));
            ok(form);
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_EQ(calls(QStringLiteral("TAVVIMM SET")), gets + 1);
        const QString shown = QByteArray(reaction) == "None" ? QString() : QString::fromLatin1(reaction);
        ASSERT_TRUE(pollUntil([&] { return grid->textMatrix(rowWith(grid, QStringLiteral("INFLUENZA"), 0), 4) == shown; }));
    }
    EXPECT_EQ(feverContraindications(ReadBackInfluenza), 1);
    EXPECT_EQ(influenzaReaction(), QStringLiteral("6"));
    bool asked = false;
    for (const auto &box : prompts.shown()) {
        if (box.caption == QLatin1String("Contraindication on File")) {
            asked = true;
            EXPECT_TRUE(box.flags & zv::ui::MB_DEFBUTTON2) << "No is the default";
        }
    }
    EXPECT_TRUE(asked);
}

// The contraindication goes before the vaccination. Its reply lost and the read-back's reply lost
// in its turn: the box names the vaccination not sent and the form keeps the entries; the next OK
// finds the contraindication and sends the vaccination alone.
TEST_F(ImmunizationReadBackScenario, TwoRepliesLostInARowNameTheVaccinationNotSentAndTheNextOkSendsOnlyIt)
{
    QWidget *control = open(readBackControl);
    ASSERT_TRUE(control);
    server.injectFault({'R', QStringLiteral("TAVVIMM SETCONT")}, Fault::dropping(Fault::Drop::CloseAfterRead));
    // The list read before the store has gone by: the read-back's reply is the next one lost.
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost")).during([&] {
        server.injectFault({'R', QStringLiteral("TAVVIMM GET")}, Fault::dropping(Fault::Drop::CloseAfterRead));
    });
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDOK,
                   QStringLiteral("Not sent until that is known: the change to the INFLUENZA vaccination. OK looks for the "
                                  "contraindication on the server first and sends only what is missing"),
                   modShared::LostReplyTitle());
    editInfluenza(control, [&](QDialog &form) {
        react(form, QStringLiteral("FEVER"));
        ok(form);
        ASSERT_TRUE(form.isVisible());
        EXPECT_EQ(child<QComboBox>(&form, "cboReaction")->currentText(), QStringLiteral("FEVER")) << "the entries are kept";
        EXPECT_EQ(calls(QStringLiteral("TAVVIMM SET")), 0);
        ok(form);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(calls(QStringLiteral("TAVVIMM SETCONT")), 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVIMM SET")), 1);
    EXPECT_EQ(feverContraindications(ReadBackInfluenza), 1);
    EXPECT_EQ(influenzaReaction(), QStringLiteral("6"));
}

// The contraindication's reply lost and No to reconnecting: the form stays open with its
// entries, naming the vaccination not sent, its box offering the sign-on. Signed on from it, the
// contraindication is found on file and the vaccination alone is sent: none is stored twice.
TEST_F(ImmunizationReadBackScenario, NoToReconnectKeepsTheFormAndSigningOnFromItsBoxStoresNoSecondContraindication)
{
    QWidget *control = open(readBackControl);
    ASSERT_TRUE(control);
    server.injectFault({'R', QStringLiteral("TAVVIMM SETCONT")}, Fault::dropping(Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDRETRY, QStringLiteral("Not sent until that is known: the change to the INFLUENZA vaccination."),
                   modShared::LostReplyTitle());
    bool closed = false;
    editInfluenza(control, [&](QDialog &form) {
        react(form, QStringLiteral("FEVER"));
        ok(form);
        closed = !form.isVisible();
    });
    ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_TRUE(closed) << "saved once signed on";
    EXPECT_TRUE(host->broker().Connected());
    const QStringList shown = prompts.messages();
    ASSERT_EQ(shown.size(), 2) << qPrintable(shown.join(u'|'));
    EXPECT_TRUE(shown[1].contains(QStringLiteral("The form stays open with your entries"))) << qPrintable(shown[1]);
    EXPECT_EQ(calls(QStringLiteral("TAVVIMM SETCONT")), 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVIMM SET")), 1);
    EXPECT_EQ(feverContraindications(ReadBackInfluenza), 1);
    EXPECT_EQ(influenzaReaction(), QStringLiteral("6"));
}
