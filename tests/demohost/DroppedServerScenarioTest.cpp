#include "DemoScenario.h"

#include "common/components/FrameworkClassIds.h"
#include "common/host/ILYS_User.h"
#include "common/session/zvInit.h"
#include "imaging/forms/TfrmImaging.h"
#include "imaging/server/zvrImaging.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// What the host says to every command once the user has declined to reconnect.
const QString notConnected = QStringLiteral("close zvDemoHost and start it again to sign on");

class DroppedServerScenario : public DemoScenario
{
protected:
    void SetUp() override
    {
        zvImaging70::ResetImagingCaches();
        DemoScenario::SetUp();
    }
    void TearDown() override
    {
        zvImaging70::TfrmImaging::CloseAllGroups();
        DemoScenario::TearDown();
        zvImaging70::ResetImagingCaches();
    }

    // The server goes away as a killed process does; the user declines to reconnect.
    void dropAndDecline()
    {
        prompts.answer(zv::ui::IDNO, QStringLiteral("Do you wish to reconnect"), QStringLiteral("Connection Lost"));
        prompts.answer(zv::ui::IDOK, QStringLiteral("forcibly closed"));
        server.setRefuseConnections(true);
        server.closeAllConnections();
        ASSERT_TRUE(pollUntil([&] { return !host->broker().Connected(); }));
        ASSERT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(u'|'));
    }
};

QString viewStatus(const QWidget *control)
{
    const auto *label = control->findChild<QLabel *>(QStringLiteral("pnlStatus"));
    return label ? label->text() : QString();
}

} // namespace

TEST_F(DroppedServerScenario, EachCommandSaysTheConnectionIsGoneAndWhatToDo)
{
    QWidget *meds = open(zv::frameworkids::medListProgId());
    ASSERT_TRUE(meds);
    ASSERT_TRUE(pollUntil([&] { return viewStatus(meds) != QLatin1String("Loading..."); }));
    auto *list = child<QTreeWidget>(meds, "lvItems");
    ASSERT_GT(list->topLevelItemCount(), 0);
    QWidget *postings = open(zv::frameworkids::cwadProgId());
    QWidget *detail = open(zv::frameworkids::ptDetailProgId());
    ASSERT_TRUE(postings && detail);
    dropAndDecline();

    const struct
    {
        const char *name;
        std::function<void()> act;
    } commands[] = {
        {"a medication's detail", [&] { list->setCurrentItem(list->topLevelItem(1)); }},
        {"the medication filter", [&] { child<QRadioButton>(meds, "rgrpStatus(1)")->click(); }},
        {"the postings tile", [&] { QTest::mouseClick(child<QLabel>(postings, "lblPostings"), Qt::LeftButton); }},
        {"the patient detail", [&] { QTest::mouseClick(child<QToolButton>(detail, "Button"), Qt::LeftButton); }},
        {"Patient Images...", [&] { window->mnuPatientImages->trigger(); }},
        {"the signature dialog",
         [&] {
             prompts.onForm(QStringLiteral("frmESig"), [](QDialog &form) {
                 auto *code = form.findChild<QLineEdit *>(QStringLiteral("edtESig"));
                 QTest::keyClicks(code, QStringLiteral("DEMOSIG1"));
                 QTest::keyClick(code, Qt::Key_Return);
                 // The code typed stays for a try once the server is back.
                 EXPECT_TRUE(form.isVisible());
                 EXPECT_EQ(code->text(), QStringLiteral("DEMOSIG1"));
                 QTest::keyClick(code, Qt::Key_Escape);
             });
             EXPECT_EQ(zv::zvUser()->ESigValidate(QString()), QString());
         }},
    };
    for (const auto &command : commands) {
        SCOPED_TRACE(command.name);
        prompts.clearShown();
        prompts.answer(zv::ui::IDOK, notConnected);
        command.act();
        EXPECT_TRUE(prompts.unused().isEmpty()) << qPrintable(prompts.unused().join(u'|'));
        EXPECT_EQ(prompts.messages().size(), 1) << qPrintable(prompts.messages().join(u'|'));
    }
    // Nothing half-made stays behind: a second try of the images asks the server again.
    EXPECT_TRUE(zvImaging70::TfrmImaging::OpenLists().isEmpty());
    EXPECT_EQ(window->controlCount(), 3);
}
