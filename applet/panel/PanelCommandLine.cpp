/*
 * Builds the panel's program description once, on the first call, and returns the same constant
 * object from then on. main() hands it to zv::StartProgram before a QApplication exists, so it
 * holds only text and flags.
 */
#include "applet/panel/PanelCommandLine.h"

namespace zvAppletPanel {

const zv::ProgramDescription &PanelProgram()
{
    static const zv::ProgramDescription program = [] {
        zv::ProgramDescription p;
        p.name = QStringLiteral("zvAppletPanel");
        p.desktopId = QStringLiteral("org.zovanti.zvAppletPanel");
        p.usage = QStringLiteral("zvAppletPanel [-applet=PATH] [-open [PARAMETER]...]");
        p.summary = QStringLiteral("The control panel: shows the applets of the management utility's applet library and opens\n"
                                   "them.");
        p.options = {
            {QStringLiteral("-applet=PATH"),
             QStringLiteral("The applet library (default zvManagerApplet.so beside the program or in the installed\n"
                            "      components' folder).")},
            {QStringLiteral("-open"), QStringLiteral("Opens the first applet at once; further arguments are its parameter text.")},
        };
        // Its options are written after "-" alone, and what follows -open is the applet's.
        p.suiteForms = false;
        // Named without its dash, unlike the entries above. main() joins the words after it with
        // spaces: -open a b gives the applet "a b".
        p.lastOption = QStringLiteral("open");
        return p;
    }();
    return program;
}

} // namespace zvAppletPanel
