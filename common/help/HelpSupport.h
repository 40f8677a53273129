#pragma once

// Help as HTML pages. A help file text names a help file, optionally followed by ">" and a
// window name. For "x.chm" the pages live in the folder "x" beside it (or in "x.chm" itself
// when that is a folder): topic T is the page "T.htm", the contents page is "index.htm".
// Any other extension is an old WinHelp file, for which this platform has no engine.

#include "common/zvCommonExport.h"

#include <QRect>
#include <QString>

namespace zv {

// True when the part before any ">" ends in ".chm", letter case ignored.
ZV_COMMON_EXPORT bool IsHtmlHelpFile(const QString &helpFile);
// The canonical folder of the help file's pages; empty when the help file is not an HTML
// help file or its folder does not exist. A relative name is taken from the program's folder;
// pages not there are looked for by the file's name in the installed help folder
// (share/zv/help).
ZV_COMMON_EXPORT QString HelpFolder(const QString &helpFile);
// Where the help file's pages are installed: the help file's own name taken as a folder
// (absolute; a relative name is taken from the program's folder), in the installed help folder
// when the suite's data folder exists.
ZV_COMMON_EXPORT QString HelpInstallFolder(const QString &helpFile);
// The canonical path of the page for topic (empty topic: the contents page); empty when the
// page is missing or would lie outside the help folder.
ZV_COMMON_EXPORT QString HelpPagePath(const QString &topic, const QString &helpFile);
// Where the help window goes on a work area: its middle 60 % in each direction.
ZV_COMMON_EXPORT QRect HelpWindowGeometry(const QRect &workArea);

// Shows help context (0: the contents). A non-zero context is the topic named by its decimal.
ZV_COMMON_EXPORT bool DisplayHelp(int context, const QString &helpFile);
// Shows the page of topic (empty: the contents) in the help window, the contents when the
// topic has no page; false when nothing could be shown (a WinHelp file, a topic that leaves the
// help folder, or no pages installed, which is said in a message box).
ZV_COMMON_EXPORT bool DisplayTopic(const QString &topic, const QString &helpFile);
// Creates the process's help viewer on first call, then registers or unregisters it.
ZV_COMMON_EXPORT void RegisterHelpViewer(bool doRegister);

// The program's help file, which the registered viewer uses (empty until set).
ZV_COMMON_EXPORT QString ApplicationHelpFile();
ZV_COMMON_EXPORT void SetApplicationHelpFile(const QString &helpFile);

} // namespace zv
