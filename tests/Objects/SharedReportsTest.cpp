/*
 * Checks that report text reaches the host's report window with the right title and options, and
 * that a missing print service is told to the user. Visit detail builds on this path: it fetches
 * the text from the server by visit and passes it on as a report. The fake print service records
 * each report instead of opening a window.
 */
#include "SharedFixture.h"

#include "platform/ui/MessageFlags.h"

using namespace zv;
using testkit::FakeReply;

using SharedReports = SharedFixture;

TEST_F(SharedReports, AReportGoesToTheHostsReportWindow)
{
    modShared::ShowReport(QStringLiteral("line 1\r\nline 2"), QStringLiteral("Standard"));
    ASSERT_EQ(host.print()->reports().size(), 1);
    const testkit::FakeReport &report = host.print()->reports().front();
    EXPECT_EQ(report.operation, QStringLiteral("ReportText"));
    EXPECT_EQ(report.text, QStringLiteral("line 1\r\nline 2"));
    EXPECT_EQ(report.title, QStringLiteral("Standard"));
    EXPECT_EQ(report.width, 80);
    EXPECT_TRUE(report.allowPrint);
    EXPECT_TRUE(report.modal);
}

TEST_F(SharedReports, AReportWithoutPrintServiceSaysWhichReportFailed)
{
    // Without the print service there is nothing to open the report with, so the box has to name
    // the title for the user to know which one failed.
    modShared::HostPrint.reset();
    prompts.answer(ui::IDOK, QStringLiteral("Error displaying requested report: Visit Detail\r\n"), QStringLiteral("System Error"));
    modShared::ShowReport(QStringLiteral("text"), QStringLiteral("Visit Detail"));
}

TEST_F(SharedReports, VisitDetailShowsTheServersReportForTheVisit)
{
    // The visit's leading blank must reach the server unchanged, or this scripted reply would not
    // match. The two lines come back as one text with a line break after each, the last included.
    session().reply(QStringLiteral("TAVUTL GETRPT"), com::Variant(QStringLiteral(" 456")),
                    FakeReply::list({QStringLiteral("VISIT 456"), QStringLiteral("CLINIC A")}));
    modShared::VisitDetail(QStringLiteral(" 456"));
    ASSERT_EQ(host.print()->reports().size(), 1);
    EXPECT_EQ(host.print()->reports().front().text, QStringLiteral("VISIT 456\r\nCLINIC A\r\n"));
    EXPECT_EQ(host.print()->reports().front().title, QStringLiteral("Visit Detail"));
}

TEST_F(SharedReports, VisitDetailOfABlankVisitCallsNothing)
{
    // A text of blanks only counts as no visit, so neither the server nor the report window is
    // touched.
    modShared::VisitDetail(QStringLiteral("   "));
    EXPECT_TRUE(session().calls().isEmpty());
    EXPECT_TRUE(host.print()->reports().isEmpty());
}

TEST_F(SharedReports, AFailedVisitDetailCallIsShownAndTheEmptyReportStillOpens)
{
    session().reply(QStringLiteral("TAVUTL GETRPT"), com::Variant(QStringLiteral("9")),
                    FakeReply::failure(QStringLiteral("server gone")));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVUTL GETRPT"), QStringLiteral("System Error"));
    modShared::VisitDetail(QStringLiteral("9"));
    // The failed call yields an empty text, which is still passed on, so the user sees the error
    // box and then an empty report.
    ASSERT_EQ(host.print()->reports().size(), 1);
    EXPECT_EQ(host.print()->reports().front().text, QString());
}
