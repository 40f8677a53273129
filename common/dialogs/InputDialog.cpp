/*
 * Asks for one line of text in a modal window that Execute creates on the stack, fills, runs and
 * reads back. The constructor makes the dialog an event filter on its own edit box, and
 * eventFilter puts each printable key press to KeyPasses with the characters and mode that Execute
 * stored.
 */
#include "common/dialogs/InputDialog.h"

#include "platform/ui/PaletteColours.h"
#include "platform/ui/Prompts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zv {

TfrmInputDialog::TfrmInputDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmInputDialog"));
    setFixedSize(269, 92);
    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setTextFormat(Qt::PlainText);
    lblPrompt->setWordWrap(true);
    lblPrompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblPrompt->setGeometry(4, 2, 264, 24);
    QFont f = lblPrompt->font();
    f.setBold(true);
    lblPrompt->setFont(f);
    zv::ui::keepTextColour(*lblPrompt, zv::ui::headingColour());
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->setGeometry(4, 30, 264, 21);
    // Shows the box's key presses to eventFilter before the box handles them.
    edtValue->installEventFilter(this);
    lblPrompt->setBuddy(edtValue); // the prompt names the box for a screen reader
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(104, 64, 75, 25);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(191, 64, 75, 25);
    setTabOrder(edtValue, btnOK);
    setTabOrder(btnOK, btnCancel);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmInputDialog::KeyPasses(QChar key, const QString &chars, bool allowOnly)
{
    if (chars.isEmpty() || key == QChar(8))
        return true;
    // With chars "0123" and allowOnly set, '2' passes and 'x' does not; with allowOnly clear it is
    // the other way round.
    return chars.contains(key) == allowOnly;
}

bool TfrmInputDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtValue && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys without printable text, such as arrows, Tab and Enter, are never held back.
        // Returning true drops the key before the box sees it.
        if (key->key() != Qt::Key_Backspace && !text.isEmpty() && text.at(0).isPrint()
            && !KeyPasses(text.at(0), m_chars, m_allowOnly))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmInputDialog::Execute(QString &value, const QString &caption, const QString &prompt, int maxLength,
                              const QString &chars, bool allowOnly)
{
    TfrmInputDialog form;
    form.setWindowTitle(caption);
    form.lblPrompt->setText(prompt);
    // With 0 or less the box keeps its own default limit.
    if (maxLength > 0)
        form.edtValue->setMaxLength(maxLength);
    form.m_chars = chars;
    form.m_allowOnly = allowOnly;
    // Set after the limit, so a longer starting value is cut to fit.
    form.edtValue->setText(value);
    // On any other result the caller's value stays as it was.
    if (ui::runModal(form) != QDialog::Accepted)
        return false;
    value = form.edtValue->text();
    return true;
}

} // namespace zv
