/*
 * Builds the report dialog: a read-only text box above a Close button, sized from the column count
 * asked for.
 */
#include "host/DemoReportWindow.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zvDemoHost {

DemoReportWindow::DemoReportWindow(const QString &text, const QString &title, int width, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DemoReportWindow"));
    // An untitled report would show the program's name as its title.
    setWindowTitle(title.isEmpty() ? QStringLiteral("Report") : title);
    txtReport = new QPlainTextEdit(this);
    txtReport->setObjectName(QStringLiteral("txtReport"));
    txtReport->setAccessibleName(windowTitle());
    txtReport->setReadOnly(true);
    // Columns lined up with blanks need a fixed-width font and, below, no wrapping.
    txtReport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString shown = text;
    // FormatReport ends its lines with "\r\n"; each pair becomes a single line break here.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtReport->setPlainText(shown);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtReport, 1);
    layout->addWidget(buttons);
    // A width of 0 or less counts as 80 columns, which makes the window 84 "M" widths wide; longer
    // lines scroll.
    const int columns = width > 0 ? width : 80;
    resize(txtReport->fontMetrics().horizontalAdvance(QLatin1Char('M')) * (columns + 4), 420);
    // The Close button has the reject role, and reject also deletes a window set to delete on
    // close.
    connect(buttons, &QDialogButtonBox::rejected, this, &DemoReportWindow::reject);
}

} // namespace zvDemoHost
