#include "broker/signon/SignOn.h"

#include "broker/BrokerSettings.h"
#include "broker/EBrokerError.h"
#include "broker/TzvRPCBroker.h"
#include "broker/signon/SavedCredentials.h"
#include "broker/signon/SignonFormParts.h"
#include "broker/signon/TfrmSignon.h"
#include "common/cipher/CipherTable.h"
#include "common/widgets/TzvPasswordEdit.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Prompts.h"

namespace zv {

namespace {

// The installation's cipher table must be in force before any code is scrambled. One that is
// named but cannot be used stops here: codes scrambled with another table would only come
// back as "Invalid access or verify code".
void UseInstalledCipherTable()
{
    const QString file = CipherTableFile();
    cipher::setTableFile(file, file.isEmpty() ? QString()
                                              : QStringLiteral("Settings\\CipherTable in ")
                                                    + SettingFile(ssSettings, QStringLiteral("CipherTable")));
    const QString problem = cipher::tableError();
    if (!problem.isEmpty())
        RaiseBrokerError(QStringLiteral("Authentication"), problem, XWB_BadSignOn);
}

} // namespace

bool SignOn(TzvRPCBroker &broker, bool reconnection, const SignOnFailureHook &callerTells)
{
    broker.setSignonEnd(TSignonEnd::Failed);
    UseInstalledCipherTable();
    TfrmSignon form(broker, reconnection);
    form.setCallerTells(callerTells);
    const signon::SavedState saved(broker);

    // Codes the caller gave take precedence over the server's sign-on mode.
    const int mode = !broker.UserName.isEmpty() && !broker.Password.isEmpty() ? 0 : broker.SignonMode;
    const QString codes = mode == 1 ? LoadCredentials(broker) : broker.UserName + QLatin1Char(';') + broker.Password;
    QString access = codes.section(QLatin1Char(';'), 0, 0);
    QString verify = codes.section(QLatin1Char(';'), 1, 1);
    if (!broker.CaseSensitive) {
        access = text::asciiUpper(access);
        verify = text::asciiUpper(verify);
    }
    form.edtUsername->setText(access);
    form.edtPassword->setText(verify);

    const int state = form.DoSignOn(mode);
    if (state == 0) {
        broker.setSignonEnd(TSignonEnd::SignedOn);
        return true;
    }
    if (state == 1)
        broker.setSignonEnd(TSignonEnd::Cancelled);
    if (state != 4 || (broker.Options & opNoPwdPrompt))
        return false;
    // Codes the server refused are not offered again.
    form.edtUsername->clear();
    form.edtPassword->clear();
    form.ApplyPreferences();
    form.pnlAVCodes->setMinimumHeight(form.pnlAVCodes->height());
    const bool signedOn = ui::runModal(form) == QDialog::Accepted;
    // A form the script or the user closed without a word of its own counts as cancelled.
    broker.setSignonEnd(signedOn ? TSignonEnd::SignedOn
                                 : form.closedBy() == TSignonEnd::None ? TSignonEnd::Cancelled : form.closedBy());
    return signedOn;
}

void InstallSignOn(TzvRPCBroker &broker)
{
    broker.SetSignonHandler([](TzvRPCBroker &b, bool reconnection) { return SignOn(b, reconnection); });
}

} // namespace zv
