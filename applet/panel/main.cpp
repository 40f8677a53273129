// The control panel: shows the applets of the applet library beside the program or in the
// installed components' folder (or the one named by -applet=PATH) and opens them; -open opens
// the first at once, with any further arguments as its parameter text. A second start brings
// the running panel forward.

#include "applet/panel/AppletPanel.h"
#include "applet/panel/PanelCommandLine.h"
#include "common/utility/SingleInst.h"
#include "platform/InstallPaths.h"
#include "platform/ui/AltKeys.h"
#include "platform/ui/CaptionStyle.h"
#include "platform/ui/MenuKey.h"
#include "platform/ui/PaletteColours.h"
#include "platform/ui/ScreenPlacement.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <optional>

int main(int argc, char **argv)
{
    if (const std::optional<int> answered = zv::StartProgram(argc, argv, zvAppletPanel::PanelProgram()))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zvAppletPanel"));
    zv::ui::installAltKeys(&app);
    zv::ui::installCaptionStyle();
    zv::ui::followDesktopColourScheme();
    zv::ui::installMenuKey(&app);
    QApplication::setOrganizationName(QStringLiteral("Halvorn"));
    if (zv::PreviousInstance(QStringLiteral("zvAppletPanel"), true))
        return 0;

    // Beside the program in a build, in the components' folder once installed.
    QString library = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zvManagerApplet.so"));
    if (!QFileInfo::exists(library))
        library = QDir(zv::install::componentFolder()).filePath(QStringLiteral("zvManagerApplet.so"));
    bool openNow = false;
    QStringList parameters;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString &argument : arguments) {
        if (argument.startsWith(QStringLiteral("-applet=")))
            library = argument.mid(8);
        else if (argument == QLatin1String("-open"))
            openNow = true;
        else if (openNow)
            parameters << argument;
    }
    zvAppletPanel::AppletPanel panel;
    if (!panel.loadOrReport(library)) {
        std::fprintf(stderr, "zvAppletPanel: %s\n", qPrintable(panel.errorString()));
        return 1;
    }
    zv::ui::placeInsideScreen(panel);
    panel.show();
    if (openNow) {
        QTimer::singleShot(0, &panel, [&] {
            if (parameters.isEmpty())
                panel.open(0);
            else
                panel.startWithParameters(0, parameters.join(QLatin1Char(' ')));
        });
    }
    return app.exec();
}
