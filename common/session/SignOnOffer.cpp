/*
 * Keeps one process-wide sign-on handler, lent by the program, and offers it in the box that says
 * the connection is gone. TellGone asks CanSignOnAgain which box to show and runs the handler
 * through SignOnAgainNow when the user picks it.
 */
#include "common/session/SignOnOffer.h"

#include "common/session/LostReply.h"
#include "platform/ui/Prompts.h"

#include <QStringList>

#include <utility>

namespace zv {

namespace {

SignOnAgainHandler &handler()
{
    static SignOnAgainHandler h;
    return h;
}

} // namespace

void SetSignOnAgainHandler(SignOnAgainHandler Handler)
{
    handler() = std::move(Handler);
}

bool CanSignOnAgain()
{
    return bool(handler());
}

bool SignOnAgainNow(QWidget *Parent)
{
    // A copy: the sign-on may take the program's window, and with it the handler, away.
    const SignOnAgainHandler run = handler();
    return run && run(Parent);
}

QString SignOnAgainButton()
{
    return QStringLiteral("Sign On Again");
}

QString SignOnNowLine()
{
    return QStringLiteral("Sign On Again signs on now; what is open stays as it is.");
}

bool TellGone(const QString &Text, const QString &Caption, bool Warning, QWidget *Parent)
{
    const QString caption = Caption.isEmpty() ? LostReplyTitle() : Caption;
    const unsigned icon = Warning ? ui::MB_ICONWARNING : ui::MB_ICONINFORMATION;
    if (!CanSignOnAgain()) {
        ui::messageBox(Text, caption, ui::MB_OK | icon, Parent);
        return false;
    }
    ui::MessageRequest request{Text + QStringLiteral("\r\n\r\n") + SignOnNowLine(), caption, ui::MB_RETRYCANCEL | icon, Parent};
    // The captions replace Retry and Cancel, so IDRETRY means "Sign On Again" and any other answer
    // returns false.
    request.buttonTexts = QStringList{SignOnAgainButton(), QStringLiteral("OK")};
    if (ui::messageBox(request) != ui::IDRETRY)
        return false;
    // The handler is looked up anew, so one taken back while the box was open gives false.
    return SignOnAgainNow(Parent);
}

} // namespace zv
