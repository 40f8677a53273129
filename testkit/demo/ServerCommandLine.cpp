/*
 * Holds the demo server's name, usage, options and notes as one description, built on the first
 * call and handed out by reference. main() gives it to StartProgram() before it reads its own
 * arguments. Nothing here parses anything: main() matches the options by its own strings and has a
 * shorter usage text, so a changed option has to be changed in both places.
 */
#include "testkit/demo/ServerCommandLine.h"

namespace zv::testkit {

const ProgramDescription &DemoServerProgram()
{
    // A local static is initialized once, even with several threads calling, and the reference
    // stays good until the program ends.
    static const ProgramDescription program = [] {
        ProgramDescription p;
        p.name = QStringLiteral("zvDemoServer");
        // The line breaks and the 13 spaces belong to the text: they set the later lines under the
        // first option.
        p.usage = QStringLiteral("zvDemoServer [PORT] [--lose-reply=RPC]... [--lose-every-reply=RPC]... [--never-run=RPC]...\n"
                                 "             [--never-run-every=RPC]... [--refuse=RPC[=TEXT]]... [--refuse-every=RPC[=TEXT]]...\n"
                                 "             [--log-calls]");
        p.summary = QStringLiteral("The demo server: the broker's protocol on the loopback address with the demo data set, on\n"
                                   "PORT (9000 when not given; 0 lets the system choose one, printed as \"listening on PORT\").");
        // Each pair is an option's form and its explanation. The "The same" texts lean on the
        // entry before them, so the order matters. main() checks the RPC names only after the
        // handlers are installed and ends with code 2 for one that is not served.
        p.options = {
            {QStringLiteral("--lose-reply=RPC"),
             QStringLiteral("Runs the remote procedure RPC once, then closes the connection instead of replying, as a\n"
                            "      network fault after the server did the work. RPC is a name the demo server serves, as\n"
                            "      --log-calls prints it (\"XANQMRPC SETPAR\"); another is refused.")},
            {QStringLiteral("--lose-every-reply=RPC"), QStringLiteral("The same, every time it is called.")},
            {QStringLiteral("--never-run=RPC"),
             QStringLiteral("Closes the connection once the first request of RPC arrived, before the server reads it:\n"
                            "      nothing is run, and the client, whose request reached the server, cannot tell this\n"
                            "      from a lost reply. The names as for --lose-reply.")},
            {QStringLiteral("--never-run-every=RPC"), QStringLiteral("The same, every time it is called.")},
            {QStringLiteral("--refuse=RPC[=TEXT]"),
             QStringLiteral("Answers the first call of RPC with an error reply instead of running it, as a server that\n"
                            "      refuses the request (TEXT its reason; \"RPC=\" gives none). The clinical procedures,\n"
                            "      whose names begin with TAV, answer \"-1^TEXT\" as the clinical server does; every other\n"
                            "      one gets the broker's server error (an M error) with TEXT. The names as for\n"
                            "      --lose-reply.")},
            {QStringLiteral("--refuse-every=RPC[=TEXT]"), QStringLiteral("The same, every time it is called.")},
            {QStringLiteral("--log-calls"), QStringLiteral("Prints \"call NAME\" for each remote procedure called.")},
        };
        // The stop is noticed between main()'s waits, up to a second later, or a tenth of a second
        // with --log-calls. If a restart of the share fails, main() gives up watching it and the
        // server runs on without images.
        p.notes = QStringLiteral("Sign on with access code DEMO1 and verify code DEMO1VC!. Beside the server runs the demo\n"
                                 "images' share (lighttpd), started again on its ports when it stops. SIGINT or SIGTERM\n"
                                 "stops the server.");
        p.suiteForms = false;
        return p;
    }();
    return program;
}

} // namespace zv::testkit
