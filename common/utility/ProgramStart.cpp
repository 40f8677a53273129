/*
 * Reads a program's command line before the application object exists and prepares what that
 * object needs. StartProgram first looks for a help or version request, then for an unknown
 * option, and gives an exit code for either; otherwise it stores the version, desktop file name
 * and icon id and leaves the rest to a routine run once the application is made. Both scans of the
 * arguments stop at lastOption. An option's name serves twice: the help prints it, and writtenAs
 * parses it as the pattern an argument has to match.
 */
#include "common/utility/ProgramStart.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentFolders.h"
#include "platform/ui/Accessibility.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace zv {
namespace {

const int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The desktop id the icon is set from once the application is made (qAddPreRoutine takes a
// plain function).
QString &pendingIconId()
{
    static QString id;
    return id;
}

void onApplicationMade()
{
    // A console program has a plain QCoreApplication and no windows, so the icon is set only for a
    // QGuiApplication; the two steps after it run for either.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && !pendingIconId().isEmpty())
        QGuiApplication::setWindowIcon(ProgramIcon(pendingIconId()));
    com::ClassRegistry::instance().setComponentFolders(com::componentFolders());
    ui::installAccessibility();
}

bool isOption(const QString &argument, const ProgramDescription &program, QStringView word)
{
    // The text after the dashes has to equal word as a whole: for "help", "--HELP" and "-help"
    // match, "-help=x" does not.
    QStringView text(argument);
    if (text.startsWith(u"--"))
        text = text.mid(2);
    else if (text.startsWith(u'-') || (program.suiteForms && text.startsWith(u'/')))
        text = text.mid(1);
    else
        return false;
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

// Qt's own options, which the application object takes out of the command line; those marked
// take the next argument as their value (-style and -stylesheet also take "=VALUE").
struct QtOption
{
    const char *name;
    bool value;
};
constexpr QtOption qtOptions[] = {
    {"platform", true},  {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},   {"qwindowtitle", true},  {"geometry", true},
    {"title", true},     {"icon", true},               {"display", true},       {"name", true},
    {"visual", true},    {"ncols", true},              {"cmap", true},          {"session", true},
    {"style", true},     {"stylesheet", true},         {"reverse", false},      {"widgetcount", false},
    {"testability", false}, {"nograb", false},         {"dograb", false},       {"sync", false},
};

// Qt's option the argument is, with whether it takes the next argument too.
std::optional<bool> qtOption(QStringView argument)
{
    // Qt reads "--x" as "-x".
    if (argument.startsWith(u"--"))
        argument = argument.mid(1);
    if (!argument.startsWith(u'-'))
        return std::nullopt;
    argument = argument.mid(1);
    // The value is part of this argument, so the next one is left alone.
    if (argument.startsWith(u"qmljsdebugger="))
        return false;
    for (const QtOption &option : qtOptions) {
        const QLatin1String name(option.name);
        if (argument == name)
            return option.value;
        const bool takesEquals = name == QLatin1String("style") || name == QLatin1String("stylesheet");
        // "-style=NAME" carries its value and gives false although the table says true for
        // "style"; the check of the character after the name keeps "-styles" from matching.
        if (takesEquals && argument.size() > name.size() && argument.startsWith(name) && argument[name.size()] == u'=')
            return false;
    }
    return std::nullopt;
}

// Whether the argument is written as the option its help lists as Name ("-host=ADDRESS",
// "--log-calls"): with the same dashes, and "=" before a value where it takes one; in the suite's
// forms also after "/", with ":" before a value, in any letter case.
bool writtenAs(QStringView argument, QStringView name, bool suiteForms)
{
    const qsizetype dashes = name.startsWith(u"--") ? 2 : 1;
    // The name ends at the first "=", "[" or blank. "-host=ADDRESS" stops at 5, giving the word
    // "host" and a value; "--log-calls" runs to its full length of 11, so it takes none.
    qsizetype end = dashes;
    while (end < name.size() && name[end] != u'=' && name[end] != u'[' && name[end] != u' ')
        ++end;
    const QStringView word = name.mid(dashes, end - dashes);
    const bool takesValue = end < name.size();
    if (suiteForms) {
        if (!argument.startsWith(u'-') && !argument.startsWith(u'/'))
            return false;
        // Only the key is compared here, and a value is neither demanded nor refused: "/HOST:a",
        // "-host=a" and "-host" all match "-host=ADDRESS".
        const QStringView key = argument.mid(1);
        qsizetype separator = 0;
        while (separator < key.size() && key[separator] != u'=' && key[separator] != u':')
            ++separator;
        return key.left(separator).compare(word, Qt::CaseInsensitive) == 0;
    }
    const QStringView prefix = name.left(end);
    if (!argument.startsWith(prefix))
        return false;
    const QStringView rest = argument.mid(prefix.size());
    // The rest has to be empty or start with "=", so a longer word such as "--log-calls2" does not
    // pass for "--log-calls".
    return takesValue ? rest.startsWith(u'=') : rest.isEmpty();
}

bool writtenAsOption(QStringView argument, bool suiteForms)
{
    // A lone "-" counts as data, not as an option.
    return (argument.startsWith(u'-') && argument.size() > 1) || (suiteForms && argument.startsWith(u'/'));
}

} // namespace

QString UnknownOption(const QStringList &arguments, const ProgramDescription &program)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!program.lastOption.isEmpty() && isOption(argument, program, program.lastOption))
            break;
        if (!writtenAsOption(argument, program.suiteForms))
            continue;
        // The program's own options are tried before Qt's. One that shares a name with a Qt
        // option, such as "-name", is then judged by its own pattern and does not swallow the next
        // argument.
        const bool known = std::any_of(program.options.cbegin(), program.options.cend(), [&](const ProgramOption &option) {
            return writtenAs(argument, option.name, program.suiteForms);
        });
        if (known)
            continue;
        if (const std::optional<bool> qt = qtOption(argument)) {
            // Steps over the option's value, which could itself start with "-" and be taken for an
            // unknown option.
            if (*qt)
                ++i;
            continue;
        }
        return argument;
    }
    return {};
}

QString ProgramHelpText(const ProgramDescription &program)
{
    QString text;
    QTextStream out(&text);
    out << "Usage: " << program.usage << '\n' << program.summary << "\n\n";
    if (program.suiteForms)
        out << "Each option is written after \"-\" or \"/\", with its value after \"=\" or \":\" (-host=ADDRESS or\n"
               "/host:ADDRESS); letter case is ignored.\n\n";
    // The two entries go into a copy only. UnknownOption checks program.options without them,
    // which works because StartProgram answers both requests before it calls UnknownOption.
    QList<ProgramOption> options = program.options;
    options << ProgramOption{QStringLiteral("--help"), QStringLiteral("Prints this help and exits.")}
            << ProgramOption{QStringLiteral("--version"), QStringLiteral("Prints the version and exits.")};
    out << "Options:\n";
    for (const ProgramOption &option : options)
        out << "  " << option.name << "\n      " << option.text << '\n';
    if (!program.notes.isEmpty())
        out << '\n' << program.notes << '\n';
    out.flush();
    return text;
}

QString ProgramVersionText(const ProgramDescription &program)
{
    return program.name + QLatin1Char(' ') + QStringLiteral(ZV_FILE_VERSION);
}

std::optional<int> AnswerInformationOptions(const QStringList &arguments, const ProgramDescription &program,
                                            QString *output)
{
    // The first request on the line wins: "-version -help" prints the version.
    for (const QString &argument : arguments) {
        if (!program.lastOption.isEmpty() && isOption(argument, program, program.lastOption))
            break;
        if (isOption(argument, program, u"help") || isOption(argument, program, u"h") || isOption(argument, program, u"?")) {
            *output = ProgramHelpText(program);
            return 0;
        }
        if (isOption(argument, program, u"version")) {
            *output = ProgramVersionText(program) + QLatin1Char('\n');
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<int> StartProgram(int argc, char **argv, const ProgramDescription &program)
{
    QStringList arguments;
    // Starts at 1 to leave out the program's name. argv is read directly because
    // QCoreApplication::arguments() needs the application object.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString output;
    if (const std::optional<int> code = AnswerInformationOptions(arguments, program, &output)) {
        std::fputs(output.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
        return code;
    }
    // Said before anything opens a window: a typing slip must not start the program, and the
    // application object would abort without a display.
    if (const QString unknown = UnknownOption(arguments, program); !unknown.isEmpty()) {
        std::fprintf(stderr, "%s: unknown option \"%s\"\nTry \"%s --help\" for the options it takes.\n",
                     qPrintable(program.name), qPrintable(unknown), qPrintable(program.name));
        return 2;
    }
    QCoreApplication::setApplicationVersion(QStringLiteral(ZV_FILE_VERSION));
    if (!program.desktopId.isEmpty())
        QGuiApplication::setDesktopFileName(program.desktopId);
    // Has to be set before the routine is added: with an application already made the routine runs
    // at once and reads the id.
    pendingIconId() = program.desktopId;
    // Run by the application's constructor, or at once when it is made already.
    qAddPreRoutine(onApplicationMade);
    return std::nullopt;
}

QIcon ProgramIcon(const QString &desktopId)
{
    QIcon icon;
    for (const int size : iconSizes) {
        const QString file = QStringLiteral(":/zv/icons/%1/%2.png").arg(size).arg(desktopId);
        // Sizes without a file are left out, so an id with only some of the sizes still gives an
        // icon.
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}

} // namespace zv
