// A store whose reply is lost with the connection, and the user answering No to reconnecting,
// in zvDemoHost through the real broker: the command says once that it cannot be told now
// whether the entry was stored and that the list will show it after the next sign-on; nothing
// more is tried meanwhile (no read, no error box), the list keeps what it showed, the host's own
// box is the one about the connection, and once signed on again the list shows the entry once.

#include "DemoScenario.h"

#include "Objects/shared/LostReply.h"
#include "Objects/tavEvalMgt/EMClassIds.h"
#include "common/session/SignOnOffer.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using zv::testkit::Fault;

class LostReplyWhileGoneScenario : public DemoScenario
{
protected:
    static constexpr int Pneumococcal = 2; // the demo data's vaccine of that name

    // The next call of Rpc is run by the server, then its connection closes before the reply;
    // the user declines to reconnect. Told, a part of the command's box, is answered OK; then the
    // host's box about the connection, answered Yes (sign on again) after Meanwhile looked.
    void loseAndDecline(const QString &rpc, const QString &told, const std::function<void()> &meanwhile)
    {
        server.injectFault({'R', rpc}, Fault::dropping(Fault::Drop::CloseAfterRead));
        prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
        prompts.answer(zv::ui::IDOK, told, modShared::LostReplyTitle());
        prompts.answer(zv::ui::IDYES, QStringLiteral("you chose not to reconnect"), QStringLiteral("zvDemoHost")).during(meanwhile);
    }

    // The grid's texts, row by row, to see that it kept what it showed.
    static QStringList rowsOf(const zv::grid::Grid *grid, int col)
    {
        QStringList out;
        for (int r = 1; r < grid->rows(); ++r)
            out << grid->textMatrix(r, col);
        return out;
    }

    // Waits for the boxes of the script; then the three shown are the question, the command's
    // box and the host's, in that order, and none is an error box.
    void expectThreeBoxes(const QString &told)
    {
        ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
        const QStringList shown = prompts.messages();
        ASSERT_EQ(shown.size(), 3) << qPrintable(shown.join(u'|'));
        EXPECT_TRUE(shown[0].contains(QStringLiteral("Do you wish to reconnect")));
        EXPECT_TRUE(shown[1].contains(told)) << qPrintable(shown[1]);
        EXPECT_TRUE(shown[2].contains(QStringLiteral("you chose not to reconnect"))) << qPrintable(shown[2]);
        EXPECT_TRUE(host->broker().Connected());
    }

    static void push(QWidget *parent, const char *name)
    {
        auto *b = child<QPushButton>(parent, name);
        ASSERT_TRUE(b && b->isEnabled()) << name;
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    }

    // The levels ticked in the E&M grid, row by row ("00100": the third).
    static QString ticks(const zv::grid::Grid *grid)
    {
        QString out;
        for (int r = 1; r < grid->rows(); ++r)
            out += grid->cellChecked(r, 0) == zv::grid::CheckState::Checked ? u'1' : u'0';
        return out;
    }
    int held(int cpt)
    {
        int n = 0;
        for (const auto &s : demo.services().services(456))
            n += s.kind == zv::testkit::DemoServiceModule::Kind::Cpt && s.code == cpt;
        return n;
    }
    static void tick(zv::grid::Grid *grid, int row)
    {
        grid->setFocus();
        grid->setRow(row);
        grid->setCol(0);
        QTest::keyClick(grid, Qt::Key_Space);
    }

    // The words of a form that stays open after its store's reply went with the connection.
    static QString formKept(const QString &what, const QString &button)
    {
        return QStringLiteral("cannot be told now whether ") + what
            + QStringLiteral(" was stored. The form stays open with your entries: once you have signed on again, ") + button
            + QStringLiteral(" looks for it on the server first");
    }

    static QString whileGone(const QString &what)
    {
        return QStringLiteral("The server did not answer, and the connection to it is gone, so it cannot be told now whether ")
            + what
            + QStringLiteral(" was stored. After you sign on again (Session > Sign On Again...), the list will show it: check "
                             "it before you add anything again.");
    }
};

} // namespace

TEST_F(LostReplyWhileGoneScenario, AnEducationEventLostWhileSignedOffKeepsTheFormAndIsFoundOnceSignedOnFromTheBox)
{
    QWidget *control = open(QStringLiteral("KepTavPatientEd.tavPatEd"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_EQ(grid->rows(), 3);
    const QStringList before = rowsOf(grid, 1);
    const int reads = calls(QStringLiteral("TAVVPED GET"));

    QString topic;
    prompts.onForm(QStringLiteral("frmLookupEd"), [](QDialog &selector) {
        ASSERT_TRUE(activate(&selector));
        ASSERT_TRUE(pressButton(&selector, Qt::Key_D));
        press(&selector, Qt::Key_V, Qt::AltModifier);
        press(&selector, Qt::Key_Down);
        press(&selector, Qt::Key_S, Qt::AltModifier);
        press(&selector, Qt::Key_Down);
        EXPECT_TRUE(pressButton(&selector, Qt::Key_O));
    });
    bool done = false;
    prompts.onForm(QStringLiteral("frmAddPatEd"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        topic = child<QLineEdit>(&form, "txtEd")->text();
        press(&form, Qt::Key_E, Qt::AltModifier);
        type(QStringLiteral("Walks after dinner"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_A));
        EXPECT_FALSE(form.isVisible()) << "signed on from the box, the event was found and the form is done";
        done = !form.isVisible();
    });
    server.injectFault({'R', QStringLiteral("TAVVPED SET")}, Fault::dropping(Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    // The form's box offers the sign-on, the form kept behind it: nothing read meanwhile.
    prompts
        .answer(zv::ui::IDRETRY,
                QStringLiteral("education event was stored. Your entries are kept: once you are signed on again, Save looks "
                               "for it first and sends only what is missing."),
                modShared::LostReplyTitle())
        .during([&] {
            EXPECT_EQ(calls(QStringLiteral("TAVVPED GET")), reads);
            EXPECT_EQ(rowsOf(grid, 1), before);
            EXPECT_FALSE(host->broker().Connected());
        });
    prompts.answer(zv::ui::IDOK, QStringLiteral("education event is on file."), modShared::LostReplyTitle());
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_TRUE(done);
    EXPECT_TRUE(host->broker().Connected());
    for (const QString &told : prompts.messages())
        EXPECT_FALSE(told.contains(QStringLiteral("Error"))) << qPrintable(told);

    // The server stored the event once, and the list shows it once.
    int stored = 0;
    for (const QString &event : demo.education().events(7))
        stored += event.section(u'^', 7, 7) == QLatin1String("Walks after dinner");
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVPED SET")), 1);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return rowsOf(grid, 1).size() == before.size() + 1; }));
    EXPECT_EQ(rowsOf(grid, 1).count(topic), 1) << qPrintable(rowsOf(grid, 1).join(u'|'));
}

TEST_F(LostReplyWhileGoneScenario, AVaccinationIsToldOnceKeptOutOfTheListAndListedOnceAfterSigningOnAgain)
{
    QWidget *control = open(QStringLiteral("KepTavImmunization.tavImm"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    const QStringList before = rowsOf(grid, 0);
    ASSERT_FALSE(before.contains(QStringLiteral("PNEUMOCOCCAL PPSV23")));
    const int reads = calls(QStringLiteral("TAVVIMM GET"));

    prompts.onForm(QStringLiteral("frmLookupImm"), [](QDialog &lookup) {
        ASSERT_TRUE(activate(&lookup));
        auto *list = child<zv::grid::Grid>(&lookup, "fgLookup");
        ASSERT_TRUE(list);
        int row = -1;
        for (int r = 1; r < list->rows() && row < 0; ++r) {
            for (int c = 0; c < list->cols(); ++c) {
                if (list->textMatrix(r, c) == QLatin1String("PNEUMOCOCCAL PPSV23"))
                    row = r;
            }
        }
        ASSERT_GT(row, 0);
        list->setRow(row);
        QTest::keyClick(child<QPushButton>(&lookup, "cmdSelect"), Qt::Key_Space);
    });
    // The form stays open with its entries, its box offering the sign-on; the user cancels it.
    prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &form) {
        QTest::keyClick(child<QPushButton>(&form, "cmdAdd"), Qt::Key_Space);
        EXPECT_TRUE(form.isVisible()) << "the form is kept as it was";
        QTest::keyClick(child<QPushButton>(&form, "cmdCancel"), Qt::Key_Space);
    });
    loseAndDecline(QStringLiteral("TAVVIMM SET"), formKept(QStringLiteral("the PNEUMOCOCCAL PPSV23 vaccination"), QStringLiteral("OK")), [&] {
        EXPECT_EQ(calls(QStringLiteral("TAVVIMM GET")), reads);
        EXPECT_EQ(rowsOf(grid, 0), before);
    });
    push(control, "cmd(0)");
    expectThreeBoxes(formKept(QStringLiteral("the PNEUMOCOCCAL PPSV23 vaccination"), QStringLiteral("OK")));

    int stored = 0;
    for (const auto &v : demo.vaccinations().immunizations(456))
        stored += v.vaccine == Pneumococcal;
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVIMM SET")), 1);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return rowsOf(grid, 0).contains(QStringLiteral("PNEUMOCOCCAL PPSV23")); }));
    EXPECT_EQ(rowsOf(grid, 0).count(QStringLiteral("PNEUMOCOCCAL PPSV23")), 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVIMM GET")), reads + 1);
}

TEST_F(LostReplyWhileGoneScenario, ASkinTestIsToldOnceKeptOutOfTheListAndListedOnceAfterSigningOnAgain)
{
    QWidget *control = open(QStringLiteral("KepTavSkinTest.keptavSK"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(grid);
    const QStringList before = rowsOf(grid, 4);
    const qsizetype stored = demo.vaccinations().skinTests(456).size();
    const int reads = calls(QStringLiteral("TAVVSK GET"));

    prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) {
        ASSERT_TRUE(activate(&lookup));
        auto *list = child<zv::grid::Grid>(&lookup, "fgLookup");
        ASSERT_TRUE(list);
        int row = -1;
        for (int r = 1; r < list->rows() && row < 0; ++r) {
            for (int c = 0; c < list->cols(); ++c) {
                if (list->textMatrix(r, c) == QLatin1String("PPD"))
                    row = r;
            }
        }
        ASSERT_GT(row, 0);
        list->setRow(row);
        QTest::keyClick(child<QPushButton>(&lookup, "cmdSelect"), Qt::Key_Space);
    });
    // The form stays open with its entries, its box offering the sign-on; the user cancels it.
    prompts.onForm(QStringLiteral("frmSkinTest"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        QTest::keyClick(child<QPushButton>(&form, "cmdAdd"), Qt::Key_Space);
        EXPECT_TRUE(form.isVisible()) << "the form is kept as it was";
        QTest::keyClick(child<QPushButton>(&form, "cmdCancel"), Qt::Key_Space);
    });
    loseAndDecline(QStringLiteral("TAVVSK SET"), formKept(QStringLiteral("the PPD skin test"), QStringLiteral("Save")), [&] {
        EXPECT_EQ(calls(QStringLiteral("TAVVSK GET")), reads);
        EXPECT_EQ(rowsOf(grid, 4), before);
    });
    push(control, "cmd(0)");
    expectThreeBoxes(formKept(QStringLiteral("the PPD skin test"), QStringLiteral("Save")));

    EXPECT_EQ(demo.vaccinations().skinTests(456).size(), stored + 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVSK SET")), 1);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return rowsOf(grid, 4).size() == before.size() + 1; }));
    EXPECT_EQ(rowsOf(grid, 4).count(QStringLiteral("Pending")), before.count(QStringLiteral("Pending")) + 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVSK GET")), reads + 1);
}

// A new E&M level whose reply is lost, the user declining to reconnect: one box says it cannot
// be told now whether it was stored and that the removal of 99213 is not sent until it is; the
// table is not read meanwhile (no error box) and keeps the tick it knew (99213); once signed on
// again it is read, and the change is finished from what the server holds.
TEST_F(LostReplyWhileGoneScenario, AnEMLevelIsToldOnceTheTicksStayAndTheChangeIsFinishedAfterSigningOnAgain)
{
    QWidget *control = open(KepTavEM::ids::tavEMCtrlProgId());
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_EQ(ticks(grid), QStringLiteral("00100"));
    const int reads = calls(QStringLiteral("TAVVCPT GET"));

    loseAndDecline(QStringLiteral("TAVVCPT SET"), whileGone(QStringLiteral("99214")), [&] {
        EXPECT_EQ(calls(QStringLiteral("TAVVCPT GET")), reads + 1) << "only the read before the store";
        EXPECT_EQ(ticks(grid), QStringLiteral("00100")) << "the level known to be stored stays ticked";
    });
    tick(grid, 4);
    expectThreeBoxes(whileGone(QStringLiteral("99214")));
    EXPECT_TRUE(prompts.messages().value(1).contains(QStringLiteral("Not sent until that is known: the removal of 99213.")))
        << qPrintable(prompts.messages().value(1));

    // The server ran the store: the table read after the sign-on finds 99214 stored as sent, and
    // the change is finished with the step it did not send, the removal of 99213.
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT SET")), 1);
    EXPECT_EQ(held(99214), 1);
    prompts.answer(zv::ui::IDOK,
                   QStringLiteral("The server did not answer at first, and the level change to 99214 is finished now from what "
                                  "the visit holds: 99214 is on file; 99213 was removed."),
                   QStringLiteral("Level of Service Changed"));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return ticks(grid) == QLatin1String("00010"); })) << qPrintable(ticks(grid));
    ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    EXPECT_EQ(held(99213), 0);
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT SET")), 1) << "99214 not sent again";
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT DEL")), 1);
}

// Signed off, a level ticked says in one box that nothing was stored because the server is not
// connected, and claims nothing of what the visit holds; the ticks stay as they were.
TEST_F(LostReplyWhileGoneScenario, AnEMLevelTickedWhileSignedOffSaysNothingWasStoredAndClaimsNothingOfTheVisit)
{
    QWidget *control = open(KepTavEM::ids::tavEMCtrlProgId());
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_EQ(ticks(grid), QStringLiteral("00100"));
    server.injectFault({'R', QStringLiteral("TAVVCPT SET")}, Fault::dropping(Fault::Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    prompts.answer(zv::ui::IDOK, whileGone(QStringLiteral("99214")), modShared::LostReplyTitle());
    prompts.answer(zv::ui::IDNO, QStringLiteral("you chose not to reconnect"), QStringLiteral("zvDemoHost"));
    tick(grid, 4);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    ASSERT_FALSE(host->broker().Connected());
    EXPECT_EQ(ticks(grid), QStringLiteral("00100"));

    const int reads = calls(QStringLiteral("TAVVCPT GET"));
    const qsizetype shown = prompts.messages().size();
    prompts.answer(zv::ui::IDOK, QStringLiteral("The server is not connected, so 99211 was not stored: nothing was sent."),
                   QStringLiteral("Level of Service Not Changed"));
    tick(grid, 1);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    const QStringList told = prompts.messages().mid(shown);
    ASSERT_EQ(told.size(), 1) << qPrintable(told.join(u'|'));
    EXPECT_TRUE(told[0].contains(QStringLiteral("Session > Sign On Again..."))) << qPrintable(told[0]);
    EXPECT_FALSE(told[0].contains(QStringLiteral("stored on the visit"))) << qPrintable(told[0]);
    EXPECT_EQ(ticks(grid), QStringLiteral("00100"));
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT GET")), reads);
    EXPECT_EQ(held(99211), 0);
}

// A visit service deleted, its reply lost and the user declining to reconnect: the box says it
// cannot be told now whether it was deleted; the list is not read meanwhile (no error box) and
// keeps its rows; signed on again, it is read once and shows the service gone.
TEST_F(LostReplyWhileGoneScenario, AVisitServiceDeletedIsToldOnceKeptInTheListAndGoneAfterSigningOnAgain)
{
    QWidget *control = open(QStringLiteral("KepTavVCPT.tavVCPT"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_TRUE(zv::testkit::waitFor([&] { return grid->rows() > 1; }));
    const QStringList before = rowsOf(grid, 0);
    grid->setRow(1);
    const QString code = grid->textMatrix(1, 0);
    ASSERT_FALSE(code.isEmpty());
    const int reads = calls(QStringLiteral("TAVVCPT GET"));

    const QString told = QStringLiteral("The server did not answer, and the connection to it is gone, so it cannot be told now "
                                        "whether ")
        + code
        + QStringLiteral(" was deleted. After you sign on again (Session > Sign On Again...), the list will show it: check "
                         "it before you delete anything again.");
    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the procedure entry?"));
    loseAndDecline(QStringLiteral("TAVVCPT DEL"), told, [&] {
        EXPECT_EQ(calls(QStringLiteral("TAVVCPT GET")), reads);
        EXPECT_EQ(rowsOf(grid, 0), before);
    });
    push(control, "cmd(2)");
    ASSERT_TRUE(zv::testkit::waitFor([&] { return prompts.unused().isEmpty(); })) << qPrintable(prompts.unused().join(u'|'));
    const QStringList shown = prompts.messages();
    ASSERT_EQ(shown.size(), 4) << qPrintable(shown.join(u'|'));
    // The box offers the sign-on there and then.
    EXPECT_EQ(shown[2], told + QStringLiteral("\r\n\r\n") + zv::SignOnNowLine());
    EXPECT_TRUE(shown[3].contains(QStringLiteral("you chose not to reconnect"))) << qPrintable(shown[3]);

    ASSERT_TRUE(zv::testkit::waitFor([&] { return rowsOf(grid, 0).size() == before.size() - 1; }))
        << qPrintable(rowsOf(grid, 0).join(u'|'));
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT GET")), reads + 1);
    EXPECT_EQ(calls(QStringLiteral("TAVVCPT DEL")), 1);
}
