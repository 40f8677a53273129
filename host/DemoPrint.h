#pragma once

#include "common/host/IzvPrintX.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace zvDemoHost {

class DemoReportWindow;

// The print service of the demo host: reports open in a read-only window; nothing is printed.
class DemoPrint : public zv::IzvPrintX
{
public:
    // The window reports open over (not owned; may be null).
    void setParentWindow(QWidget *parent) { m_parent = parent; }

    void ReportText(const QString &Text, const QString &Title, const QString &HeaderText1, const QString &HeaderText2,
                    const QString &PageBreak, int Width, bool AllowPrint, bool Modal) override;
    // The demo has no printer: the answer is always "do not print".
    QString PrintPrompt(int Mode) override { return {}; }
    QString FormatReport(const QString &Body, const QString &Title, const QString &HeaderText1,
                         const QString &HeaderText2, const QString &PageBreak, int Width, int Flags) override;
    int ReportBox(const QString &Text, const QString &Title, const QString &HeaderText1, const QString &HeaderText2,
                  const QString &PageBreak, int Width, bool AllowPrint, bool Modal) override;
    void CloseReportBox(int Handle) override;
    bool ShowReportBox(int Handle, bool Show) override;

private:
    int open(const QString &Text, const QString &Title, int Width, bool Modal);

    QPointer<QWidget> m_parent;
    QHash<int, QPointer<DemoReportWindow>> m_windows;
    int m_lastHandle = 0;
};

} // namespace zvDemoHost
