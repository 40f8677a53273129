#pragma once

#include "common/zvCommonExport.h"
#include "platform/com/Unknown.h"

#include <QString>

namespace zv {

// The host's print service and report windows.
class ZV_COMMON_EXPORT IzvPrintX : public virtual com::IUnknown
{
public:
    ZV_COM_INTERFACE("{1CE9C47E-43D9-4E5A-B425-6E9E3F9C88AD}")
    ~IzvPrintX() override;

    // Shows a report text; callers pass the title, three texts, the width and two flags.
    virtual void ReportText(const QString &Text, const QString &Title, const QString &HeaderText1,
                            const QString &HeaderText2, const QString &PageBreak, int Width,
                            bool AllowPrint, bool Modal) = 0;
    // Asks whether and where to print; an empty text means do not print.
    virtual QString PrintPrompt(int Mode) = 0;
    // Lays out one page around Body; a line equal to Body marks where it sits.
    virtual QString FormatReport(const QString &Body, const QString &Title, const QString &HeaderText1,
                                 const QString &HeaderText2, const QString &PageBreak, int Width,
                                 int Flags) = 0;
    // Shows the report window; returns the handle of the window (for a modeless one).
    virtual int ReportBox(const QString &Text, const QString &Title, const QString &HeaderText1,
                          const QString &HeaderText2, const QString &PageBreak, int Width,
                          bool AllowPrint, bool Modal) = 0;
    virtual void CloseReportBox(int Handle) = 0;
    // False when the window is gone.
    virtual bool ShowReportBox(int Handle, bool Show) = 0;
};

} // namespace zv
