// --help and --version of every program, as a user on a console without a desktop runs them:
// they answer and exit without a display. Each program's options are in its help and in its
// manual page.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// One row of the table that drives the three tests below. A row holds what the program is expected
// to say, so a change to a program's options has to be made here, in its help and in its manual
// page together.
struct Program
{
    // Serves as the executable's file name, as the name expected in the usage, version and error
    // texts, and, in capitals, as the title of the manual page.
    const char *name;
    // Also decides whether the help must mention "/host:ADDRESS".
    bool suiteForms; // takes "/x:y" as well as "-x=y"
    // Spelled as the help prints them, with the dashes and a closing "=" where a value follows.
    // The texts are searched for these exact strings.
    QStringList options;
};

// A program added here is run or read by each test, so it needs a built executable and a manual
// page.
const Program commandLines[] = {
    {"zvManager", true,
     {QStringLiteral("-host="), QStringLiteral("-port="), QStringLiteral("-uci="), QStringLiteral("-server="),
      QStringLiteral("-tab="), QStringLiteral("-debug")}},
    {"zvDemoHost", true, {QStringLiteral("-host="), QStringLiteral("-port="), QStringLiteral("-server=")}},
    {"zvAppletPanel", false, {QStringLiteral("-applet="), QStringLiteral("-open")}},
    {"zvDemoServer", false,
     {QStringLiteral("--lose-reply="), QStringLiteral("--lose-every-reply="), QStringLiteral("--never-run="),
      QStringLiteral("--never-run-every="), QStringLiteral("--refuse="),
      QStringLiteral("--refuse-every="), QStringLiteral("--log-calls")}},
};

// What one run left behind. The two output channels are kept apart because the tests check that an
// answer comes on one and leaves the other empty.
struct ProgramRun
{
    // Stays -1 when the program did not finish in time, which matches neither the 0 nor the 2 the
    // tests expect.
    int exitCode = -1;
    QString output;
    QString errors;
};

// The built program with no display of any kind to connect to.
ProgramRun runWithoutDisplay(const QString &program, const QStringList &arguments)
{
    // A copy of the test's own environment with four variables taken out, so the rest, such as
    // search paths, still reaches the program.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZV_BUILT_PROGRAMS "/") + program, arguments);
    ProgramRun run;
    // False after 30 seconds, and also when the program could not be started, so "did not exit"
    // can mean a missing executable too.
    if (!process.waitForFinished(30000)) {
        // The second wait collects the killed process before its QProcess is destroyed.
        process.kill();
        process.waitForFinished();
        run.errors = QStringLiteral("did not exit");
        return run;
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned into
    // -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.errors += QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

} // namespace

// Runs each program once per help form and once for its version. Programs with suite forms get
// four help runs, the others two.
TEST(ProgramCommandLine, HelpAndVersionAnswerWithoutADisplay)
{
    for (const Program &program : commandLines) {
        const QString name = QString::fromLatin1(program.name);
        QStringList helpForms{QStringLiteral("--help"), QStringLiteral("-help")};
        if (program.suiteForms)
            helpForms << QStringLiteral("/?") << QStringLiteral("/HELP");
        for (const QString &form : helpForms) {
            SCOPED_TRACE((name + QLatin1Char(' ') + form).toStdString());
            const ProgramRun run = runWithoutDisplay(name, {form});
            // Ends the whole test at the first failure, so later forms and programs are then not
            // run.
            ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
            EXPECT_TRUE(run.output.startsWith(QStringLiteral("Usage: ") + name + QLatin1Char(' '))) << run.output.toStdString();
            for (const QString &option : program.options)
                EXPECT_TRUE(run.output.contains(QStringLiteral("  ") + option)) << option.toStdString();
            // Compared with the flag rather than just expected, so a program without suite forms
            // fails if its help offers them.
            EXPECT_EQ(run.output.contains(QStringLiteral("/host:ADDRESS")), program.suiteForms);
            EXPECT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
        }
        SCOPED_TRACE(program.name);
        const ProgramRun version = runWithoutDisplay(name, {QStringLiteral("--version")});
        EXPECT_EQ(version.exitCode, 0) << version.errors.toStdString();
        // The whole output is compared, so a second line or a missing line end fails.
        EXPECT_EQ(version.output, name + QStringLiteral(" " ZV_VERSION "\n"));
    }
}

// An option a program does not take is said, with where to read the ones it does, and the
// program ends with exit code 2 before it needs a display.
TEST(ProgramCommandLine, AnUnknownOptionIsSaidWithoutADisplay)
{
    for (const Program &program : commandLines) {
        const QString name = QString::fromLatin1(program.name);
        // The second is a misspelled -host= with a value: the message must quote the argument
        // whole, as "-hots=1".
        for (const QString &option : {QStringLiteral("--no-such-option"), QStringLiteral("-hots=1")}) {
            SCOPED_TRACE((name + QLatin1Char(' ') + option).toStdString());
            const ProgramRun run = runWithoutDisplay(name, {option});
            EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
            // The two-argument form of arg fills both places of %1 with the name and %2 with the
            // option in one pass.
            EXPECT_EQ(run.errors, QStringLiteral("%1: unknown option \"%2\"\nTry \"%1 --help\" for the options it takes.\n")
                                      .arg(name, option));
            EXPECT_TRUE(run.output.isEmpty()) << run.output.toStdString();
        }
    }
}

// Reads the built manual pages without running a program. The options come from the same table as
// the help test, with --help and --version added to each.
TEST(ProgramCommandLine, EachManualPageDescribesEveryOption)
{
    for (const Program &program : commandLines) {
        SCOPED_TRACE(program.name);
        QFile page(QStringLiteral(ZV_DESKTOP_BUILT "/man/") + QLatin1String(program.name) + QStringLiteral(".1"));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        // For zvManager the page has to begin with ".TH ZVMANAGER 1 ".
        EXPECT_TRUE(text.startsWith(QStringLiteral(".TH ") + QString::fromLatin1(program.name).toUpper() + QStringLiteral(" 1 ")));
        EXPECT_TRUE(text.contains(QStringLiteral("\"zv " ZV_VERSION "\"")));
        // roff writes a minus sign as "\-".
        for (QString option : program.options + QStringList{QStringLiteral("--help"), QStringLiteral("--version")})
            EXPECT_TRUE(text.contains(option.replace(QLatin1Char('-'), QStringLiteral("\\-")))) << option.toStdString();
    }
}
