/*
 * Describes the program's command line as data: name, usage, summary, options and notes. Nothing
 * here parses an option, so a change to what one does must be repeated in these texts by hand.
 */
#include "manager/ManagerCommandLine.h"

namespace zvManager {

const zv::ProgramDescription &ManagerProgram()
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid for callers.
    static const zv::ProgramDescription program = [] {
        zv::ProgramDescription p;
        p.name = QStringLiteral("zvManager");
        p.desktopId = QStringLiteral("org.zovanti.zvManager");
        p.usage = QStringLiteral("zvManager [OPTION]...");
        p.summary = QStringLiteral("The management utility: the object and template registries, the site parameters and the\n"
                                   "workstations of a clinical server.");
        // The numbers under -tab repeat the page order of ManagerFrames, where Monitor is the
        // sixth entry and so 5; moving a page there means changing this text too.
        p.options = {
            {QStringLiteral("-host=ADDRESS"),
             QStringLiteral("The server's address, or a whole server specification as for -server.")},
            {QStringLiteral("-port=N"), QStringLiteral("The server's port (the server list's, or 9000 when not given).")},
            {QStringLiteral("-uci=NAME"), QStringLiteral("The server's UCI (namespace).")},
            {QStringLiteral("-server=[ACCESS:VERIFY@]ADDRESS[:PORT[:UCI]]"),
             QStringLiteral("Used when -host is not given; with codes in it the sign-on form is not shown for the\n"
                            "      first sign-on.")},
            {QStringLiteral("-tab=N"),
             QStringLiteral("The page shown after sign-on, counting from 0 (0 About, 1 Object Registry, 2 Template\n"
                            "      Registry, 3 Site Parameters, 4 Shutdown, 5 Monitor).")},
            {QStringLiteral("-debug"), QStringLiteral("Connects in the server's debug mode.")},
        };
        p.notes = QStringLiteral("Without -host and -server the server is chosen from the broker's Servers list (zvBroker.ini).");
        return p;
    }();
    return program;
}

} // namespace zvManager
