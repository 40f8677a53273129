/*
 * Prints whichever information memo is in front on the settings tabs. PrintClicked takes the
 * memo's lines and the selected object's identifier as title, lets the user settle the print
 * dialog, and hands both to printLines, which lays them out page by page on the current printer.
 */
#include "manager/TfrObjectRegistry.h"

#include "broker/fileman/TFMMemo.h"
#include "common/session/zvPrinter.h"
#include "manager/TdmodShared.h"
#include "platform/Error.h"
#include "platform/ui/Guard.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QTabWidget>
#include <QToolButton>

namespace zvManager {

// Printing the object's general or technical information.

void TfrObjectRegistry::updatePrintButton()
{
    QWidget *page = pgSettings->currentWidget();
    btnPrint->setEnabled(page == memGeneralInfo || page == memTechnicalInfo);
}

void TfrObjectRegistry::PrintClicked()
{
    // Any tab other than the technical one falls back to the general memo; updatePrintButton keeps
    // the button disabled on those tabs.
    const zv::TFMMemo *memo = pgSettings->currentWidget() == memTechnicalInfo ? memTechnicalInfo : memGeneralInfo;
    const QStringList lines = memo->Lines();
    const QString title = SelectedProgID();
    m_context.shared.SetPrintSelection(false);
    if (m_context.shared.ExecutePrintDialog(title) == zv::ui::PrintRange::Cancelled)
        return;
    printLines(lines, title);
}

void TfrObjectRegistry::printLines(const QStringList &lines, const QString &title)
{
    QPagedPaintDevice *printer = zv::zvPrinter::currentPrinter();
    QPainter painter(printer);
    if (!painter.isActive())
        throw zv::Error(QStringLiteral("The printer could not be started."));
    const int lineHeight = painter.fontMetrics().boundingRect(QStringLiteral("X")).height() + 5;
    const int pageWidth = printer->width();
    const int pageHeight = printer->height();
    int y = 0;
    bool first = true;
    const auto pageHeader = [&] {
        // The painter opens on a first page already, so only later headers ask for a new one.
        if (!first)
            printer->newPage();
        first = false;
        y = lineHeight;
        painter.drawText(QRect(0, y, pageWidth, lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, title);
        y += lineHeight;
        painter.drawLine(0, y, pageWidth, y);
        y += lineHeight;
    };
    pageHeader();
    for (const QString &line : lines) {
        // With a line height of 100 and a page height of 1000, text starts at 300 and the last row
        // at 900.
        if (y + lineHeight > pageHeight)
            pageHeader();
        painter.drawText(QRect(0, y, pageWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
    painter.end();
}

} // namespace zvManager
