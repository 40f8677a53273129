#pragma once

#include "common/zvCommonExport.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// One option of a program's command line, as its help lists it.
struct ProgramOption
{
    QString name; // "-host=ADDRESS"
    QString text; // what it does, one sentence
};

// What a program says of itself: its --help, its --version, and its place on the desktop.
struct ProgramDescription
{
    QString name;      // "zvManager"
    QString desktopId; // "org.zovanti.zvManager": its desktop entry and icon; empty for a console program
    QString usage;     // "zvManager [OPTION]..."
    QString summary;   // one line on what it does
    QList<ProgramOption> options;
    QString notes;        // printed after the options
    bool suiteForms = true; // options after "-" or "/", values after "=" or ":", case ignored
    QString lastOption;   // arguments after this one are the program's data, no options ("-open")
};

// The start of every program of the suite, called first in main, before the application object.
// --help or --version (also -help, -h, -?, /?, /help, -version and /version; letter case
// ignored) are answered on standard output without a display, and the exit code is returned:
// the program ends there. So is an option the program does not take, named on standard error
// with a pointer to --help, exit code 2 (nothing needs a display for it). Otherwise it returns
// nothing and the program goes on: the version
// and desktop file name are set (the application id under Wayland), and once the application
// is made its windows take the program's icon, the class registry looks for components in
// the component folders and the suite's widgets tell a screen reader what they are.
ZV_COMMON_EXPORT std::optional<int> StartProgram(int argc, char **argv, const ProgramDescription &program);

// The part of StartProgram that reads the arguments (without the program's own name): the exit
// code and the text to print for an information option, nothing for any other command line.
ZV_COMMON_EXPORT std::optional<int> AnswerInformationOptions(const QStringList &arguments,
                                                           const ProgramDescription &program, QString *output);
// The first argument (without the program's own name) written as an option that is none of the
// program's options nor one of Qt's own (-style, -platform, -display...; the application
// object takes those, with the value after them); empty when there is none. An option is
// written as its help lists it, or with "-" or "/" and any letter case in the suite's forms;
// other arguments, and those after lastOption, are the program's data.
ZV_COMMON_EXPORT QString UnknownOption(const QStringList &arguments, const ProgramDescription &program);
ZV_COMMON_EXPORT QString ProgramHelpText(const ProgramDescription &program);
// "zvManager 2.0.0.1".
ZV_COMMON_EXPORT QString ProgramVersionText(const ProgramDescription &program);
// The program's icon at every size the suite ships (16 to 256 pixels); null for an unknown id.
ZV_COMMON_EXPORT QIcon ProgramIcon(const QString &desktopId);

} // namespace zv
