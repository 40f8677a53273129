#include "manager/LostReply.h"

#include "platform/Error.h"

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

QString PageLostStoreText(ReadBack found, const QString &what)
{
    return zv::LostStoreText(found, what, QStringLiteral("The page"), QStringLiteral("save"));
}

QString PageLostDeleteText(ReadBack found, const QString &what)
{
    return zv::LostDeleteText(found, what, QStringLiteral("The page"));
}

void TellPageLostStore(ReadBack found, const QString &what, QWidget *parent)
{
    TellLost(PageLostStoreText(found, what), found == ReadBack::Found, parent);
}

void TellPageLostDelete(ReadBack found, const QString &what, QWidget *parent)
{
    TellLost(PageLostDeleteText(found, what), found == ReadBack::Missing, parent);
}

} // namespace zvManager
