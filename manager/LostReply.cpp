#include "manager/LostReply.h"

#include "platform/Error.h"
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Prompts.h"

namespace zvManager {

bool ReplyLost()
{
    return zv::CurrentCallOutcome() == zv::CallOutcome::Unknown;
}

ReadBack ReadBackQuietly(const std::function<ReadBack()> &read)
{
    try {
        return read();
    } catch (...) {
        return ReadBack::Unreadable;
    }
}

QString LostStoreText(ReadBack found, const QString &what)
{
    switch (found) {
    case ReadBack::Found:
        return QStringLiteral("The server did not answer, but ") + what + QStringLiteral(" is on file.");
    case ReadBack::Missing:
        return QStringLiteral("The server did not answer, and ") + what
            + QStringLiteral(" is not on file: nothing was stored. You can save it again.");
    case ReadBack::Unreadable:
        break;
    }
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + what
        + QStringLiteral(" was stored. The page is read again: check it before you save anything again.");
}

QString LostDeleteText(ReadBack found, const QString &what)
{
    switch (found) {
    case ReadBack::Found:
        return QStringLiteral("The server did not answer, and ") + what
            + QStringLiteral(" is still on file: it was not deleted. You can delete it again.");
    case ReadBack::Missing:
        return QStringLiteral("The server did not answer, but ") + what + QStringLiteral(" was deleted.");
    case ReadBack::Unreadable:
        break;
    }
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + what
        + QStringLiteral(" was deleted. The page is read again: check it before you delete anything again.");
}

QString LostSendText(const QString &what)
{
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + what
        + QStringLiteral(" went out; it may well have. It was not sent again.");
}

QString LostReplyTitle()
{
    return QStringLiteral("No Reply from the Server");
}

void TellLost(const QString &text, bool took, QWidget *parent)
{
    zv::ui::messageBox(text, LostReplyTitle(), zv::ui::MB_OK | (took ? zv::ui::MB_ICONINFORMATION : zv::ui::MB_ICONWARNING),
                       parent);
}

void TellLostStore(ReadBack found, const QString &what, QWidget *parent)
{
    TellLost(LostStoreText(found, what), found == ReadBack::Found, parent);
}

void TellLostDelete(ReadBack found, const QString &what, QWidget *parent)
{
    TellLost(LostDeleteText(found, what), found == ReadBack::Missing, parent);
}

} // namespace zvManager
