// The main of every test executable: an offscreen QApplication with the programs' style, a
// pinned locale, settings and state in a private folder, and a prompt handler that fails any
// test that opens an unexpected dialog.

#include "platform/ui/Accessibility.h"
#include "platform/ui/CaptionStyle.h"
#include "testkit/ScriptedPrompts.h"

#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("HOME", config.path().toLocal8Bit());
    // What commands owe (the user's state folder) stays in the test's folder too.
    qputenv("XDG_STATE_HOME", (config.path() + QStringLiteral("/state")).toLocal8Bit());
    // Nor the installation's settings of this machine (/etc/xdg), nor its component folders.
    qputenv("XDG_CONFIG_DIRS", (config.path() + QStringLiteral("/xdg")).toLocal8Bit());
    qunsetenv("ZV_COMPONENT_PATH");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zvTests"));
    zv::ui::installCaptionStyle(); // captions are drawn as the programs draw them
    zv::ui::installAccessibility(); // the suite's widgets tell a screen reader what they are
    ::testing::InitGoogleTest(&argc, argv);

    zv::testkit::ScriptedPrompts strict;
    return RUN_ALL_TESTS();
}
