/*
 * Sends open requests through one replaceable function, with QDesktopServices as the fallback.
 * OpenObjectAddress filters an address before it reaches ShellOpen and turns a false result into
 * an error box.
 */
#include "imaging/frames/ShellOpener.h"

#include "common/utility/Utility.h"

#include <QDesktopServices>

namespace zvImaging70 {

namespace {

TShellOpener &opener()
{
    // Built on first use and empty until SetShellOpener fills it; ShellOpen takes empty to mean
    // the desktop's own opener.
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
    // The host test also stops forms such as "http:page", which have an accepted scheme but name
    // no server.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        zv::ShowError(QStringLiteral("The image's address cannot be opened: it is no web address."));
        return;
    }
    // With no browser to start, the desktop says so on the terminal alone: say it here.
    if (!ShellOpen(url))
        zv::ShowError(QStringLiteral("No web browser could be started to show this image. Set a default web browser, "
                                     "then open the image again.\r\n\r\nIts address: ")
                      + url.toDisplayString(QUrl::RemoveUserInfo));
}

} // namespace zvImaging70
