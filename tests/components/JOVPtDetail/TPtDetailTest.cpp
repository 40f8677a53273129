/*
 * Drives the patient-detail button control through its COM-style interfaces against a fake host,
 * and checks which server requests, report windows and button states follow from clicks, keys and
 * patient changes. A test calls open() to create the control inside a window, acts on the returned
 * button, and reads the outcome from the fake print service and the scripted server. The control
 * has to get its controlTerminate call before its window is deleted, which close() sees to.
 * TearDown calls close() again, whether or not a test already did.
 */
#include "common/components/FrameworkClassIds.h"
#include "common/components/IPtDetail.h"
#include "common/session/zvInit.h"
#include "common/session/zvPrinter.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/OleControl.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/FrameworkAnswers.h"

#include <QImage>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace zv;

namespace {

class TPtDetailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReleaseAll();
        zvPrinter::ReleaseAll(); // the print service of an earlier test
        // The library is registered before open() runs, because open() creates the control by
        // ProgID through the class registry.
        testkit::registerComponentFile(QStringLiteral(ZV_JOVPTDETAIL_FILE));
        host.patient()->setDFN(7);
        answers.patientInquiry = {QStringLiteral("Name: PATIENT,DEMO"), QStringLiteral("SSN: 000-00-0007")};
        // Replaces @PAT.NAME and nothing else, so a text such as "@PATIENT" would come through
        // unchanged.
        host.session()->setMacroExpander([](const QString &text) {
            return QString(text).replace(QStringLiteral("@PAT.NAME"), QStringLiteral("PATIENT,DEMO"));
        });
    }
    void TearDown() override
    {
        // The control ends first, while the host services it is connected to are still there.
        close();
        ReleaseAll();
        zvPrinter::ReleaseAll();
    }

    // The button is looked up by object name inside the new window, so the reference holds only
    // until close() deletes that window.
    QToolButton &open()
    {
        detail = com::ClassRegistry::instance().create<IPtDetail>(frameworkids::ptDetailProgId());
        window = new QWidget;
        com::requireInterface<com::IOleControl>(detail)->controlWidget(window);
        window->show();
        return *window->findChild<QToolButton *>(QStringLiteral("Button"));
    }
    // May run twice in one test: the second time detail is null and the QPointer has cleared
    // itself, so nothing is terminated and deleting null does nothing.
    void close()
    {
        if (detail)
            com::requireInterface<com::IOleControl>(detail)->controlTerminate();
        detail.reset();
        delete window.data();
    }
    // Counts requests over the whole test, which tells a new inquiry from an open window that was
    // merely brought forward.
    int inquiries() const { return server.countOf(QStringLiteral("JOVOPTCX PTINQ")); }

    // The order of these members matters: server is built from the host's session and answers from
    // server, and they are destroyed in reverse.
    testkit::FakeHost host;
    testkit::VisitFixture server{*host.session()};
    testkit::FrameworkAnswers answers{server};
    std::shared_ptr<IPtDetail> detail;
    QPointer<QWidget> window;
};

} // namespace

TEST_F(TPtDetailTest, AClickShowsThePatientsReportOnceAndShowsItAgainWhileItIsOpen)
{
    QToolButton &button = open();
    EXPECT_EQ(detail->RPCName(), QStringLiteral("JOVOPTCX PTINQ"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Click to view patient detail."));
    detail->SetTitle(QStringLiteral("Detail for @PAT.NAME"));
    detail->SetAllowPrint(true);

    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(host.print()->reports().size(), 1);
    // Taken as a copy, since later clicks add to the list of reports.
    const testkit::FakeReport report = host.print()->reports()[0];
    EXPECT_EQ(server.argumentsOf(QStringLiteral("JOVOPTCX PTINQ")), QStringList{"7"});
    EXPECT_EQ(report.title, QStringLiteral("Detail for PATIENT,DEMO"));
    EXPECT_FALSE(report.modal);
    EXPECT_TRUE(report.allowPrint);
    // The header texts reach the print service as they stand, while the title above arrives with
    // its macro replaced.
    EXPECT_EQ(report.headerText1, QStringLiteral("@PATIENT"));
    EXPECT_EQ(report.headerText2, QStringLiteral("@PATIENT"));
    EXPECT_TRUE(report.text.contains(QStringLiteral("SSN: 000-00-0007")));

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(inquiries(), 1) << "the open window comes forward";
    EXPECT_EQ(host.print()->reports().size(), 1);

    // Closed by the user: the next click asks the server again.
    host.print()->closeByUser(report.handle);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(inquiries(), 2);
    EXPECT_EQ(host.print()->reports().size(), 2);
}

TEST_F(TPtDetailTest, SpaceAndEnterPressTheButtonWhereverTheHostPutTheFocus)
{
    QToolButton &button = open();
    window->activateWindow();
    // A widget can have the keyboard focus only in an active window, so the focus checks wait for
    // the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The host gives the control the keyboard; the button has it.
    QWidget *control = button.parentWidget();
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button.hasFocus());
    const struct
    {
        const char *name;
        Qt::Key key;
    } keys[] = {{"Space", Qt::Key_Space}, {"Enter", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}};
    int shown = 0;
    for (const auto &k : keys) {
        SCOPED_TRACE(k.name);
        QTest::keyClick(&button, k.key, k.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(host.print()->reports().size(), ++shown);
        // Each report is closed before the next key, because with a window still open a press
        // would bring it forward and the count would not grow.
        host.print()->closeByUser(host.print()->reports().back().handle);
    }
    // Ctrl+Enter is no press.
    QTest::keyClick(&button, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(host.print()->reports().size(), shown);
}

TEST_F(TPtDetailTest, APatientChangeAndTheEndCloseTheWindow)
{
    QToolButton &button = open();
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_EQ(host.print()->reports().size(), 1);
    const int first = host.print()->reports().back().handle;
    host.patient()->setDFN(0);
    // setDFN only changes the value; the commit is what makes the control react to it.
    host.patient()->fireCommitted();
    EXPECT_TRUE(host.print()->closed().contains(first));
    EXPECT_FALSE(button.isEnabled());

    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    EXPECT_TRUE(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(server.lastArgument(QStringLiteral("JOVOPTCX PTINQ")), QStringLiteral("8"));
    ASSERT_EQ(host.print()->reports().size(), 2);
    const int second = host.print()->reports().back().handle;
    close();
    EXPECT_TRUE(host.print()->closed().contains(second));
    // The ended control must have left the patient's list of sinks, or a later commit would call
    // into it.
    EXPECT_EQ(host.patient()->sinkCount(), 0);
}

TEST_F(TPtDetailTest, WithoutAPatientOrAProcedureNothingIsAsked)
{
    host.patient()->setDFN(0);
    EXPECT_FALSE(open().isEnabled());
    // open() overwrites detail and window, so the first control is ended before a second is made.
    close();

    host.patient()->setDFN(7);
    QToolButton &button = open();
    detail->SetRPCName(QString());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(inquiries(), 0);
    EXPECT_TRUE(host.print()->reports().isEmpty());
}

TEST_F(TPtDetailTest, AFailedReportIsShownAndTheButtonStaysUsable)
{
    QToolButton &button = open();
    server.onFailure(QStringLiteral("JOVOPTCX PTINQ"), QStringLiteral("Inquiry failed"));
    testkit::ScriptedPrompts prompts;
    prompts.answer(ui::IDOK, QStringLiteral("Inquiry failed"));
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(host.print()->reports().isEmpty());
    // The list answer takes the place of the scripted failure, so the second click succeeds.
    server.onList(QStringLiteral("JOVOPTCX PTINQ"), {QStringLiteral("back again")});
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(host.print()->reports().size(), 1);
}

TEST_F(TPtDetailTest, TheButtonShowsItsGlyphsUpAndDisabledFromOnePicture)
{
    QToolButton &button = open();
    // Its own two-state glyph.
    EXPECT_EQ(detail->NumGlyphs(), 2);
    ASSERT_FALSE(detail->Glyph().isNull());
    // The picture holds two images side by side, so it is twice as wide as one icon.
    EXPECT_EQ(detail->Glyph().width(), 2 * button.iconSize().width());

    // A host's picture: the left half for the button up, the right half while it is disabled.
    QImage glyph(32, 16, QImage::Format_RGB32);
    glyph.fill(Qt::red);
    for (int y = 0; y < 16; ++y) {
        for (int x = 16; x < 32; ++x)
            glyph.setPixelColor(x, y, Qt::gray);
    }
    detail->SetGlyph(glyph);
    EXPECT_EQ(detail->Glyph(), glyph);
    EXPECT_EQ(button.iconSize(), QSize(16, 16));
    // Samples the middle of a 16x16 icon; the ratio 1.0 keeps the pixmap at that size on a scaled
    // screen.
    const auto colourOf = [&](QIcon::Mode mode) { return button.icon().pixmap(QSize(16, 16), 1.0, mode).toImage().pixelColor(8, 8); };
    EXPECT_EQ(colourOf(QIcon::Normal), QColor(Qt::red));
    EXPECT_EQ(colourOf(QIcon::Disabled), QColor(Qt::gray));
    // One glyph: the picture is the button's in every state.
    detail->SetNumGlyphs(1);
    // The icon width is the picture's width divided by the number of glyphs: 32 / 2 was 16, and 32
    // / 1 is 32.
    EXPECT_EQ(button.iconSize(), QSize(32, 16));
}
