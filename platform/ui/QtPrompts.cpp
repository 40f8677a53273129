#include "platform/ui/QtPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>

namespace zv::ui {
namespace {

struct ButtonSpec
{
    QMessageBox::StandardButton button;
    int id;
};

QList<ButtonSpec> buttonsFor(unsigned flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO:
        return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL:
        return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
        return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon iconFor(unsigned flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONSTOP:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// Closing a box by its title bar answers as Cancel would, or as the only button when there is none.
int escapeAnswer(const QList<ButtonSpec> &buttons)
{
    for (const ButtonSpec &b : buttons) {
        if (b.id == IDCANCEL)
            return IDCANCEL;
    }
    if (buttons.size() == 1)
        return buttons.first().id;
    return buttons.last().id;
}

} // namespace

int QtPrompts::message(const MessageRequest &request)
{
    QMessageBox box(request.parent);
    box.setIcon(iconFor(request.flags));
    box.setWindowTitle(request.caption.isEmpty() ? QApplication::applicationDisplayName() : request.caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(request.text);
    const QList<ButtonSpec> buttons = buttonsFor(request.flags);
    QList<QPushButton *> created;
    for (const ButtonSpec &b : buttons)
        created << box.addButton(b.button);
    const int defaultIndex = int((request.flags & MB_DEFMASK) >> 8);
    if (defaultIndex < created.size())
        box.setDefaultButton(created[defaultIndex]);
    if (request.flags & (MB_TOPMOST | MB_SYSTEMMODAL | MB_SETFOREGROUND))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.exec();
    for (qsizetype i = 0; i < created.size(); ++i) {
        if (box.clickedButton() == created[i])
            return buttons[i].id;
    }
    return escapeAnswer(buttons);
}

int QtPrompts::runModal(QDialog &dialog)
{
    return dialog.exec();
}

QStringList QtPrompts::chooseFiles(const FileRequest &request)
{
    switch (request.mode) {
    case FileRequest::Open: {
        const QString f = QFileDialog::getOpenFileName(request.parent, request.caption, request.directory,
                                                       request.filter);
        return f.isEmpty() ? QStringList() : QStringList{f};
    }
    case FileRequest::OpenMany:
        return QFileDialog::getOpenFileNames(request.parent, request.caption, request.directory, request.filter);
    case FileRequest::Save: {
        QFileDialog dlg(request.parent, request.caption, request.directory, request.filter);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(request.defaultSuffix);
        if (!request.fileName.isEmpty())
            dlg.selectFile(request.fileName);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        if (dlg.exec() != QDialog::Accepted)
            return {};
        return dlg.selectedFiles();
    }
    case FileRequest::Folder: {
        const QString d = QFileDialog::getExistingDirectory(request.parent, request.caption, request.directory);
        return d.isEmpty() ? QStringList() : QStringList{d};
    }
    }
    return {};
}

void QtPrompts::showModeless(QWidget &window)
{
    window.show();
    window.raise();
}

PrintRange QtPrompts::choosePrint(const PrintRequest &request)
{
    auto *printer = dynamic_cast<QPrinter *>(request.printer);
    // Pages bound for a file (a PDF writer) need no printer chosen.
    if (!printer)
        return request.printer ? (request.selectionAllowed ? PrintRange::Selection : PrintRange::All)
                               : PrintRange::Cancelled;
    QPrintDialog dialog(printer, request.parent);
    if (!request.title.isEmpty())
        dialog.setWindowTitle(request.title);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, request.selectionAllowed);
    dialog.setPrintRange(request.selectionAllowed ? QAbstractPrintDialog::Selection : QAbstractPrintDialog::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return PrintRange::Cancelled;
    return dialog.printRange() == QAbstractPrintDialog::Selection ? PrintRange::Selection : PrintRange::All;
}

void QtPrompts::beep()
{
    QApplication::beep();
}

} // namespace zv::ui
