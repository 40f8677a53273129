/*
 * Asks for an electronic signature code in a dialog and leaves the judgement to two callbacks, one
 * that checks the code and one that says whether another try is allowed. Showing the form resets
 * it, typing enables OK, and OK accepts, closes as rejected or lets the user try again. Result is
 * empty unless a code was accepted.
 */
#include "components/LYSUser/TfrmESig.h"

#include "components/zvActiveForms/FormGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace LYSUser {

// The window hints ask for a title bar without a close button, and keep the prompt above other
// windows.
TfrmESig::TfrmESig(std::function<QString(const QString &)> Check, std::function<bool()> TriesLeft, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_check(std::move(Check))
    , m_triesLeft(std::move(TriesLeft))
{
    setObjectName(QStringLiteral("frmESig"));
    setWindowTitle(QStringLiteral("Electronic Signature"));

    lblPrompt = new QLabel(QStringLiteral("Enter your electronic signature code:"), this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    edtESig = new QLineEdit(this);
    edtESig->setObjectName(QStringLiteral("edtESig"));
    edtESig->setEchoMode(QLineEdit::Password);
    // The number is a character code: typed characters appear as asterisks.
    edtESig->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    lblPrompt->setBuddy(edtESig);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    pnlMessage = new QLabel(QStringLiteral("That is not your electronic signature code."), this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    pnlMessage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlMessage->setAlignment(Qt::AlignCenter);
    pnlMessage->setFixedHeight(23);
    pnlMessage->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblPrompt);
    layout->addWidget(edtESig);
    layout->addLayout(buttons);
    layout->addWidget(pnlMessage);
    resize(218, 121);
    setTabOrder(edtESig, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(edtESig, &QLineEdit::textChanged, this, &TfrmESig::edtESigChange);
    // The check may throw, for instance when its server call fails. ShowErrors keeps that out of
    // Qt's event handling and shows the text; the form stays open with m_result still empty.
    connect(btnOK, &QPushButton::clicked, this, [this] { zvActiveForms::ShowErrors([this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmESig::~TfrmESig() = default;

void TfrmESig::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmESig::FormShow()
{
    edtESig->clear();
    m_result.clear();
    pnlMessage->hide();
    // Set explicitly because clearing a field that is already empty, as on the first show, sends
    // no textChanged and edtESigChange would not run.
    btnOK->setEnabled(false);
    raise();
    activateWindow();
    edtESig->setFocus();
}

void TfrmESig::edtESigChange()
{
    btnOK->setEnabled(!edtESig->text().isEmpty());
    pnlMessage->hide();
}

void TfrmESig::btnOKClick()
{
    // Repeats the rule behind the disabled button, so that m_check is not called with an empty
    // code.
    if (edtESig->text().isEmpty())
        return;
    m_result = m_check(edtESig->text());
    if (!m_result.isEmpty()) {
        accept();
        return;
    }
    // Asked after m_check because the check itself counts the refusal. With a limit of 3, the
    // third wrong code brings the count to 3 and closes the form without showing the message.
    if (!m_triesLeft()) {
        reject();
        return;
    }
    pnlMessage->show();
    // With the old code selected, the next keystroke replaces it, and that change hides the
    // message through edtESigChange.
    edtESig->selectAll();
    edtESig->setFocus();
}

} // namespace LYSUser
