#pragma once

#include "common/utility/ProcLists.h"
#include "common/zvCommonExport.h"

#include <QChar>
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Small services every unit uses: special folders, command-line switches, message boxes and
// the busy cursor, text measuring, list and control routines, file copying with progress.
namespace zv {

// The special folders of GetSpecialDir, in their numbered order.
enum class SpecialDir : int {
    Current = 0,      // current folder
    System = 1,       // system library folder, /usr/lib
    Temp = 2,         // temporary folder
    Windows = 3,      // system installation folder, /usr
    App = 4,          // folder of the running program
    // Read from the registry settings (platform/settings): HKEY_LOCAL_MACHINE
    // "Software\Microsoft\Windows\CurrentVersion", and for the last two its subkey
    // "Explorer\Shell Folders" under HKEY_CURRENT_USER.
    ProgramFiles = 5, // value "ProgramFilesDir"
    CommonFiles = 6,  // value "CommonFilesDir"
    Desktop = 7,      // value "Desktop"
    Favorites = 8,    // value "Favorites"
};

// Folders, files and system.

// A special folder, with or without its trailing "/"; empty when it is unknown or does not exist.
ZV_COMMON_EXPORT QString GetSpecialDir(SpecialDir kind, bool withTrailingSlash);
// The special folders with their trailing "/" (empty when unknown).
ZV_COMMON_EXPORT QString GetDefDir();
ZV_COMMON_EXPORT QString GetSysDir();
ZV_COMMON_EXPORT QString GetTmpDir();
ZV_COMMON_EXPORT QString GetWinDir();
ZV_COMMON_EXPORT QString GetAppDir();
ZV_COMMON_EXPORT QString GetProgDir();
ZV_COMMON_EXPORT QString GetCommonDir();

// Expands %NAME% environment variables, then the folder names %SysDir%, %TmpDir%, %WinDir%,
// %ProgramFiles%, %CommonProgramFiles%, %Desktop% and %Favorites% (any case), and returns
// the absolute path.
ZV_COMMON_EXPORT QString ExpandPath(const QString &path);
// The absolute form of an existing path; empty when the path does not exist.
ZV_COMMON_EXPORT QString GetLongPath(const QString &path);
// The file of the module holding address (nullptr: the program), or only its name.
ZV_COMMON_EXPORT QString GetModuleFileName(const void *address = nullptr, bool nameOnly = false);
// Creates a new, unique, empty file in the temporary folder and returns its name; empty on failure.
ZV_COMMON_EXPORT QString GetTmpFile(const QString &prefix);
// The computer name (at most 15 characters), "Unknown" when it cannot be had.
ZV_COMMON_EXPORT QString GetClientName();
// The signed-in account's name; empty when it cannot be had.
ZV_COMMON_EXPORT QString GetUserName();

// Told the percentage copied; returns false to cancel the copy.
using CopyProgress = std::function<bool(int percent)>;
// Copies source to target; a copy onto the same file succeeds without copying. An existing
// target is replaced only when the copy completes.
ZV_COMMON_EXPORT bool FileCopy(const QString &source, const QString &target, bool failIfExists);
// As FileCopy, reporting progress (an empty file reports 100) and stopping when it answers false.
ZV_COMMON_EXPORT bool FileCopyEx(const QString &source, const QString &target, bool failIfExists,
                                 const CopyProgress &progress = {});

// The value of the first command-line switch (-name:value, /name=value) whose key begins with
// name, ignoring case; a single blank for a switch without value; defaultValue when none matches.
ZV_COMMON_EXPORT QString CommandLineParam(const QString &name, const QString &defaultValue = {});
// The same over arguments as QCoreApplication::arguments() gives them: the program first.
ZV_COMMON_EXPORT QString CommandLineParam(const QString &name, const QString &defaultValue,
                                          const QStringList &arguments);
// Opens an http, https or mailto address in the user's browser or mail program; other
// addresses are ignored.
ZV_COMMON_EXPORT void GotoURL(const QString &address);

// Texts and lists.

// The index of the first element equal to text ignoring case, else defaultIndex.
ZV_COMMON_EXPORT int ArrayIndexOf(const QStringList &array, const QString &text, int defaultIndex = -1);
ZV_COMMON_EXPORT int ArrayIndexOfInt(const QList<int> &array, int value, int defaultIndex = -1);
// "1" or "0".
ZV_COMMON_EXPORT QString BoolToStr(bool value);
// Empty: false; first character T or Y: true, F or N: false; else its integer value is not 0.
ZV_COMMON_EXPORT bool StrToBool(const QString &text);
// The number in the user's locale form, defaultValue when the text is not one.
ZV_COMMON_EXPORT double StrToFloatDef(const QString &text, double defaultValue);
// The character at the 1-based position; character 0 outside the text.
ZV_COMMON_EXPORT QChar CharAt(const QString &text, int position);
ZV_COMMON_EXPORT int EnforceRange(int value, int min, int max);
// Every "&" doubled, so a label or menu shows it.
ZV_COMMON_EXPORT QString EscapeAmpersands(const QString &text);
// text = addition when text is empty, else text + separator + addition.
ZV_COMMON_EXPORT void AppendText(QString &text, const QString &addition, const QString &separator);
// Words (runs of A-Z) holding a vowel or Y get an upper first letter and lower rest; words
// without one stay upper case: "JOHN O'BRIEN JR" gives "John O'Brien JR".
ZV_COMMON_EXPORT QString MixedCase(const QString &text);
ZV_COMMON_EXPORT void MixedCaseList(QStringList &lines);
ZV_COMMON_EXPORT void InvertList(QStringList &lines);
// Splits lines longer than width after their last break character within width (or at width);
// a width below 1 leaves the list unchanged.
ZV_COMMON_EXPORT void LineWrap(QStringList &lines, int width);

// Screen and controls.

// Hourglass cursor while busy.
ZV_COMMON_EXPORT void ShowBusy(bool busy);
// Modal message boxes with one OK button; an empty text shows nothing. The last argument has
// no effect and is kept for callers that pass it.
ZV_COMMON_EXPORT void ShowError(const QString &text, const QString &caption = {}, int unused = 0);
ZV_COMMON_EXPORT void ShowInfo(const QString &text, const QString &caption = {}, int unused = 0);
ZV_COMMON_EXPORT void ShowWarning(const QString &text, const QString &caption = {}, int unused = 0);
// Asks a Yes/No question ("? " is added when text holds no "?"); true on Yes.
ZV_COMMON_EXPORT bool Confirm(const QString &text, const QString &caption = {});

// Width and height of one line of text in pixels, in the application font or the given one.
ZV_COMMON_EXPORT QSize TextSizeByFont(const QString &text);
ZV_COMMON_EXPORT QSize TextSizeByFont(const QString &text, const QFont &font);
// The same in the font of window (the application font when window is null).
ZV_COMMON_EXPORT QSize TextSizeByWindow(const QString &text, const QWidget *window);
// How many leading characters of text fit in width pixels.
ZV_COMMON_EXPORT int CharsInWidth(const QString &text, int width);
ZV_COMMON_EXPORT int CharsInWidth(const QString &text, int width, const QFont &font);

// A font to draw rotated text with. A QFont carries no angle, so the angles travel beside it:
// draw with the painter rotated by -escapement / 10 degrees.
struct RotatedFont
{
    QFont font;
    int escapement = 0;  // tenths of a degree, counter-clockwise
    int orientation = 0; // tenths of a degree
};
// The font's family, size and style (weight bold or normal) with the given angles.
ZV_COMMON_EXPORT RotatedFont RotateFont(const QFont &font, int escapement, int orientation);

// Centres form on the work area of the screen it is on.
ZV_COMMON_EXPORT void CenterForm(QWidget *form);
// Sets the enabled state of control's children, recursively, and of control when includeSelf.
ZV_COMMON_EXPORT void EnableChildren(QWidget *control, bool enabled, bool includeSelf);
// Gives control the focus; false when it cannot take it (hidden, disabled, null).
ZV_COMMON_EXPORT bool SetFocusTo(QWidget *control);
// Switches window's painting off or on; switching on repaints it whole.
ZV_COMMON_EXPORT void RedrawActivate(QWidget *window, bool redraw);

// Deletes object and clears the pointer.
template <class T>
void FreeObject(T *&object)
{
    delete object;
    object = nullptr;
}

// Deletes the list, and first its items from the last to the first when freeItems.
template <class T>
void FreeObject(QList<T *> *&list, bool freeItems)
{
    if (list && freeItems) {
        for (qsizetype i = list->size() - 1; i >= 0; --i)
            delete list->at(i);
    }
    delete list;
    list = nullptr;
}

} // namespace zv
