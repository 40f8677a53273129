// The management utility: the shared services, the main form and the default-source-path
// form, then the message loop.

#include "common/help/HelpSupport.h"
#include "manager/ManagerCommandLine.h"
#include "manager/TdmodShared.h"
#include "manager/TfrmDefaultSourcePath.h"
#include "manager/TfrmMain.h"
#include "platform/ui/AltKeys.h"
#include "platform/ui/CaptionStyle.h"
#include "platform/ui/MenuKey.h"
#include "platform/ui/PaletteColours.h"

#include <QApplication>

#include <optional>

int main(int argc, char **argv)
{
    // An engaged optional ends the program here with its value as the exit code, before
    // QApplication or a form is created.
    if (const std::optional<int> answered = zv::StartProgram(argc, argv, zvManager::ManagerProgram()))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zvManager"));
    zv::ui::installAltKeys(&app);
    zv::ui::installCaptionStyle();
    zv::ui::followDesktopColourScheme();
    zv::ui::installMenuKey(&app);
    QApplication::setOrganizationName(QStringLiteral("Halvorn"));
    zv::SetApplicationHelpFile(QStringLiteral("zvManager.chm"));

    // Declaration order sets lifetime: mainForm is destroyed first, then sourcePath, then shared,
    // so neither form outlives the object it was constructed with.
    zvManager::TdmodShared shared;
    zvManager::TfrmDefaultSourcePath sourcePath(shared);
    zvManager::TfrmMain mainForm(shared, sourcePath, zvManager::ManagerStartup::fromApplication());
    zv::RegisterHelpViewer(true);
    mainForm.show();
    const int result = app.exec();
    // Runs once the event loop has ended but before the forms are destroyed; result keeps the
    // loop's exit code across the call.
    zv::RegisterHelpViewer(false);
    return result;
}
