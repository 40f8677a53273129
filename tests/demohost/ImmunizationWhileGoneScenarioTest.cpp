// The immunization record and skin test history controls in zvDemoHost when a delete's reply
// goes with the connection and the user declines to reconnect: nothing more is read or sent
// while signed off, the lists keep every line with its text, a Delete again says the first one's
// outcome cannot be told yet, and the sign-on (from a box, or the host's own) reads what stands.

#include "DemoScenario.h"

#include "Objects/shared/LostReply.h"
#include "platform/grid/Grid.h"
#include "testkit/demo/DemoRecords.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

using zv::testkit::Fault;

constexpr int GonePneumococcal = 2; // the demo data's vaccine of that name
constexpr int GoneFever = 3;        // the contraindication reason of the reaction FEVER

class ImmunizationWhileGoneScenario : public DemoScenario
{
protected:
    // The next call of Rpc is run by the server, then its connection closes before the reply;
    // the user declines to reconnect, answers the command's box (Told) with OK, and the host's
    // own box about the connection with HostAnswer.
    void loseAndDecline(const QString &rpc, const QString &told, int hostAnswer)
    {
        server.injectFault({'R', rpc}, Fault::dropping(Fault::Drop::CloseAfterRead));
        prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
        prompts.answer(zv::ui::IDOK, told, modShared::LostReplyTitle());
        prompts.answer(hostAnswer, QStringLiteral("you chose not to reconnect"), QStringLiteral("zvDemoHost"));
    }
    static void push(QWidget *parent, const char *name)
    {
        auto *b = child<QPushButton>(parent, name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    }
    static QStringList texts(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    int feverContraindications()
    {
        int n = 0;
        for (const auto &c : demo.vaccinations().contraindications(7))
            n += c.vaccine == GonePneumococcal && c.reason == GoneFever;
        return n;
    }
    // The list's loads, not the forecast's own reads.
    int listReads() const
    {
        int n = 0;
        for (const QString &argument : argumentsOf(QStringLiteral("TAVVIMM GET")))
            n += !argument.endsWith(QLatin1String("^F"));
        return n;
    }
    bool settled() { return zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); }); }
};

} // namespace

// The PPD's delete done and its reply lost, signed off: Delete again asks nothing and sends
// nothing; signed on from its box, the list tells that the first one deleted it.
TEST_F(ImmunizationWhileGoneScenario, ASkinTestDeletedAgainWhileSignedOffSendsNothingAndSigningOnTellsWhatStands)
{
    QWidget *control = open(QStringLiteral("KepTavSkinTest.keptavSK"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) {
        ASSERT_TRUE(activate(&lookup));
        auto *list = child<zv::grid::Grid>(&lookup, "fgLookup");
        ASSERT_TRUE(list);
        list->setRow(std::max(1, list->findRow(QStringLiteral("PPD"), 1)));
        QTest::keyClick(child<QPushButton>(&lookup, "cmdSelect"), Qt::Key_Space);
    });
    prompts.onForm(QStringLiteral("frmSkinTest"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        QTest::keyClick(child<QPushButton>(&form, "cmdAdd"), Qt::Key_Space);
    });
    push(control, "cmd(0)");
    ASSERT_TRUE(pollUntil([&] { return grid->findRow(QStringLiteral("Pending"), 4) > 0; }));
    ASSERT_EQ(demo.vaccinations().skinTests(456).size(), 1);

    grid->setFocus();
    grid->setRow(grid->findRow(QStringLiteral("Pending"), 4));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the PPD skin test?"));
    loseAndDecline(QStringLiteral("TAVVSK DEL"), QStringLiteral("so it cannot be told now whether the PPD skin test was deleted"),
                   zv::ui::IDNO);
    push(control, "cmd(2)");
    ASSERT_TRUE(settled()) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_FALSE(host->broker().Connected());
    EXPECT_TRUE(demo.vaccinations().skinTests(456).isEmpty()) << "the first delete went";
    ASSERT_GT(grid->findRow(QStringLiteral("Pending"), 4), 0) << "the list keeps what it showed";

    const int reads = calls(QStringLiteral("TAVVSK GET"));
    prompts.clearShown();
    grid->setRow(grid->findRow(QStringLiteral("Pending"), 4));
    prompts.answer(zv::ui::IDRETRY,
                   QStringLiteral("The connection to the server is gone, so nothing was sent, and it cannot be told whether the "
                                  "PPD skin test was deleted: the server did not answer before."),
                   QStringLiteral("Not Connected"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the PPD skin test was deleted."),
                   modShared::LostReplyTitle());
    push(control, "cmd(2)");
    ASSERT_TRUE(settled()) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_EQ(prompts.messages().size(), 2) << qPrintable(prompts.messages().join(u'|'));
    EXPECT_TRUE(host->broker().Connected());
    EXPECT_EQ(calls(QStringLiteral("TAVVSK DEL")), 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVPRV PRIPRV")), 1) << "the first delete's check only";
    ASSERT_TRUE(pollUntil([&] { return grid->findRow(QStringLiteral("Pending"), 4) <= 0; }));
    EXPECT_GT(calls(QStringLiteral("TAVVSK GET")), reads);
}

// A contraindication's delete done and its reply lost, signed off: the list keeps every line
// with its text, a command meanwhile stops at once with one box and reads nothing; the host's
// sign-on and its REFRESH read the list once, without the contraindication.
TEST_F(ImmunizationWhileGoneScenario, AContraindicationListKeepsItsLinesWhileSignedOffAndLoadsOnceAfterTheSignOn)
{
    QWidget *control = open(QStringLiteral("KepTavImmunization.tavImm"));
    ASSERT_TRUE(control);
    auto *contra = child<QListWidget>(control, "lstContra");
    ASSERT_TRUE(contra);
    const int before = contra->count();
    prompts.onForm(QStringLiteral("frmContra"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *reasons = child<zv::grid::Grid>(&form, "fg");
        ASSERT_TRUE(zv::testkit::waitFor([&] { return reasons->rows() > 1; }));
        auto *vaccine = child<QLineEdit>(&form, "txtImm");
        vaccine->setFocus();
        QTest::keyClicks(vaccine, QStringLiteral("pneumo"));
        reasons->setRow(reasons->findRow(QStringLiteral("Fever"), 1));
        QTest::keyClick(child<QPushButton>(&form, "cmdOK"), Qt::Key_Space);
    });
    push(control, "cmdContra(0)");
    ASSERT_TRUE(pollUntil([&] { return contra->count() == before + 1; }));
    ASSERT_EQ(feverContraindications(), 1);

    for (int i = 0; i < contra->count(); ++i) {
        if (contra->item(i)->text().endsWith(QLatin1String("\tPNEUMOCOCCAL PPSV23")))
            contra->setCurrentRow(i);
    }
    const QStringList shown = texts(contra);
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the contraindication of PNEUMOCOCCAL PPSV23"));
    loseAndDecline(QStringLiteral("TAVVIMM DELCONT"),
                   QStringLiteral("so it cannot be told now whether the contraindication of PNEUMOCOCCAL PPSV23 with FEVER was deleted"),
                   zv::ui::IDNO);
    push(control, "cmdContra(2)");
    ASSERT_TRUE(settled()) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_FALSE(host->broker().Connected());
    EXPECT_EQ(feverContraindications(), 0);
    EXPECT_EQ(texts(contra), shown) << "every line keeps its text";

    // A report meanwhile: one box, nothing read.
    const int reads = listReads();
    prompts.clearShown();
    prompts.answer(zv::ui::IDOK, QStringLiteral("nothing was read or sent"), QStringLiteral("Not Connected"));
    push(control, "cmdVac(2)");
    ASSERT_TRUE(settled()) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVIMM PROFILE")), 0);
    EXPECT_EQ(texts(contra), shown);

    // The host's own sign-on: its REFRESH loads the list once.
    window->mnuSignOnAgain->trigger();
    ASSERT_TRUE(pollUntil([&] { return contra->count() == before; }));
    EXPECT_TRUE(host->broker().Connected());
    QCoreApplication::processEvents();
    EXPECT_EQ(listReads(), reads + 1);
    EXPECT_EQ(prompts.messages().size(), 1) << qPrintable(prompts.messages().join(u'|'));
}

// The registry flag sent at a patient change, its reply lost and No to reconnecting: one box
// says so and offers the sign-on, no error box follows and nothing is read; the host's sign-on
// sends the flag again with the child's list, each once.
TEST_F(ImmunizationWhileGoneScenario, ARegistryFlagLostAtAPatientChangeGoesOnceWithTheLoadAfterTheSignOn)
{
    QWidget *control = open(QStringLiteral("KepTavImmunization.tavImm"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    ASSERT_TRUE(pollUntil([&] { return grid->rows() > 1; }));
    const int flags = calls(QStringLiteral("TAVVIMM SETREG"));
    const int reads = listReads();
    prompts.clearShown();
    loseAndDecline(QStringLiteral("TAVVIMM SETREG"),
                   QStringLiteral("marked for the immunization registry, and the connection to it is gone; it may well have been "
                                  "done. It is sent again when the list loads after you sign on again (Session > Sign On Again...)."),
                   zv::ui::IDNO);
    ASSERT_TRUE(window->changePatient(demo::child.dfn));
    ASSERT_TRUE(settled()) << qPrintable(prompts.unused().join(u'|'));
    QCoreApplication::processEvents();
    EXPECT_FALSE(host->broker().Connected());
    EXPECT_EQ(prompts.messages().size(), 3) << qPrintable(prompts.messages().join(u'|'));
    for (const QString &text : prompts.messages())
        EXPECT_FALSE(text.contains(QLatin1String("Error in module"))) << qPrintable(text);
    EXPECT_EQ(calls(QStringLiteral("TAVVIMM SETREG")), flags + 1);
    EXPECT_EQ(listReads(), reads) << "nothing is read while signed off";

    window->mnuSignOnAgain->trigger();
    ASSERT_TRUE(pollUntil([&] { return listReads() == reads + 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(host->broker().Connected());
    EXPECT_EQ(calls(QStringLiteral("TAVVIMM SETREG")), flags + 2);
    EXPECT_TRUE(argumentsOf(QStringLiteral("TAVVIMM SETREG")).last().startsWith(QString::number(demo::child.dfn)));
    EXPECT_EQ(listReads(), reads + 1);
    EXPECT_EQ(prompts.messages().size(), 3) << qPrintable(prompts.messages().join(u'|'));
}
