/*
 * Asks for one name in a modal dialog and hands it back as a string. The static Execute builds the
 * dialog, fills it and waits; the constructor ties the edit's textChanged to the OK button, so a
 * blank name can't be accepted. An empty result therefore means the dialog was not accepted.
 */
#include "manager/TfrmCopyRename.h"

#include "common/utility/Utility.h"
#include "manager/CharacterFilter.h"
#include "platform/ui/Prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zvManager {

TfrmCopyRename::TfrmCopyRename(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCopyRename"));
    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setTextFormat(Qt::PlainText);
    edtTemplate = new QLineEdit(this);
    edtTemplate->setObjectName(QStringLiteral("edtTemplate"));
    edtTemplate->setValidator(new CharacterFilter(&TfrmCopyRename::IsNameCharacter, true, edtTemplate));
    // With a buddy set, an "&" in the prompt makes a shortcut that moves the focus to the edit.
    lblPrompt->setBuddy(edtTemplate);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // An empty default text emits no textChanged, so OK has to start disabled here.
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(edtTemplate);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    edtTemplate->setMinimumWidth(260);
    setTabOrder(edtTemplate, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(edtTemplate, &QLineEdit::textChanged, this, &TfrmCopyRename::textChanged);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmCopyRename::IsNameCharacter(QChar c)
{
    // Of the letters only plain capitals pass: 'A' gives true, 'a' gives false.
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u' ' || u == u'%' || u == u'_';
}

void TfrmCopyRename::textChanged(const QString &text)
{
    // Three blanks are allowed characters but trim to nothing, so OK stays off.
    btnOK->setEnabled(!text.trimmed().isEmpty());
}

QString TfrmCopyRename::Execute(const QString &caption, const QString &prompt, const QString &defaultText)
{
    TfrmCopyRename dialog;
    dialog.setWindowTitle(caption);
    dialog.lblPrompt->setText(prompt);
    // The constructor has already connected textChanged, so a non-blank default enables OK at
    // once.
    dialog.edtTemplate->setText(defaultText);
    dialog.edtTemplate->selectAll();
    dialog.edtTemplate->setFocus();
    zv::CenterForm(&dialog);
    if (zv::ui::runModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.edtTemplate->text().trimmed();
}

} // namespace zvManager
