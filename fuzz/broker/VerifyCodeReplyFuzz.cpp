// Feeds arbitrary server text to the change-verify-code reply: the reader alone, then the
// whole "Change Verify Code" form with its OK pressed, the reply coming from the input.

#include "broker/TzvRPCBroker.h"
#include "broker/signon/TfrmChangePassword.h"
#include "common/widgets/TzvPasswordEdit.h"
#include "platform/Error.h"
#include "platform/text/WireCodec.h"
#include "platform/ui/Prompts.h"
#include "WidgetApplication.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

class ReplyingBroker : public zv::TzvRPCBroker
{
public:
    QString reply;
    QString RemoteCall(int) override
    {
        Params().Clear();
        return reply;
    }
};

// Fills the form with a new code and presses OK; every message box is answered at once.
class PressingPrompts : public zv::ui::PromptHandler
{
public:
    int message(const zv::ui::MessageRequest &) override { return 1; }
    int runModal(QDialog &dialog) override
    {
        auto &form = static_cast<zv::TfrmChangePassword &>(dialog);
        form.edtNewPassword->setText(QStringLiteral("NEWCODE1"));
        form.edtConfirmPassword->setText(QStringLiteral("NEWCODE1"));
        form.cmdOK->click();
        return form.result();
    }
    QStringList chooseFiles(const zv::ui::FileRequest &) override { return {}; }
    void showModeless(QWidget &) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    StartWidgetApplication(argc, argv);
    zv::ui::setPromptHandler(new PressingPrompts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = zv::text::fromWire(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const zv::VerifyCodeChangeReply parsed = zv::ParseVerifyCodeChangeReply(reply);
    // A refusal always says something; "changed" only for the code 0.
    if (!parsed.changed && parsed.message.trimmed().isEmpty())
        abort();
    if (parsed.changed != (reply == QLatin1String("0") || reply.startsWith(QLatin1String("0^"))))
        abort();

    ReplyingBroker broker;
    broker.reply = reply;
    QString verify = QStringLiteral("OLDCODE1");
    try {
        const bool changed = zv::ChangeVerifyCode(QStringLiteral("Your verify code has expired."), verify, broker);
        if (changed != parsed.changed || verify != (changed ? QStringLiteral("NEWCODE1") : QStringLiteral("OLDCODE1")))
            abort();
    } catch (const zv::Error &) {
    } catch (const std::exception &) {
    }
    return 0;
}
