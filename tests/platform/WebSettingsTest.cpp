/*
 * Checks how the stored SearchHost value becomes the host and page address used for searching.
 * Each row changes the setting in the current user's store and reads both functions back. A value
 * with another scheme, with a query or without a host gives the default.
 */
#include "platform/settings/RegistryStore.h"
#include "platform/web/WebSettings.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(WebSettings, TheSearchHostIsTheSettingWhenItIsAWebAddress)
{
    settings::RegistryStore store(settings::RegistryRoot::CurrentUser, QStringLiteral("Software\\Halvorn\\zvWebReferences"));
    struct Row
    {
        const char *name;
        QString value;
        QString host;
    } rows[] = {
        {"unset", QString(), web::defaultSearchHost()},
        {"https host", QStringLiteral("https://ref.clinic.test"), QStringLiteral("https://ref.clinic.test")},
        {"trailing slash", QStringLiteral("http://127.0.0.1:8080/"), QStringLiteral("http://127.0.0.1:8080")},
        {"other scheme", QStringLiteral("file:///tmp"), web::defaultSearchHost()},
        {"with query", QStringLiteral("https://ref.test/?q=1"), web::defaultSearchHost()},
        {"not an address", QStringLiteral("reference"), web::defaultSearchHost()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // An empty value stands for no setting, so the key itself is deleted.
        if (row.value.isEmpty())
            store.deleteKey(QString());
        else
            store.writeString(QString(), QStringLiteral("SearchHost"), row.value);
        EXPECT_EQ(web::searchHost(), row.host);
        EXPECT_EQ(web::searchPage(), row.host + QLatin1Char('/'));
    }
    store.deleteKey(QString());
}
