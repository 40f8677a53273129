/*
 * Checks report boxes, the kept print service, the placing of an image on a printed page, and the
 * printing and capturing of a control. Calls that need the print service run on a fixture with a
 * FakeHost, whose print object records them. The image band and the capture work on plain values
 * and widgets, so their tests need no host. Printing goes to a PDF writer set as the current
 * printer, which makes the output visible as a file.
 */
#include "common/session/zvPrinter.h"

#include "common/host/HostClassIds.h"
#include "common/session/zvInit.h"
#include "testkit/host/FakeHost.h"

#include <QFrame>
#include <QFileInfo>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// A line holding this control character marks where the image goes; ImageBand searches the page
// lines for it.
const QString soh = QString(QChar(u'\x01'));

class ZvPrinter : public ::testing::Test
{
protected:
    // Two sets of references are dropped: the print service kept by zvPrinter and the shared
    // objects of zvInit. Either could still point at the host of an earlier test.
    void SetUp() override
    {
        zvPrinter::ReleaseAll();
        ReleaseAll();
    }
    void TearDown() override
    {
        // The writer is a local of the test body and is already destroyed here, so the pointer to
        // it must not remain for the next test.
        zvPrinter::setCurrentPrinter(nullptr);
        zvPrinter::ReleaseAll();
        ReleaseAll();
    }

    testkit::FakeHost host;
};

} // namespace

TEST_F(ZvPrinter, ReportBoxesPassTheFixedLayout)
{
    const int handle = zvPrinter::ModelessReportBox(QStringList{QStringLiteral("A"), QStringLiteral("B")},
                                                    QStringLiteral("T"), true, QStringLiteral("@PATIENT"),
                                                    QStringLiteral("@PATIENT"));
    zvPrinter::ModalReportBox(QStringLiteral("text"), QStringLiteral("T2"), false, QString(), QString());
    const auto &reports = host.print()->reports();
    ASSERT_EQ(reports.size(), 2);
    // Each line ends in a carriage return and line feed, the last one included.
    EXPECT_EQ(reports[0].text, QStringLiteral("A\r\nB\r\n"));
    EXPECT_EQ(reports[0].pageBreak, QStringLiteral("**PAGE BREAK**"));
    EXPECT_EQ(reports[0].width, 80);
    EXPECT_TRUE(reports[0].allowPrint);
    EXPECT_FALSE(reports[0].modal);
    EXPECT_EQ(reports[0].handle, handle);
    EXPECT_EQ(reports[0].headerText1, QStringLiteral("@PATIENT"));
    EXPECT_TRUE(reports[1].modal);
    EXPECT_FALSE(reports[1].allowPrint);
}

TEST_F(ZvPrinter, ServiceIsKeptUntilReleaseAll)
{
    const auto first = zvPrinter::zvPrintService();
    EXPECT_EQ(first.get(), host.print().get());
    zvPrinter::ReleaseAll();
    // With the service removed, a fresh request must fail. A reference that had survived
    // ReleaseAll would still be returned and no error would come.
    host.removeService(hostids::printProgId());
    try {
        zvPrinter::zvPrintService();
        FAIL();
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to start Print service."));
    }
}

TEST(ImageBand, BandBetweenMarkerAndNextLineLessFivePercent)
{
    // Lines at y = 10, 20, 30, 40, 50: marker on the third, next text on the fifth.
    const QRect band = zvPrinter::ImageBand({QStringLiteral("Head"), QString(), soh, QString(), QStringLiteral("Foot")},
                                            10, 1000, 2000);
    // The space from the marker at 30 to the text at 50 is 20 high, and five percent of it is 1,
    // giving 31 to 49. Across, five percent of 1000 gives 50 to 950.
    EXPECT_EQ(band, QRect(QPoint(50, 31), QPoint(950, 49)));
}

TEST(ImageBand, NothingAfterTheMarkerReachesThePageBottom)
{
    const QRect band = zvPrinter::ImageBand({QStringLiteral("Head"), soh, QString()}, 10, 1000, 1020);
    // The marker is at 20 and the blank line after it does not count as text, so the space runs to
    // 1020. Five percent of that 1000 is 50, giving 70 to 970. Without a marker the rectangle is
    // invalid.
    EXPECT_EQ(band, QRect(QPoint(50, 70), QPoint(950, 970)));
    EXPECT_FALSE(zvPrinter::ImageBand({QStringLiteral("no marker")}, 10, 1000, 1000).isValid());
}

TEST_F(ZvPrinter, PrintControlStopsWhenThePromptIsDeclined)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    QPdfWriter writer(path);
    zvPrinter::setCurrentPrinter(&writer);
    QFrame control;
    control.resize(100, 50);

    host.print()->setPrintPromptAnswer(QString());
    zvPrinter::PrintControl(&control, QStringLiteral("Chart"), QString(), QString());
    EXPECT_EQ(host.print()->promptModes(), QList<int>{1});
    // The file may already exist after a declined prompt, but it must be empty.
    EXPECT_FALSE(QFileInfo::exists(path) && QFileInfo(path).size() > 0);

    host.print()->setPrintPromptAnswer(QStringLiteral("PRINTER"));
    // The formatter puts the title before the body and a footer after it, so the page has text on
    // both sides of the body.
    host.print()->setFormatter([](const QString &body, const QString &title) {
        return title + QStringLiteral("\r\n") + body + QStringLiteral("\r\nFooter");
    });
    zvPrinter::PrintControl(&control, QStringLiteral("Chart"), QString(), QString());
    EXPECT_GT(QFileInfo(path).size(), 0);
}

TEST(CaptureControl, AFramedControlLosesItsBorderLine)
{
    QFrame frame;
    frame.setFrameStyle(QFrame::Box | QFrame::Plain);
    frame.setLineWidth(1);
    QPalette palette = frame.palette();
    palette.setColor(QPalette::Window, Qt::white);
    // A plain box frame is drawn in the WindowText colour, so the border is red on a white ground
    // and any leftover of it shows in the corner pixels.
    palette.setColor(QPalette::WindowText, Qt::red);
    frame.setPalette(palette);
    frame.setAutoFillBackground(true);
    frame.resize(40, 30);

    ASSERT_EQ(frame.grab().toImage().pixelColor(0, 0), QColor(Qt::red)); // the border is there to lose
    const QImage image = zvPrinter::CaptureControl(&frame);
    // A border 1 wide is cut from each side: 40 - 2 by 30 - 2.
    EXPECT_EQ(image.size(), QSize(38, 28));
    for (const QPoint corner : {QPoint(0, 0), QPoint(37, 0), QPoint(0, 27), QPoint(37, 27)})
        EXPECT_EQ(image.pixelColor(corner), QColor(Qt::white)) << corner.x() << "," << corner.y();

    // A widget without a frame has nothing to cut and keeps its full size.
    QWidget plain;
    plain.resize(20, 10);
    EXPECT_EQ(zvPrinter::CaptureControl(&plain).size(), QSize(20, 10));
}
