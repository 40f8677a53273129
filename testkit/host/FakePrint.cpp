/*
 * Stands in for the host's print service by recording report requests instead of showing or
 * printing them. ReportBox() gives out handles, which CloseReportBox() and ShowReportBox() then
 * check against the set of open windows.
 */
#include "testkit/host/FakePrint.h"

#include "common/mstrings/Delimiters.h"

namespace zv::testkit {

void FakePrint::ReportText(const QString &Text, const QString &Title, const QString &HeaderText1,
                           const QString &HeaderText2, const QString &PageBreak, int Width, bool AllowPrint,
                           bool Modal)
{
    // ReportText() returns no handle, so the record carries 0.
    m_reports << FakeReport{QStringLiteral("ReportText"), Text, Title, HeaderText1, HeaderText2, PageBreak,
                            Width, AllowPrint, Modal, 0};
}

QString FakePrint::PrintPrompt(int Mode)
{
    m_promptModes << Mode;
    return m_promptAnswer;
}

QString FakePrint::FormatReport(const QString &Body, const QString &Title, const QString &HeaderText1,
                                const QString &HeaderText2, const QString &PageBreak, int Width, int Flags)
{
    // A test's formatter replaces the whole layout but gets only the body and the title.
    if (m_formatter)
        return m_formatter(Body, Title);
    // Page break, width and flags don't affect this plain layout; an empty header still leaves its
    // own blank line.
    return Title + crlf + HeaderText1 + crlf + HeaderText2 + crlf + Body + crlf;
}

int FakePrint::ReportBox(const QString &Text, const QString &Title, const QString &HeaderText1,
                         const QString &HeaderText2, const QString &PageBreak, int Width, bool AllowPrint,
                         bool Modal)
{
    const int handle = ++m_lastHandle;
    m_reports << FakeReport{QStringLiteral("ReportBox"), Text, Title, HeaderText1, HeaderText2, PageBreak,
                            Width, AllowPrint, Modal, handle};
    // A modal window has been closed by the time the call returns.
    if (!Modal)
        m_open.insert(handle);
    return handle;
}

void FakePrint::CloseReportBox(int Handle)
{
    // Every close request is logged, even for a handle that is not open.
    m_closed << Handle;
    m_open.remove(Handle);
}

bool FakePrint::ShowReportBox(int Handle, bool Show)
{
    // Show changes nothing: the answer only tells whether the handle is still open, so it is false
    // for a modal box.
    return m_open.contains(Handle);
}

} // namespace zv::testkit
