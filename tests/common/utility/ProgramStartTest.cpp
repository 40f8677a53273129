/*
 * Checks what a program gets from its ProgramDescription before it starts: the answers to help and
 * version options, the first option it does not take, the help text and, by desktop id, its icon.
 * Two sample descriptions feed the tests, one reading the suite's slash forms, the other reading
 * dash options only and treating what follows its last option as data. The option tests walk
 * tables of argument lists and put each row's name in the trace, so a failure tells which case it
 * was.
 */
#include "common/utility/ProgramStart.h"

#include <QIcon>
#include <QRegularExpression>

#include <gtest/gtest.h>

using zv::ProgramDescription;

namespace {

ProgramDescription suiteProgram()
{
    ProgramDescription program;
    program.name = QStringLiteral("zvSample");
    program.desktopId = QStringLiteral("org.zovanti.zvManager");
    program.usage = QStringLiteral("zvSample [OPTION]...");
    program.summary = QStringLiteral("A sample program.");
    // The part after "=" makes an option one that needs a value; without it, as in -debug, the
    // option is a plain flag.
    program.options = {{QStringLiteral("-host=ADDRESS"), QStringLiteral("The server's address.")},
                       {QStringLiteral("-debug"), QStringLiteral("Debug mode.")}};
    program.notes = QStringLiteral("A closing note.");
    return program;
}

// A program whose arguments after "-open" are its data, with "-" options only.
ProgramDescription panelProgram()
{
    ProgramDescription program = suiteProgram();
    program.suiteForms = false;
    // Written without its dash, unlike the names in options; the argument it stands for is
    // "-open".
    program.lastOption = QStringLiteral("open");
    return program;
}

} // namespace

TEST(ProgramStart, AnswersHelpAndVersionInEveryFormAndNothingElse)
{
    const QString help = zv::ProgramHelpText(suiteProgram());
    // The panel's help leaves out the slash forms, so its row needs a text of its own.
    const QString panelHelp = zv::ProgramHelpText(panelProgram());
    // The printed answer has one line break more than ProgramVersionText returns, while the help
    // text is compared just as it comes.
    const QString version = zv::ProgramVersionText(suiteProgram()) + QLatin1Char('\n');
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^zvSample \\d+\\.\\d+\\.\\d+\\.\\d+\n$")).match(version).hasMatch())
        << version.toStdString();
    // Whole words count, not beginnings: "-helper" and "-hostname=x" get no answer. The first
    // match decides, so "-version" before "--help" gives the version. For the panel, "--help" is
    // answered before "-open" and is plain data after it.
    const struct
    {
        const char *name;
        ProgramDescription program;
        QStringList arguments;
        std::optional<QString> output; // nothing: the program goes on
    } rows[] = {
        {"--help", suiteProgram(), {QStringLiteral("--help")}, help},
        {"-help", suiteProgram(), {QStringLiteral("-help")}, help},
        {"-h", suiteProgram(), {QStringLiteral("-h")}, help},
        {"/?", suiteProgram(), {QStringLiteral("/?")}, help},
        {"/HELP among options", suiteProgram(), {QStringLiteral("-host=x"), QStringLiteral("/HELP")}, help},
        {"--version", suiteProgram(), {QStringLiteral("--version")}, version},
        {"/Version", suiteProgram(), {QStringLiteral("/Version")}, version},
        {"the first of help and version", suiteProgram(), {QStringLiteral("-version"), QStringLiteral("--help")}, version},
        {"no options", suiteProgram(), {}, std::nullopt},
        {"the program's options", suiteProgram(), {QStringLiteral("-host=10.0.0.5"), QStringLiteral("/port:9200")}, std::nullopt},
        {"an option starting like help", suiteProgram(), {QStringLiteral("-helper"), QStringLiteral("-hostname=x")}, std::nullopt},
        {"a ProgID", suiteProgram(), {QStringLiteral("Help.Control")}, std::nullopt},
        {"/? without the suite's forms", panelProgram(), {QStringLiteral("/?")}, std::nullopt},
        {"--help before the data", panelProgram(), {QStringLiteral("--help"), QStringLiteral("-open")}, panelHelp},
        {"--help as the applet's data", panelProgram(), {QStringLiteral("-open"), QStringLiteral("--help")}, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QString output;
        const std::optional<int> code = zv::AnswerInformationOptions(row.arguments, row.program, &output);
        // Has to be an ASSERT: if only the code had a value, reading *row.output further down
        // would be undefined. It also ends the test at that row.
        ASSERT_EQ(code.has_value(), row.output.has_value());
        if (!code)
            continue;
        EXPECT_EQ(*code, 0);
        EXPECT_EQ(output, *row.output);
    }
}

// An option the program does not take is found before the program starts, whatever it is
// next to; the program's own options in every form it reads, Qt's own options (with the value
// after them) and the program's data are not.
TEST(ProgramStart, AnOptionTheProgramDoesNotTakeIsFound)
{
    ProgramDescription server = panelProgram();
    // With no last option, no argument turns the rest into data, so options are checked to the end
    // of the list.
    server.lastOption.clear();
    // Replaces the inherited options, so -host is not among the server's. The two dashes belong to
    // the name: "-log-calls" is not taken for "--log-calls".
    server.options = {{QStringLiteral("--lose-reply=RPC"), QStringLiteral("Loses a reply.")},
                      {QStringLiteral("--log-calls"), QStringLiteral("Prints the calls.")}};
    // A Qt option that needs a value swallows the next argument, so "-debug" after "-display" is
    // not looked at, whereas "-reverse" takes none and the "-x" after it is reported. A slash
    // starts an option only where the suite's forms are read: "/tabs:2" is unknown to the suite
    // program, but "/host:x" is data to the panel.
    const struct
    {
        const char *name;
        ProgramDescription program;
        QStringList arguments;
        const char *unknown; // "" when every argument is taken
    } rows[] = {
        {"none", suiteProgram(), {}, ""},
        {"the program's options", suiteProgram(), {"-host=10.0.0.5", "-debug"}, ""},
        {"the suite's forms", suiteProgram(), {"/HOST:10.0.0.5", "-Debug", "/debug"}, ""},
        {"a ProgID", suiteProgram(), {"KepTavPatientEd.tavPatEd"}, ""},
        {"Qt's options", suiteProgram(), {"-style", "fusion", "-platform", "offscreen", "--reverse", "-style=Fusion"}, ""},
        {"a value after a Qt option is no option", suiteProgram(), {"-display", "-debug"}, ""},
        {"a typing slip", suiteProgram(), {"-host=x", "-hots=y"}, "-hots=y"},
        {"an option only beginning like one", suiteProgram(), {"-hostname=x"}, "-hostname=x"},
        {"two dashes where the suite takes one", suiteProgram(), {"--host=x"}, "--host=x"},
        {"an unknown slash form", suiteProgram(), {"/tabs:2"}, "/tabs:2"},
        {"a GNU-style option", suiteProgram(), {"--verbose"}, "--verbose"},
        {"a sign and a letter", suiteProgram(), {"-x"}, "-x"},
        {"a value after a flag Qt takes alone", suiteProgram(), {"-reverse", "-x"}, "-x"},
        {"the panel's option", panelProgram(), {"-host=x"}, ""},
        {"the panel reads no slash forms", panelProgram(), {"/host:x"}, ""},
        {"the panel, in another letter case", panelProgram(), {"-HOST=x"}, "-HOST=x"},
        {"the panel's data after -open", panelProgram(), {"-open", "--anything", "-x"}, ""},
        {"before -open", panelProgram(), {"-y", "-open"}, "-y"},
        {"a server's options", server, {"8123", "--lose-reply=TAVWEB SET", "--log-calls"}, ""},
        {"a value-taking option without its value", server, {"--lose-reply"}, "--lose-reply"},
        {"a flag with a value", server, {"--log-calls=yes"}, "--log-calls=yes"},
        {"one dash for two", server, {"-log-calls"}, "-log-calls"},
        {"a lone dash is data", server, {"-"}, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The argument comes back as typed, with its value: "-hots=y", not "-hots". Qt treats a
        // null and an empty QString as equal, so "" matches either.
        EXPECT_EQ(zv::UnknownOption(row.arguments, row.program), QString::fromLatin1(row.unknown));
    }
}

TEST(ProgramStart, HelpListsUsageEveryOptionAndTheOptionForms)
{
    const QString help = zv::ProgramHelpText(suiteProgram());
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: zvSample [OPTION]...\nA sample program.\n")));
    // The last two are not in the program's own options; the help text adds them itself.
    for (const char *option : {"-host=ADDRESS", "-debug", "--help", "--version"}) {
        SCOPED_TRACE(option);
        // The line break on both sides means the option must fill a line of its own, indented by
        // two spaces; a mention inside a sentence does not count.
        EXPECT_TRUE(help.contains(QStringLiteral("\n  ") + QLatin1String(option) + QLatin1Char('\n')));
    }
    EXPECT_TRUE(help.contains(QStringLiteral("/host:ADDRESS")));
    EXPECT_TRUE(help.endsWith(QStringLiteral("\nA closing note.\n")));
    // The panel has the same -host option but reads no slash forms, so its help must not offer
    // one.
    EXPECT_FALSE(zv::ProgramHelpText(panelProgram()).contains(QStringLiteral("/host:ADDRESS")));
}

TEST(ProgramStart, TheIconHasEverySizeTheDesktopAsksFor)
{
    for (const char *id : {"org.zovanti.zvManager", "org.zovanti.zvDemoHost", "org.zovanti.zvAppletPanel"}) {
        SCOPED_TRACE(id);
        const QIcon icon = zv::ProgramIcon(QString::fromLatin1(id));
        const QList<QSize> sizes = icon.availableSizes();
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
        // The sizes are only what the icon reports; asking for a pixmap shows that an image really
        // comes out of it.
        EXPECT_FALSE(icon.pixmap(48).isNull());
    }
    EXPECT_TRUE(zv::ProgramIcon(QStringLiteral("org.zovanti.zvNoSuchProgram")).isNull());
}
