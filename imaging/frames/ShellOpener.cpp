#include "imaging/frames/ShellOpener.h"

#include "common/utility/Utility.h"

#include <QDesktopServices>

namespace zvImaging70 {

namespace {

TShellOpener &opener()
{
    static TShellOpener o;
    return o;
}

} // namespace

TShellOpener SetShellOpener(TShellOpener Opener)
{
    TShellOpener previous = std::move(opener());
    opener() = std::move(Opener);
    return previous;
}

bool ShellOpen(const QUrl &Target)
{
    if (opener())
        return opener()(Target);
    return QDesktopServices::openUrl(Target);
}

void OpenObjectAddress(const QString &Address)
{
    const QUrl url(Address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        zv::ShowError(QStringLiteral("The image's address cannot be opened: it is no web address."));
        return;
    }
    ShellOpen(url);
}

} // namespace zvImaging70
