/*
 * Stands in for the user while the program runs its forms, and gathers what it finds in public
 * lists that report() joins. A dialog is shown, inspected, given its pending events and inspected
 * again if it is the first of its kind, then its buttons are clicked. Such a click can open
 * another dialog, which comes back into runModal() before the click returns. The handler found at
 * construction is put back by the destructor, so nested instances must end in reverse order.
 */
#include "testkit/ReadingPrompts.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/AccessibleTree.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QRadioButton>
#include <QRegularExpression>

namespace zv::testkit {

ReadingPrompts::ReadingPrompts()
{
    m_previous = zv::ui::setPromptHandler(this);
}

ReadingPrompts::~ReadingPrompts()
{
    zv::ui::setPromptHandler(m_previous);
}

void ReadingPrompts::answerWith(int id, const QString &textPart)
{
    m_answers.append({textPart, id});
}

int ReadingPrompts::message(const zv::ui::MessageRequest &request)
{
    using namespace zv::ui;
    messages << request.text;
    // Answers are tried in the order they were added and the first match wins, so a narrow text
    // must be added before a broader one; an empty part matches every message.
    for (const auto &[part, id] : m_answers) {
        if (request.text.contains(part))
            return id;
    }
    // The low four bits choose the button set; other flags must not affect the answer.
    switch (request.flags & 0x0F) {
    case MB_OKCANCEL:
    case MB_RETRYCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDOK;
    }
}

int ReadingPrompts::runModal(QDialog &dialog)
{
    // A dialog class without Q_OBJECT gives its base's name here, so such dialogs share one kind.
    const QString kind = QString::fromLatin1(dialog.metaObject()->className());
    const bool first = !m_read.contains(kind);
    dialog.show();
    // A form may close itself once its opening steps ran (a first lookup cancelled closes
    // it): it is read as it first shows, and again after them, with what they filled in.
    if (first)
        inspect(dialog);
    QCoreApplication::processEvents();
    if (first) {
        m_read.insert(kind);
        if (dialog.isVisible())
            inspect(dialog);
        windows << kind;
    }
    // A dialog opened by one of these clicks arrives with m_depth at 1: it is read, but its own
    // buttons stay unpressed, so forms that open each other cannot recurse without end.
    if (m_depth < 1) {
        ++m_depth;
        pressOpeningButtons(dialog);
        --m_depth;
    }
    if (dialog.isVisible())
        dialog.reject();
    // Rejected even if a click accepted the dialog.
    return QDialog::Rejected;
}

void ReadingPrompts::showModeless(QWidget &window)
{
    window.show();
    QCoreApplication::processEvents();
    read(window, QString::fromLatin1(window.metaObject()->className()));
}

void ReadingPrompts::read(QWidget &window, const QString &kind)
{
    if (m_read.contains(kind))
        return;
    m_read.insert(kind);
    inspect(window);
    windows << kind;
}

void ReadingPrompts::inspect(QWidget &window)
{
    const AccessibleFindings found = findAccessibilityProblems(&window);
    interactive += found.interactive;
    for (const QString &problem : found.problems) {
        if (!problems.contains(problem)) // a window read again (each capture page) tells it once
            problems << problem;
    }
}

QString ReadingPrompts::report() const
{
    // The three texts go in with one arg() call, so a "%1" inside a message is not taken for a
    // placeholder.
    return QStringLiteral("%1 windows read, %2 interactive elements, %3 problems:\n  %4\nwindows: %5\nmessages: %6")
        .arg(windows.size())
        .arg(interactive)
        .arg(problems.size())
        .arg(problems.join(QStringLiteral("\n  ")), windows.join(QStringLiteral(", ")), messages.join(QStringLiteral(" | ")));
}

// The buttons that lead to another form: lookups, choices, details. Those that store, delete
// or end the form are left alone, as are the web's.
void ReadingPrompts::pressOpeningButtons(QWidget &form)
{
    // Only a whole first word counts: "Delete row" is left alone, "Deleted items" is pressed.
    static const QRegularExpression leaves(
        QStringLiteral("^(ok|save|cancel|close|delete|remove|yes|no|done|exit|quit|apply|clear|reset|print|"
                       "sign|accept|finish|import|update|abort|stop|help)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Guarded pointers, because a click may delete buttons still waiting in the list.
    QList<QPointer<QAbstractButton>> buttons;
    for (QAbstractButton *b : form.findChildren<QAbstractButton *>()) {
        // The search also finds buttons in child windows of the form; window() keeps those out.
        if (qobject_cast<QRadioButton *>(b) || b->isCheckable() || b->window() != &form)
            continue;
        const QString text = zv::ui::withoutAccessKeys(b->text()).trimmed();
        const QString what = text.isEmpty() ? b->toolTip() : text;
        if (leaves.match(what).hasMatch() || what.contains(QStringLiteral("Web"), Qt::CaseInsensitive))
            continue;
        buttons << b;
    }
    for (const QPointer<QAbstractButton> &b : buttons) {
        // Checked at each turn, as an earlier click may have hidden or disabled this button or
        // closed the form.
        if (b && b->isVisible() && b->isEnabled() && form.isVisible())
            b->click();
        QCoreApplication::processEvents();
    }
}

} // namespace zv::testkit
