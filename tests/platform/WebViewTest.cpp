/*
 * Checks that the installed rule decides on each download address, where an empty answer allows it
 * and text is the refusal shown. With an empty rule installed, a normal address and an empty one
 * are both refused.
 */
#include "platform/web/WebView.h"

#include <gtest/gtest.h>

#include <utility>

using zv::web::downloadRefusal;
using zv::web::DownloadRule;
using zv::web::setDownloadRule;

namespace {

// Puts back the rule the process had (a library linked in may have installed one).
class RuleGuard
{
public:
    // setDownloadRule returns the rule it replaces, so one call both installs and saves. The
    // destructor hands the saved one back, which keeps nested or successive guards in order.
    explicit RuleGuard(DownloadRule rule) : m_saved(setDownloadRule(std::move(rule))) {}
    ~RuleGuard() { setDownloadRule(std::move(m_saved)); }

private:
    DownloadRule m_saved;
};

} // namespace

TEST(WebView, RefusesEveryDownloadUntilARuleDecides)
{
    {
        SCOPED_TRACE("no rule");
        const RuleGuard none{DownloadRule()};
        EXPECT_FALSE(downloadRefusal(QStringLiteral("https://example.org/tables.zip")).isEmpty());
        EXPECT_FALSE(downloadRefusal(QString()).isEmpty());
    }
    {
        SCOPED_TRACE("a rule");
        const RuleGuard rule([](const QString &address) {
            return address.startsWith(QLatin1String("https://trusted.example/")) ? QString()
                                                                                 : QStringLiteral("not trusted");
        });
        EXPECT_EQ(downloadRefusal(QStringLiteral("https://trusted.example/tables.zip")), QString());
        EXPECT_EQ(downloadRefusal(QStringLiteral("https://other.example/tables.zip")), QStringLiteral("not trusted"));
    }
}
