/*
 * Builds the description that main hands to zv::StartProgram before it creates the application
 * object. These texts parse nothing: main reads the arguments itself and has its own defaults, so
 * a change there has to be repeated here.
 */
#include "host/HostCommandLine.h"

namespace zvDemoHost {

const zv::ProgramDescription &HostProgram()
{
    // The lambda runs on the first call only; the reference returned stays valid because the
    // object is static.
    static const zv::ProgramDescription program = [] {
        zv::ProgramDescription p;
        p.name = QStringLiteral("zvDemoHost");
        p.desktopId = QStringLiteral("org.zovanti.zvDemoHost");
        p.usage = QStringLiteral("zvDemoHost [OPTION]... [PROGID]");
        p.summary = QStringLiteral("The demo workstation host: a demo patient with an open visit, and the control PROGID\n"
                                   "(default KepTavPatientEd.tavPatEd) in a tab; the Control menu opens the others.");
        // main looks these up as "host", "port" and "server", without the dash.
        p.options = {
            {QStringLiteral("-host=ADDRESS"), QStringLiteral("The server's address (127.0.0.1 when not given).")},
            {QStringLiteral("-port=N"), QStringLiteral("The server's port (9000 when not given).")},
            {QStringLiteral("-server=[ACCESS:VERIFY@]ADDRESS[:PORT[:UCI]]"),
             QStringLiteral("The server as one specification; with codes in it the sign-on form is not shown for\n"
                            "      the first sign-on.")},
        };
        p.notes = QStringLiteral("Component libraries are looked for in the folders ZV_COMPONENT_PATH names (separated by\n"
                                 "\":\"), beside the program, in the lib folder beside its folder and in the installed\n"
                                 "components' folder.");
        return p;
    }();
    return program;
}

} // namespace zvDemoHost
