#pragma once

#include "common/host/IzvPrintX.h"
#include "common/zvCommonExport.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class QPagedPaintDevice;
class QWidget;

// The host's print service: report windows and the printing of a control's image.
namespace zv::zvPrinter {

// The shared print service; raises "Unable to start Print service." when it cannot start.
ZV_COMMON_EXPORT std::shared_ptr<IzvPrintX> zvPrintService();

// Each line is followed by CR LF. Returns the handle of the report window.
ZV_COMMON_EXPORT int ModelessReportBox(const QStringList &Lines, const QString &Title, bool AllowPrint,
                                       const QString &HeaderText1, const QString &HeaderText2);
ZV_COMMON_EXPORT int ModelessReportBox(const QString &Text, const QString &Title, bool AllowPrint,
                                       const QString &HeaderText1, const QString &HeaderText2);
ZV_COMMON_EXPORT void ModalReportBox(const QStringList &Lines, const QString &Title, bool AllowPrint,
                                     const QString &HeaderText1, const QString &HeaderText2);
ZV_COMMON_EXPORT int ModalReportBox(const QString &Text, const QString &Title, bool AllowPrint,
                                    const QString &HeaderText1, const QString &HeaderText2);

// Prints the control's image inside a page the print service lays out, on the current printer.
ZV_COMMON_EXPORT void PrintControl(QWidget *Control, const QString &Title, const QString &HeaderText1,
                                   const QString &HeaderText2);

// The control's client area as it paints itself; a framed control loses its border line.
ZV_COMMON_EXPORT QImage CaptureControl(QWidget *Control);

// Where PrintControl prints; the system's default printer unless one was set (not owned).
ZV_COMMON_EXPORT void setCurrentPrinter(QPagedPaintDevice *printer);
ZV_COMMON_EXPORT QPagedPaintDevice *currentPrinter();
// The document name a printer shows in its queue (a PDF file's title).
ZV_COMMON_EXPORT void SetDocumentTitle(QPagedPaintDevice *printer, const QString &title);

// The band of the page the image fills: from the marker line to the next non-empty line (the
// page bottom when none follows), less 5 % on each side. Lines are laid out one line height
// apart, the first at one line height.
ZV_COMMON_EXPORT QRect ImageBand(const QStringList &PageLines, int LineHeight, int PageWidth, int PageHeight);

ZV_COMMON_EXPORT void ReleaseAll();

} // namespace zv::zvPrinter
