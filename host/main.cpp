// zvDemoHost: a small workstation host for trying controls against the demo server.
// Usage: zvDemoHost [-host=ADDRESS] [-port=PORT] [-server=SPEC] [ProgID]
// (default ProgID "KepTavPatientEd.tavPatEd", opened first; the Control menu opens the other
// controls found beside the program; SPEC as for zvManager's -server).

#include "broker/signon/ServerSpec.h"
#include "common/utility/Utility.h"
#include "host/ComponentRegistration.h"
#include "host/DemoHost.h"
#include "host/DemoHostWindow.h"
#include "host/HostCommandLine.h"
#include "platform/ui/Guard.h"
#include "platform/ui/AltKeys.h"
#include "platform/ui/CaptionStyle.h"
#include "platform/ui/MenuKey.h"
#include "platform/ui/PaletteColours.h"
#include "platform/ui/ScreenPlacement.h"

#include <QApplication>

#include <cstdio>
#include <optional>

int main(int argc, char **argv)
{
    if (const std::optional<int> answered = zv::StartProgram(argc, argv, zvDemoHost::HostProgram()))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zvDemoHost"));
    zv::ui::installAltKeys(&app);
    zv::ui::installCaptionStyle();
    zv::ui::followDesktopColourScheme();
    zv::ui::installMenuKey(&app);
    const QStringList arguments = QApplication::arguments();

    QString progId = QStringLiteral("KepTavPatientEd.tavPatEd");
    for (const QString &argument : arguments.mid(1)) {
        if (!argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1Char('/')))
            progId = argument;
    }
    QString host = zv::CommandLineParam(QStringLiteral("host"), QStringLiteral("127.0.0.1"), arguments).trimmed();
    int port = zv::CommandLineParam(QStringLiteral("port"), QStringLiteral("9000"), arguments).trimmed().toInt();
    QString uci;
    QString access;
    QString verify;
    const QString spec = zv::CommandLineParam(QStringLiteral("server"), QString(), arguments).trimmed();
    if (!spec.isEmpty() && !zv::ui::guard([&] { zv::ParseServerSpec(spec, host, uci, access, verify, port); }))
        return 2;

    zvDemoHost::DemoHost demo;
    demo.setServer(host, port, access, verify);
    access.clear();
    verify.clear();
    const QStringList componentFolders = zvDemoHost::componentFolders();
    const zvDemoHost::RegisteredComponents components = zvDemoHost::registerComponentLibraries(componentFolders);
    for (const QString &problem : components.problems)
        std::fprintf(stderr, "zvDemoHost: %s\n", qPrintable(problem));
    // Closing the sign-on form is the user's choice to stop, not a failure.
    if (!demo.signOnWithRetry())
        return demo.cancelled() ? 0 : 1;

    zvDemoHost::DemoHostWindow window(demo);
    // An object without a window (the context adapter) is no choice of the Control menu.
    const bool windowless = components.progIds.contains(progId, Qt::CaseInsensitive)
                            && !components.controls.contains(progId, Qt::CaseInsensitive);
    window.setControlChoices((windowless ? QStringList() : QStringList{progId}) + components.controls);
    window.setLoadProblems(components.problems);
    window.setComponentFolders(componentFolders);
    zv::ui::placeInsideScreen(window);
    window.show();
    // After the window is shown: the adapter announces the session with its window's id.
    if (!window.startContextAdapter())
        std::fprintf(stderr, "zvDemoHost: %s\n", qPrintable(window.errorString()));
    if (!window.showControl(progId))
        std::fprintf(stderr, "zvDemoHost: %s\n", qPrintable(window.errorString()));
    return app.exec();
}
