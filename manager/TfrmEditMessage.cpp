/*
 * Lets the user edit a multi-line message in a modal dialog and writes it back to the caller's
 * string only on OK. A change in the box runs through textChanged, which first takes out "^", then
 * cuts the text to the limit, then updates the count and the OK button. Length is measured on
 * messageText, the form the caller receives, not on what the box holds.
 */
#include "manager/TfrmEditMessage.h"

#include "common/widgets/EntryTip.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"
#include "platform/ui/Prompts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

namespace zvManager {

TfrmEditMessage::TfrmEditMessage(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmEditMessage"));
    setWindowTitle(QStringLiteral("Edit Message"));
    lblInformation = new QLabel(this);
    lblInformation->setObjectName(QStringLiteral("lblInformation"));
    lblInformation->setTextFormat(Qt::PlainText);
    lblInformation->setAlignment(Qt::AlignCenter);
    lblInformation->setWordWrap(true);
    QFont bold = lblInformation->font();
    bold.setBold(true);
    lblInformation->setFont(bold);
    zv::ui::keepTextColour(*lblInformation, zv::ui::headingColour());

    memMessage = new QPlainTextEdit(this);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    memMessage->setMinimumSize(380, 110);
    memMessage->setTabChangesFocus(true);
    memMessage->setAccessibleName(QStringLiteral("Message"));

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setTextFormat(Qt::PlainText);
    lblCount->setAlignment(Qt::AlignRight);
    // Reads memMessage and writes lblCount, so both must exist by now.
    showCount(0);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInformation);
    layout->addWidget(memMessage, 1);
    layout->addWidget(lblCount);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(memMessage, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(memMessage, &QPlainTextEdit::textChanged, this, zv::ui::guarded(this, &TfrmEditMessage::textChanged));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmEditMessage::Execute(const QString &caption, const QString &information, QString &text, QWidget *parent)
{
    TfrmEditMessage form(parent);
    form.setWindowTitle(caption);
    form.lblInformation->setText(information + QStringLiteral("\nClick OK to proceed or Cancel to abort."));
    form.memMessage->setAccessibleDescription(information);
    // The starting text passes through textChanged too; the cursor is then at the start, so a text
    // that is too long loses its end.
    form.memMessage->setPlainText(text);
    form.adjustSize();
    // Needs the size set by adjustSize: a form 400 wide has its centre at x 199, so on a screen
    // centred at 960 its left edge lands at 761.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    if (zv::ui::runModal(form) != QDialog::Accepted)
        return false;
    text = form.messageText();
    return true;
}

QString TfrmEditMessage::messageText() const
{
    // A line break counts double: "a\nb" is 3 characters in the box and 4 here.
    return memMessage->toPlainText().split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
}

void TfrmEditMessage::textChanged()
{
    // "^" would split the message where the server reads it; typed or pasted, it goes, with a word.
    const QString text = memMessage->toPlainText();
    if (text.contains(QLatin1Char('^'))) {
        const int position = memMessage->textCursor().position();
        // In "a^b^c" with the cursor at 4, two marks lie before it, so it goes back to 2, still
        // between b and c.
        const int before = int(text.left(position).count(QLatin1Char('^')));
        QString clean = text;
        clean.remove(QLatin1Char('^'));
        // Unblocked, setPlainText would call this method again from within itself.
        const QSignalBlocker blocker(memMessage);
        memMessage->setPlainText(clean);
        QTextCursor cursor = memMessage->textCursor();
        cursor.setPosition(position - before);
        memMessage->setTextCursor(cursor);
        zv::TellRefusedCharacter(memMessage, u'^');
    }
    // What does not fit is the end of what was just typed or pasted, which ends at the cursor:
    // the text around it stays, and the user is told at once, never cut later.
    int leftOut = 0;
    if (messageText().size() > kMaxLength) {
        const QSignalBlocker blocker(memMessage);
        QTextCursor cursor = memMessage->textCursor();
        // Measured anew each turn, because deleting a line break shortens the message by two while
        // leftOut grows by one.
        while (messageText().size() > kMaxLength) {
            // With nothing left before the cursor, deletePreviousChar would do nothing and the
            // loop would never end, so the cut goes on from the end.
            if (cursor.position() == 0)
                cursor.movePosition(QTextCursor::End);
            cursor.deletePreviousChar();
            ++leftOut;
        }
        memMessage->setTextCursor(cursor);
    }
    showCount(leftOut);
    // Reads the box again, as the steps above may have changed it: a lone "^" leaves it empty and
    // OK off.
    cmdOK->setEnabled(!memMessage->toPlainText().trimmed().isEmpty());
}

void TfrmEditMessage::showCount(int leftOut)
{
    const QString text = zv::LengthLimitText(messageText().size(), kMaxLength, leftOut);
    lblCount->setText(text);
    if (leftOut > 0)
        zv::ShowEntryTip(memMessage, text);
}

} // namespace zvManager
