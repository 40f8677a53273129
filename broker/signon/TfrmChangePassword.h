#pragma once

#include "broker/signon/DeferredError.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;

namespace zv {

class TzvPasswordEdit;
class TzvRPCBroker;

// "Change Verify Code": the old code (given when known), the new code and its confirmation,
// changed on the server by "XANNBRPC CVC". The codes are masked and never shown or logged.
class TfrmChangePassword : public QDialog
{
    Q_OBJECT

public:
    // message: the server's reason, shown at the top; verifyCode: the current code when known.
    TfrmChangePassword(TzvRPCBroker &broker, const QString &message, const QString &verifyCode,
                       QWidget *parent = nullptr);
    ~TfrmChangePassword() override;

    // The new code after the server accepted it.
    QString NewCode() const { return m_newCode; }
    // A broker error raised while the form ran, raised again here.
    void RethrowError() { m_deferred.rethrow(); }
    // Equal codes: exactly when the server is case-sensitive, else ignoring case.
    static bool SameCode(const QString &a, const QString &b, bool caseSensitive);

    QLabel *lblInfo = nullptr;
    QLabel *lblOldPassword = nullptr;
    TzvPasswordEdit *edtOldPassword = nullptr;
    QLabel *lblNewPassword = nullptr;
    TzvPasswordEdit *edtNewPassword = nullptr;
    QLabel *lblConfirmPassword = nullptr;
    TzvPasswordEdit *edtConfirmPassword = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

private:
    void onChanged();
    void onOK();
    void onHelp();
    void refuse(const QString &message);

    TzvRPCBroker &m_broker;
    DeferredError m_deferred;
    QString m_newCode;
    std::optional<QString> m_helpText;
};

// The server's reply to "XANNBRPC CVC": code^message, where code "0" means changed. A refusal
// without a message gets one, so the user always learns the code was not changed.
struct VerifyCodeChangeReply
{
    bool changed = false;
    QString message;
};
VerifyCodeChangeReply ParseVerifyCodeChangeReply(const QString &reply);

// Asks for a new verify code and changes it on the server. On success verifyCode becomes the
// new code. Broker errors are raised to the caller.
bool ChangeVerifyCode(const QString &message, QString &verifyCode, TzvRPCBroker &broker,
                      QWidget *parent = nullptr);

} // namespace zv
