// The shared pick-list and web-reference forms as their user meets them in zvDemoHost, from the
// education control on the demo server: a reply the server ran and then lost (the connection
// closed after the call, the user reconnecting) stores and counts once, and a lookup row
// shows what it stores.

#include "DemoScenario.h"

#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/web/FakeWebView.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace {

const QString educationControl = QStringLiteral("KepTavPatientEd.tavPatEd");
const QString lostTitle = QStringLiteral("No Reply from the Server");

class PickListFormsScenario : public DemoScenario
{
protected:
    // The next call of Rpc runs on the server, which then closes the connection instead of
    // answering; the user reconnects.
    void loseReplyOf(const char *rpc)
    {
        server.injectFault({'R', QString::fromLatin1(rpc)}, zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::CloseAfterRead));
        prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
    }

    // Runs Manage on the education quick-pick manager, reached from the control's Add through the
    // topic selector's pick lists, then leaves both.
    void inManager(QWidget *control, const std::function<void(QDialog &)> &manage)
    {
        prompts.onForm(QStringLiteral("frmLookupEd"), [&](QDialog &selector) {
            ASSERT_TRUE(activate(&selector));
            ASSERT_TRUE(pressButton(&selector, Qt::Key_P)); // the pick lists
            prompts.onForm(QStringLiteral("frmManageEd"), [&](QDialog &manager) {
                ASSERT_TRUE(activate(&manager));
                manage(manager);
                manager.close();
            });
            EXPECT_TRUE(pressButton(&selector, Qt::Key_K));
            EXPECT_TRUE(pressButton(&selector, Qt::Key_C));
        });
        ASSERT_TRUE(pressButton(control, Qt::Key_A));
    }

    // The demo pick list's items, as "topic^frequency".
    QStringList diabetesCare() { return demo.education().pickItems(1); }
};

} // namespace

// The query's start reached the server, which counted, and its reply was lost: the user is told
// it ran, and nothing runs it again (DM-DIET was counted twice before).
TEST_F(PickListFormsScenario, AQueryWhoseStartIsLostIsCountedOnce)
{
    QWidget *control = open(educationControl);
    ASSERT_TRUE(control);
    const QStringList before = diabetesCare();
    inManager(control, [&](QDialog &manager) {
        prompts.onForm(QStringLiteral("frmFilter"), [&](QDialog &query) {
            ASSERT_TRUE(activate(&query));
            child<QLineEdit>(&query, "txtPrv")->setFocus();
            type(QStringLiteral("DEMO"));
            prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) {
                ASSERT_TRUE(activate(&lookup));
                EXPECT_TRUE(pressButton(&lookup, Qt::Key_O));
            });
            ASSERT_TRUE(pressButton(&query, Qt::Key_P)); // the provider lookup
            ASSERT_EQ(child<QLineEdit>(&query, "txtPrv")->text(), QStringLiteral("DEMO,USER"));
            loseReplyOf("TAVEDTPR QUERY");
            prompts.answer(zv::ui::IDOK, QStringLiteral("has run: the pick list's items have changed"), lostTitle);
            EXPECT_TRUE(pressButton(&query, Qt::Key_O));
        });
        EXPECT_TRUE(pressButton(&manager, Qt::Key_Q));
        // Nothing waits in the background for an answer that cannot come.
        EXPECT_FALSE(child<QWidget>(&manager, "fraQuery")->isVisible());
        EXPECT_TRUE(child<QPushButton>(&manager, "cmdQuery")->isEnabled());
    });
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVEDTPR QUERY")), 1);
    EXPECT_NE(diabetesCare(), before);
    EXPECT_TRUE(diabetesCare().contains(QStringLiteral("11^5"))) << diabetesCare().join(QLatin1Char('|')).toStdString();
}

// A new pick list whose save reached the server and lost its reply is found there and made
// once, its creator one of its managers; the hospital location row the lookup shows is the
// one stored.
TEST_F(PickListFormsScenario, ACategoryWhoseSaveReplyIsLostIsMadeOnceWithTheLocationShown)
{
    QWidget *control = open(educationControl);
    ASSERT_TRUE(control);
    QString shown;
    inManager(control, [&](QDialog &manager) {
        prompts.onForm(QStringLiteral("frmCategories"), [&](QDialog &categories) {
            ASSERT_TRUE(activate(&categories));
            prompts.onForm(QStringLiteral("frmAddCategory"), [&](QDialog &add) {
                ASSERT_TRUE(activate(&add));
                press(&add, Qt::Key_T, Qt::AltModifier);
                EXPECT_EQ(focusName(), QStringLiteral("txtCat"));
                type(QStringLiteral("Asthma"));
                press(&add, Qt::Key_H, Qt::AltModifier);
                EXPECT_EQ(focusName(), QStringLiteral("txtHospLoc"));
                prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &lookup) {
                    ASSERT_TRUE(activate(&lookup));
                    auto *rows = child<zv::grid::Grid>(&lookup, "fgLookup");
                    ASSERT_EQ(rows->rows(), 2);
                    shown = rows->textMatrix(1, 2);
                    EXPECT_TRUE(pressButton(&lookup, Qt::Key_O));
                });
                press(&add, Qt::Key_Return); // "..." is the default in the box: the lookup
                EXPECT_EQ(child<QLineEdit>(&add, "txtHospLoc")->text(), shown);
                loseReplyOf("TAVEDTPR SETCAT");
                prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the category ASTHMA is on file."),
                               lostTitle);
                EXPECT_TRUE(pressButton(&add, Qt::Key_O));
                EXPECT_FALSE(add.isVisible());
            });
            ASSERT_TRUE(pressButton(&categories, Qt::Key_A));
            EXPECT_TRUE(pressButton(&categories, Qt::Key_X));
        });
        ASSERT_TRUE(pressButton(&manager, Qt::Key_T)); // Edit Pick Lists
    });
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(shown, QStringLiteral("DEMO CLINIC"));
    EXPECT_EQ(calls(QStringLiteral("TAVEDTPR SETCAT")), 1);
    QStringList asthma;
    for (const QString &record : demo.education().pickLists()) {
        if (record.section(QLatin1Char('^'), 0, 0) == QLatin1String("ASTHMA"))
            asthma << record;
    }
    ASSERT_EQ(asthma.size(), 1);
    // Its location the one the row showed, and its creator one of its managers.
    EXPECT_EQ(asthma[0].section(QLatin1Char('^'), 2, 2), QStringLiteral("DEMO CLINIC"));
    EXPECT_EQ(argumentsOf(QStringLiteral("TAVEDTPR SETMGR")).size(), 1);
}

// A link whose save reached the server and lost its reply is found there: the browser lists it
// once, and nothing stores it again.
TEST_F(PickListFormsScenario, ALinkWhoseSaveReplyIsLostIsStoredOnceAndListed)
{
    zv::testkit::FakeWebViews views; // no page leaves the machine
    QWidget *control = open(educationControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_GT(grid->rows(), 1);
    grid->setFocus();
    grid->setRow(1);
    const int linksBefore = demo.education().links().size();
    QStringList listed;
    prompts.onForm(QStringLiteral("frmBrowser"), [&](QDialog &browser) {
        ASSERT_TRUE(activate(&browser));
        ASSERT_TRUE(views.last());
        views.last()->complete(QStringLiteral("Diet and diabetes"), QStringLiteral("https://health.example.org/diet"));
        prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &save) {
            ASSERT_TRUE(activate(&save));
            EXPECT_EQ(child<QLineEdit>(&save, "txtRef")->text(), QStringLiteral("Diet and diabetes"));
            loseReplyOf("TAVWEB SET");
            prompts.answer(zv::ui::IDOK, QStringLiteral("The server did not answer, but the link Diet and diabetes is on file."),
                           lostTitle);
            EXPECT_TRUE(pressButton(&save, Qt::Key_S));
            EXPECT_FALSE(save.isVisible());
        });
        ASSERT_TRUE(pressButton(&browser, Qt::Key_D)); // Add Link
        auto *links = child<QListWidget>(&browser, "lstLinks");
        for (int i = 0; i < links->count(); ++i)
            listed << links->item(i)->text();
        browser.reject();
    });
    auto *webReferences = child<QToolButton>(control, "cmdWebRef");
    ASSERT_TRUE(webReferences);
    webReferences->click();
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVWEB SET")), 1);
    EXPECT_EQ(demo.education().links().size(), linksBefore + 1);
    EXPECT_EQ(listed.count(QStringLiteral("https://health.example.org/diet")), 1) << listed.join(QLatin1Char('|')).toStdString();
}
