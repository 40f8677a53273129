/*
 * Shows report texts in windows and keeps the modeless ones by handle. ReportText and ReportBox
 * both go through open; CloseReportBox and ShowReportBox then find a window by the handle
 * ReportBox returned.
 */
#include "host/DemoPrint.h"

#include "host/DemoReportWindow.h"
#include "platform/ui/Prompts.h"

namespace zvDemoHost {

int DemoPrint::open(const QString &Text, const QString &Title, int Width, bool Modal)
{
    if (Modal) {
        DemoReportWindow window(Text, Title, Width, m_parent);
        zv::ui::runModal(window);
        // Handles count up from 1, so 0 stands for a modal report, which has nothing left to close
        // or show.
        return 0;
    }
    auto *window = new DemoReportWindow(Text, Title, Width, m_parent);
    // A closed window deletes itself; its QPointer in m_windows turns null, so a later call with
    // that handle does nothing.
    window->setAttribute(Qt::WA_DeleteOnClose);
    const int handle = ++m_lastHandle;
    m_windows.insert(handle, window);
    zv::ui::showModeless(*window);
    return handle;
}

void DemoPrint::ReportText(const QString &Text, const QString &Title, const QString &, const QString &,
                           const QString &, int Width, bool, bool Modal)
{
    open(Text, Title, Width, Modal);
}

QString DemoPrint::FormatReport(const QString &Body, const QString &Title, const QString &HeaderText1,
                                const QString &HeaderText2, const QString &, int, int)
{
    // Title "A", first header "B" and an empty second one give "A", "B", a blank line, then the
    // body.
    QString page = Title + QStringLiteral("\r\n");
    for (const QString &header : {HeaderText1, HeaderText2}) {
        if (!header.isEmpty())
            page += header + QStringLiteral("\r\n");
    }
    return page + QStringLiteral("\r\n") + Body;
}

int DemoPrint::ReportBox(const QString &Text, const QString &Title, const QString &, const QString &,
                         const QString &, int Width, bool, bool Modal)
{
    return open(Text, Title, Width, Modal);
}

void DemoPrint::CloseReportBox(int Handle)
{
    if (DemoReportWindow *window = m_windows.take(Handle))
        window->close();
}

bool DemoPrint::ShowReportBox(int Handle, bool Show)
{
    DemoReportWindow *window = m_windows.value(Handle);
    if (!window)
        return false;
    window->setVisible(Show);
    return true;
}

} // namespace zvDemoHost
