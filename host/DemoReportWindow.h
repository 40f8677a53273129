#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace zvDemoHost {

// A report of the print service: its text, read-only, under its title.
class DemoReportWindow : public QDialog
{
    Q_OBJECT
public:
    DemoReportWindow(const QString &text, const QString &title, int width, QWidget *parent = nullptr);

    QPlainTextEdit *txtReport = nullptr;
};

} // namespace zvDemoHost
