#include "platform/web/BrowserEngine.h"

#include <gtest/gtest.h>

using zv::web::engineRefusal;

TEST(BrowserEngine, StartsAsRootOnlyWithTheSandboxTurnedOffAndNeverWithoutItsHelper)
{
    // Chromium ends the whole process in each refused case, so the plain viewer stands in.
    struct Row
    {
        const char *name;
        bool asRoot;
        QStringList variables;
        const char *refusalPart; // empty: the engine starts
    } rows[] = {
        {"a user", false, {}, ""},
        {"root, sandbox on", true, {}, "as root"},
        {"root, sandbox turned off", true, {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1")}, ""},
        // Qt WebEngine looks only at whether the variable is there.
        {"root, variable set empty", true, {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=")}, ""},
        {"root, switch among others", true, {QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--lang=en --no-sandbox")}, ""},
        {"root, a longer switch", true, {QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--no-sandboxing")}, "as root"},
        {"helper missing", false, {QStringLiteral("QTWEBENGINEPROCESS_PATH=/nonexistent/QtWebEngineProcess")}, "QtWebEngineProcess"},
        {"helper not a program", false, {QStringLiteral("QTWEBENGINEPROCESS_PATH=/etc/passwd")}, "QtWebEngineProcess"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QProcessEnvironment environment;
        // A helper that is there, unless the row names another.
        environment.insert(QStringLiteral("QTWEBENGINEPROCESS_PATH"), QStringLiteral("/bin/sh"));
        for (const QString &variable : row.variables)
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        const QString refusal = engineRefusal(environment, row.asRoot);
        if (*row.refusalPart)
            EXPECT_TRUE(refusal.contains(QString::fromLatin1(row.refusalPart))) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    }
}
