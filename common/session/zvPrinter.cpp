/*
 * Shows reports through the host's print service and prints a control's picture inside a page
 * which that service lays out. The report box functions all end in showReportBox. PrintControl
 * prompts, captures the control, has a page formatted with a marker line as its body, draws the
 * text lines and puts the image where ImageBand finds the marker. One State holds the service and
 * the chosen printer; ReleaseAll drops the service and leaves the printer set.
 */
#include "common/session/zvPrinter.h"

#include "common/utility/ProcLists.h"
#include "common/host/HostClassIds.h"
#include "common/session/zvInit.h"

#include <QFrame>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QWidget>

namespace zv::zvPrinter {
namespace {

const QString pageBreak = QStringLiteral("**PAGE BREAK**");
constexpr int lineWidth = 80;
// Takes the place of the report body. PrintControl and ImageBand compare whole lines with it, so
// it counts as the marker only when it stands alone on its line.
const QString bodyMarker = QString(QChar(u'\x01'));

struct State
{
    std::shared_ptr<IzvPrintX> service;
    // Borrowed: whoever sets a device must set another one or null before destroying it.
    QPagedPaintDevice *printer = nullptr;
};

State &state()
{
    static State instance;
    return instance;
}

struct Registration
{
    Registration()
    {
        state(); // made first, so it outlives this registration
        ReleaseProcRegister(&ReleaseAll);
    }
    ~Registration()
    {
        ReleaseProcUnregister(&ReleaseAll, true);
        ReleaseAll();
    }
};
const Registration registration;

QString joinLines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

int showReportBox(const QString &text, const QString &title, bool allowPrint, const QString &header1,
                  const QString &header2, bool modal)
{
    // The service takes both headers ahead of the page break and line width, and allowPrint after
    // them, so the order differs from this function's own parameters.
    return zvPrintService()->ReportBox(text, title, header1, header2, pageBreak, lineWidth, allowPrint, modal);
}

QPagedPaintDevice *defaultPrinter()
{
    // Built on first use, so a program that sets its own device beforehand does not create this
    // one; being static, it keeps the returned pointer valid between calls.
    static QPrinter printer(QPrinter::HighResolution);
    return &printer;
}

} // namespace

QImage CaptureControl(QWidget *control)
{
    const auto *frame = qobject_cast<QFrame *>(control);
    const bool bordered = frame && frame->frameWidth() > 0;
    QSize size = control->size();
    // One pixel goes on each side: 200 x 100 becomes 198 x 98, and the offset of -1, -1 in render
    // moves the top and left border out of the image.
    if (bordered)
        size -= QSize(2, 2);
    // At least 1 x 1, because an image of size zero is null and cannot be painted on.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    {
        // DrawChildren alone leaves the control's background out, so it is filled first. The inner
        // block ends this painter before render paints on the same image.
        QPainter painter(&image);
        painter.fillRect(image.rect(), control->palette().brush(control->backgroundRole()));
    }
    control->render(&image, bordered ? QPoint(-1, -1) : QPoint(0, 0), QRegion(),
                    QWidget::DrawChildren);
    return image;
}

std::shared_ptr<IzvPrintX> zvPrintService()
{
    State &s = state();
    if (!s.service)
        s.service = com::requireInterface<IzvPrintX>(StartService(hostids::printClass(), QStringLiteral("Print")));
    return s.service;
}

int ModelessReportBox(const QStringList &Lines, const QString &Title, bool AllowPrint, const QString &HeaderText1,
                      const QString &HeaderText2)
{
    return showReportBox(joinLines(Lines), Title, AllowPrint, HeaderText1, HeaderText2, false);
}

int ModelessReportBox(const QString &Text, const QString &Title, bool AllowPrint, const QString &HeaderText1,
                      const QString &HeaderText2)
{
    return showReportBox(Text, Title, AllowPrint, HeaderText1, HeaderText2, false);
}

void ModalReportBox(const QStringList &Lines, const QString &Title, bool AllowPrint, const QString &HeaderText1,
                    const QString &HeaderText2)
{
    showReportBox(joinLines(Lines), Title, AllowPrint, HeaderText1, HeaderText2, true);
}

int ModalReportBox(const QString &Text, const QString &Title, bool AllowPrint, const QString &HeaderText1,
                   const QString &HeaderText2)
{
    return showReportBox(Text, Title, AllowPrint, HeaderText1, HeaderText2, true);
}

QRect ImageBand(const QStringList &PageLines, int LineHeight, int PageWidth, int PageHeight)
{
    int top = -1;
    int bottom = -1;
    int y = LineHeight;
    for (const QString &line : PageLines) {
        // Text above the marker is passed over because top is still -1, and empty lines below it
        // belong to the band; the first line with text ends it.
        if (line == bodyMarker)
            top = y;
        else if (!line.isEmpty() && top >= 0 && bottom < 0)
            bottom = y;
        y += LineHeight;
    }
    // The empty rectangle is not valid, which tells PrintControl to draw no image.
    if (top < 0)
        return {};
    // Nothing after the marker: the band reaches the bottom of the page.
    if (bottom < 0)
        bottom = PageHeight;
    const int dx = PageWidth * 5 / 100;
    const int dy = (bottom - top) * 5 / 100;
    return QRect(QPoint(dx, top + dy), QPoint(PageWidth - dx, bottom - dy));
}

void PrintControl(QWidget *Control, const QString &Title, const QString &HeaderText1, const QString &HeaderText2)
{
    const auto service = zvPrintService();
    // An empty answer ends the job before anything is captured or the printer is touched.
    if (service->PrintPrompt(1).isEmpty())
        return;
    const QImage image = CaptureControl(Control);
    const QString page = service->FormatReport(bodyMarker, Title, HeaderText1, HeaderText2, pageBreak, 0, 0);
    // CR LF comes first in the pattern so that it counts as one break; otherwise each would add an
    // empty line and push the layout down.
    const QStringList lines = page.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));

    QPagedPaintDevice *printer = currentPrinter();
    // Set before the painter opens the device, because that starts the document.
    SetDocumentTitle(printer, Title);
    // The painter ends the document however the drawing ends.
    QPainter painter(printer);
    const int lineHeight = painter.fontMetrics().boundingRect(QStringLiteral("X")).height();
    const int pageWidth = printer->width();
    const int pageHeight = printer->height();
    // Must step exactly as ImageBand does, from one line height and counting empty lines and the
    // marker too, or the image would not line up with the text.
    int y = lineHeight;
    for (const QString &line : lines) {
        if (line != bodyMarker && !line.isEmpty())
            painter.drawText(QRect(0, y, pageWidth, lineHeight), Qt::AlignLeft | Qt::TextSingleLine, line);
        y += lineHeight;
    }
    const QRect band = ImageBand(lines, lineHeight, pageWidth, pageHeight);
    if (band.isValid())
        painter.drawImage(band, image);
    painter.end();
}

void setCurrentPrinter(QPagedPaintDevice *printer)
{
    state().printer = printer;
}

QPagedPaintDevice *currentPrinter()
{
    State &s = state();
    // Setting null brings the default printer back.
    return s.printer ? s.printer : defaultPrinter();
}

void SetDocumentTitle(QPagedPaintDevice *printer, const QString &title)
{
    // A device of another type, or null, matches neither cast and gets no title.
    if (auto *p = dynamic_cast<QPrinter *>(printer))
        p->setDocName(title);
    else if (auto *w = dynamic_cast<QPdfWriter *>(printer))
        w->setTitle(title);
}

void ReleaseAll()
{
    state().service.reset();
}

} // namespace zv::zvPrinter
