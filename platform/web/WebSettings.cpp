/*
 * Works out where searches go, reading the registry on each call, so a changed setting counts from
 * the next search on.
 */
#include "platform/web/WebSettings.h"

#include "platform/settings/RegistryStore.h"

#include <QUrl>

namespace zv::web {

QString defaultSearchHost()
{
    return QStringLiteral("https://reference.example.org");
}

QString searchHost()
{
    const settings::RegistryStore store(settings::RegistryRoot::CurrentUser,
                                        QStringLiteral("Software\\Halvorn\\zvWebReferences"));
    QString host = store.readString(QString(), QStringLiteral("SearchHost")).trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    const QUrl url(host, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A query or fragment is refused because text appended to the host would land inside it.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || !url.query().isEmpty() || !url.fragment().isEmpty())
        return defaultSearchHost();
    return host;
}

QString searchPage()
{
    return searchHost() + QLatin1Char('/');
}

} // namespace zv::web
