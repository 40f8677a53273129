#include "platform/ui/QtPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTreeView>

#include <algorithm>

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

// Sizes the columns of Qt's own file dialog to what they show: it starts them at widths guessed
// from sample texts ("10/29/81 02:02PM"), which cut a date in the locale's longer form. Each
// listing of a folder fits Size, Type and Date Modified to their texts and leaves the rest to
// the name. A native dialog has no such view and is left alone.
class FileColumnFitter : public QObject
{
public:
    explicit FileColumnFitter(QFileDialog &dialog) : QObject(&dialog), m_dialog(dialog) { dialog.installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widgets stand once the dialog shows, whichever way it was built.
        if (watched == &m_dialog && event->type() == QEvent::Show && !m_view)
            attach();
        return QObject::eventFilter(watched, event);
    }

private:
    void attach()
    {
        m_view = m_dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        auto *model = m_dialog.findChild<QFileSystemModel *>();
        if (!m_view || !model)
            return;
        // Queued: the rows of the folder are in the view by then.
        connect(model, &QFileSystemModel::directoryLoaded, this, [this] { fit(); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(this, [this] { fit(); }, Qt::QueuedConnection);
    }

    void fit()
    {
        if (!m_view)
            return;
        QHeaderView *header = m_view->header();
        int others = 0;
        for (int column = 1; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            m_view->resizeColumnToContents(column); // its texts or its header, the wider
            others += header->sectionSize(column);
        }
        // The name keeps at least a third of the view; beyond that the view scrolls.
        const int room = m_view->viewport()->width();
        header->resizeSection(0, std::max({room - others, room / 3, header->sectionSizeHint(0)}));
    }

    QFileDialog &m_dialog;
    QPointer<QTreeView> m_view;
};

void fitFileColumns(QFileDialog &dialog)
{
    new FileColumnFitter(dialog); // owned by the dialog
}

// A window manager elides a title wider than its window ("Exam no...elected"), and a message box
// sizes itself to its text with room for hardly more than the title's letters: it is made as
// wide as its title in the title bar's bold letters, beside the title bar's icon and buttons.
void fitTitle(QMessageBox &box)
{
    constexpr int titleBarRoom = 140; // the window icon, three buttons and their margins
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont font = box.font();
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + titleBarRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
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
    for (const ButtonSpec &b : buttons) {
        QPushButton *button = box.addButton(b.button);
        if (created.size() < request.buttonTexts.size() && !request.buttonTexts.at(created.size()).isEmpty()) {
            // The standard button's icon belongs to its standard word (Cancel's for an "OK").
            button->setText(request.buttonTexts.at(created.size()));
            button->setIcon(QIcon());
        }
        created << button;
    }
    const int defaultIndex = int((request.flags & MB_DEFMASK) >> 8);
    if (defaultIndex < created.size())
        box.setDefaultButton(created[defaultIndex]);
    if (request.flags & (MB_TOPMOST | MB_SYSTEMMODAL | MB_SETFOREGROUND))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    fitTitle(box);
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
    QFileDialog dlg(request.parent, request.caption, request.directory, request.filter);
    switch (request.mode) {
    case FileRequest::Open:
        dlg.setFileMode(QFileDialog::ExistingFile);
        break;
    case FileRequest::OpenMany:
        dlg.setFileMode(QFileDialog::ExistingFiles);
        break;
    case FileRequest::Save:
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setDefaultSuffix(request.defaultSuffix);
        if (!request.fileName.isEmpty())
            dlg.selectFile(request.fileName);
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        break;
    case FileRequest::Folder:
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    fitFileColumns(dlg);
    if (dlg.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dlg.selectedFiles();
    if (request.mode == FileRequest::OpenMany)
        return chosen;
    return chosen.isEmpty() || chosen.first().isEmpty() ? QStringList() : QStringList{chosen.first()};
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
