/*
 * Runs the dialog that replaces a verify code and reads the server's answer to it.
 * ChangeVerifyCode shows the form modally; onOK checks the fields, sends both codes in one call
 * and lets ParseVerifyCodeChangeReply decide whether the form closes or refuse clears it for
 * another try. Broker calls made from the buttons go through m_deferred, so an error raised in a
 * Qt slot reaches the caller after the dialog has ended. The caller's code is replaced only once
 * the server has accepted the new one.
 */
#include "broker/signon/TfrmChangePassword.h"

#include "broker/BrokerSettings.h"
#include "broker/TzvRPCBroker.h"
#include "broker/signon/SignonFormParts.h"
#include "common/widgets/TzvPasswordEdit.h"
#include "common/utility/Utility.h"
#include "common/cipher/zvHash.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

TfrmChangePassword::TfrmChangePassword(TzvRPCBroker &broker, const QString &message,
                                       const QString &verifyCode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_broker(broker)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Change Verify Code"));

    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->setWordWrap(true);
    lblInfo->setText(message);

    // Where the server ignores case, typed codes are put in upper case; otherwise they stay as
    // typed. The validator belongs to its edit and goes with it.
    auto makeEdit = [this](const QString &name) {
        auto *edit = new TzvPasswordEdit(this);
        edit->setObjectName(name);
        if (!m_broker.CaseSensitive)
            edit->setValidator(new signon::UpperCaseValidator(edit));
        connect(edit, &QLineEdit::textChanged, this, &TfrmChangePassword::onChanged);
        return edit;
    };
    lblOldPassword = new QLabel(QStringLiteral("&Old verify code:"), this);
    lblOldPassword->setObjectName(QStringLiteral("lblOldPassword"));
    edtOldPassword = makeEdit(QStringLiteral("edtOldPassword"));
    lblOldPassword->setBuddy(edtOldPassword);
    lblNewPassword = new QLabel(QStringLiteral("&New verify code:"), this);
    lblNewPassword->setObjectName(QStringLiteral("lblNewPassword"));
    edtNewPassword = makeEdit(QStringLiteral("edtNewPassword"));
    lblNewPassword->setBuddy(edtNewPassword);
    lblConfirmPassword = new QLabel(QStringLiteral("&Confirm new verify code:"), this);
    lblConfirmPassword->setObjectName(QStringLiteral("lblConfirmPassword"));
    edtConfirmPassword = makeEdit(QStringLiteral("edtConfirmPassword"));
    lblConfirmPassword->setBuddy(edtConfirmPassword);

    if (!verifyCode.isEmpty()) {
        // The known code keeps its case; it stays masked and cannot be edited.
        edtOldPassword->setValidator(nullptr);
        edtOldPassword->setText(verifyCode);
        edtOldPassword->setEnabled(false);
    }

    cmdOK = signon::makeButton(QStringLiteral("OK"), QStringLiteral("cmdOK"), this);
    // With autoDefault off on all the buttons, Enter presses OK only while onChanged has made it
    // the default, and does not press Cancel or Help because one of them has the focus.
    cmdOK->setAutoDefault(false);
    cmdCancel = signon::makeButton(QStringLiteral("Cancel"), QStringLiteral("cmdCancel"), this);
    cmdCancel->setAutoDefault(false);
    cmdHelp = signon::makeButton(QStringLiteral("&Help"), QStringLiteral("cmdHelp"), this);
    cmdHelp->setAutoDefault(false);

    auto *fields = new QGridLayout;
    fields->addWidget(lblOldPassword, 0, 0);
    fields->addWidget(edtOldPassword, 1, 0);
    fields->addWidget(lblNewPassword, 2, 0);
    fields->addWidget(edtNewPassword, 3, 0);
    fields->addWidget(lblConfirmPassword, 4, 0);
    fields->addWidget(edtConfirmPassword, 5, 0);
    auto *buttons = signon::buttonRow({cmdOK, cmdCancel, cmdHelp});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    setTabOrder(edtOldPassword, edtNewPassword);
    setTabOrder(edtNewPassword, edtConfirmPassword);
    setTabOrder(edtConfirmPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);

    connect(cmdOK, &QPushButton::clicked, this, [this] { m_deferred.run(*this, [this] { onOK(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { m_deferred.run(*this, [this] { onHelp(); }); });

    // Sets the first state by hand, since a prefilled old code was set before cmdOK existed and
    // that change was passed over.
    onChanged();
    (edtOldPassword->isEnabled() ? edtOldPassword : edtNewPassword)->setFocus();
    ApplyPrompts(*this);
}

TfrmChangePassword::~TfrmChangePassword() = default;

bool TfrmChangePassword::SameCode(const QString &a, const QString &b, bool caseSensitive)
{
    return caseSensitive ? a == b : text::asciiEqualsNoCase(a, b);
}

void TfrmChangePassword::onChanged()
{
    if (!cmdOK)
        return; // still being built
    // OK stays enabled throughout; only its answer to Enter depends on the three fields.
    cmdOK->setDefault(!edtOldPassword->text().isEmpty() && !edtNewPassword->text().isEmpty()
                      && !edtConfirmPassword->text().isEmpty());
}

void TfrmChangePassword::onOK()
{
    const QString oldCode = edtOldPassword->text();
    const QString newCode = edtNewPassword->text();
    // Compared first and by the server's own rule: where case is ignored, a prefilled "abc1" and a
    // typed "ABC1" are the same code and no call is made.
    if (SameCode(oldCode, newCode, m_broker.CaseSensitive)) {
        refuse(QStringLiteral("The new code is the same as the current one."));
        return;
    }
    // An exact comparison suffices for either kind of server, as the validator has put both fields
    // in upper case where case does not count.
    if (newCode != edtConfirmPassword->text()) {
        refuse(QStringLiteral("The confirmation code does not match."));
        return;
    }
    const VerifyCodeChangeReply reply =
        ParseVerifyCodeChangeReply(m_broker.CallRPCStr(QStringLiteral("XANNBRPC CVC"), {Encrypt(oldCode), Encrypt(newCode)}));
    if (reply.changed) {
        ShowInfo(reply.message);
        m_newCode = newCode;
        accept();
        return;
    }
    refuse(reply.message);
}

void TfrmChangePassword::refuse(const QString &message)
{
    ShowError(message);
    edtNewPassword->clear();
    edtConfirmPassword->clear();
    // A disabled field holds the code the caller supplied; once cleared, the user could not enter
    // it again.
    if (edtOldPassword->isEnabled())
        edtOldPassword->clear();
    edtNewPassword->setFocus();
}

void TfrmChangePassword::onHelp()
{
    // Fetched on first use and kept, even when the reply is empty. If the call throws, m_helpText
    // stays unset and a later request would ask again.
    if (!m_helpText)
        m_helpText = m_broker.CallRPCStr(QStringLiteral("XANNBRPC DIALOG"), {500});
    QString text = QStringLiteral("Enter a new verify code and then confirm it.\r\n\r\n") + *m_helpText;
    if (edtOldPassword->isEnabled())
        text.prepend(QStringLiteral("Enter your current verify code first.\r\n"));
    ShowInfo(text, windowTitle());
}

VerifyCodeChangeReply ParseVerifyCodeChangeReply(const QString &reply)
{
    // Split at the first caret, so the message may contain others. "0^Done" and a bare "0" mean
    // changed; "1^Too short" and an empty reply do not, and the empty one gets the standard text.
    const qsizetype caret = reply.indexOf(QLatin1Char('^'));
    VerifyCodeChangeReply r;
    r.changed = (caret < 0 ? reply : reply.left(caret)) == QLatin1String("0");
    r.message = caret < 0 ? QString() : reply.mid(caret + 1);
    if (!r.changed && r.message.trimmed().isEmpty())
        r.message = QStringLiteral("The server did not change the verify code.");
    return r;
}

bool ChangeVerifyCode(const QString &message, QString &verifyCode, TzvRPCBroker &broker, QWidget *parent)
{
    // Declared before the form, so it is destroyed after it and the broker's state is restored
    // last, also when RethrowError throws.
    const signon::SavedState saved(broker);
    TfrmChangePassword form(broker, message, verifyCode, parent);
    const int result = ui::runModal(form);
    // Comes before the result is looked at: an error must not pass for a cancelled dialog.
    // verifyCode is still unchanged then.
    form.RethrowError();
    if (result != QDialog::Accepted)
        return false;
    verifyCode = form.NewCode();
    return true;
}

} // namespace zv
