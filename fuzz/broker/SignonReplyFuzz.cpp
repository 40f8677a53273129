// Feeds arbitrary server text to the sign-on's reply readers: the session line, the division
// list and the whole sign-on attempt (its reply, the division choice and the intro text the
// dialog lays out). A broker whose calls answer from the input stands in for the server.

#include "broker/TzvRPCBroker.h"
#include "broker/signon/TfrmSelectDivision.h"
#include "broker/signon/TfrmSignon.h"
#include "common/widgets/TzvPasswordEdit.h"
#include "platform/Error.h"
#include "platform/text/WireCodec.h"
#include "platform/ui/Prompts.h"
#include "WidgetApplication.h"

#include <QDialog>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

// Answers every call with the next reply of the input; the last one repeats.
class ScriptedBroker : public zv::TzvRPCBroker
{
public:
    QList<QByteArray> replies;
    int calls = 0;

    QString RemoteCall(int) override
    {
        if (replies.isEmpty())
            return {};
        const QByteArray &reply = replies.at(std::min<qsizetype>(calls, replies.size() - 1));
        ++calls;
        if (calls > 16)
            throw zv::Error(QStringLiteral("too many calls"));
        return zv::text::fromWire(reply);
    }
};

// Every dialog and message is answered at once; nothing waits on a user.
class AnsweringPrompts : public zv::ui::PromptHandler
{
public:
    int answer = 0;
    int message(const zv::ui::MessageRequest &) override { return 1; }
    int runModal(QDialog &) override { return answer; }
    QStringList chooseFiles(const zv::ui::FileRequest &) override { return {}; }
    void showModeless(QWidget &) override {}
};

AnsweringPrompts *g_prompts = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Settings the sign-on reads or writes stay out of the real home folder.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    StartWidgetApplication(argc, argv);
    g_prompts = new AnsweringPrompts;
    zv::ui::setPromptHandler(g_prompts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    ScriptedBroker broker;
    // A NUL never comes inside a reply, so it separates the replies of successive calls.
    broker.replies = bytes.split('\0');
    broker.Options = (control >> 2) & 7u;
    g_prompts->answer = (control & 0x20) ? QDialog::Accepted : QDialog::Rejected;

    try {
        switch (control & 3) {
        case 0:
            broker.SetSessionInfo(zv::text::fromWire(bytes));
            break;
        case 1: {
            QString division;
            (void)zv::SelectDivision(broker, division);
            break;
        }
        default: {
            zv::TfrmSignon form(broker, (control & 3) == 3);
            form.edtUsername->setText(QStringLiteral("ACCESS"));
            form.edtPassword->setText(QStringLiteral("VERIFY"));
            (void)form.DoSignOn(0);
            form.ApplyPreferences();
            break;
        }
        }
    } catch (const zv::Error &) {
    } catch (const std::exception &) {
    }
    return 0;
}
