#include "common/utility/ProgramStart.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentFolders.h"
#include "platform/ui/Accessibility.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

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
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && !pendingIconId().isEmpty())
        QGuiApplication::setWindowIcon(ProgramIcon(pendingIconId()));
    com::ClassRegistry::instance().setComponentFolders(com::componentFolders());
    ui::installAccessibility();
}

bool isOption(const QString &argument, const ProgramDescription &program, QStringView word)
{
    QStringView text(argument);
    if (text.startsWith(u"--"))
        text = text.mid(2);
    else if (text.startsWith(u'-') || (program.suiteForms && text.startsWith(u'/')))
        text = text.mid(1);
    else
        return false;
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

QString ProgramHelpText(const ProgramDescription &program)
{
    QString text;
    QTextStream out(&text);
    out << "Usage: " << program.usage << '\n' << program.summary << "\n\n";
    if (program.suiteForms)
        out << "Each option is written after \"-\" or \"/\", with its value after \"=\" or \":\" (-host=ADDRESS or\n"
               "/host:ADDRESS); letter case is ignored.\n\n";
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
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QString output;
    if (const std::optional<int> code = AnswerInformationOptions(arguments, program, &output)) {
        std::fputs(output.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
        return code;
    }
    QCoreApplication::setApplicationVersion(QStringLiteral(ZV_FILE_VERSION));
    if (!program.desktopId.isEmpty())
        QGuiApplication::setDesktopFileName(program.desktopId);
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
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}

} // namespace zv
