/*
 * Small helpers for folders and paths, file copying, command-line values, texts and lists, message
 * boxes and widgets. Most stand alone and none keeps state here between calls. The folder
 * functions build on each other: GetSpecialDir finds the raw folder for a kind, GetLongPath
 * empties it when it does not exist, and ExpandPath fills folder names in a path from the result.
 * ShowError, ShowInfo and ShowWarning share showMessageBox, which writes to the log when there is
 * no widget application. Text positions and lengths count UTF-16 units.
 */
#include "common/utility/Utility.h"

#include "platform/settings/RegistryStore.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QSaveFile>
#include <QScreen>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <QWidget>

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zv {
namespace {

// The folders that come from settings keep the registry key and value names that programs
// and installers have always used for them.
const QString CurrentVersionKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion");
const QString ShellFoldersSubKey = QStringLiteral("Explorer\\Shell Folders");

// A value that cannot be read gives an empty folder.
QString settingsFolder(settings::RegistryRoot root, const QString &subKey, const QString &value)
{
    return settings::RegistryStore(root, CurrentVersionKey).readString(subKey, value);
}

QString programPath()
{
    // applicationFilePath() needs the application object; before it is made, or after it is gone,
    // the kernel's link to the running program gives the path.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString rawSpecialDir(SpecialDir kind)
{
    switch (kind) {
    case SpecialDir::Current:
        return QDir::currentPath();
    case SpecialDir::System:
        return QStringLiteral("/usr/lib");
    case SpecialDir::Temp:
        return QDir::tempPath();
    case SpecialDir::Windows:
        return QStringLiteral("/usr");
    case SpecialDir::App: {
        const QString program = programPath();
        return program.isEmpty() ? QString() : QFileInfo(program).absolutePath();
    }
    case SpecialDir::ProgramFiles:
        return settingsFolder(settings::RegistryRoot::LocalMachine, {}, QStringLiteral("ProgramFilesDir"));
    case SpecialDir::CommonFiles:
        return settingsFolder(settings::RegistryRoot::LocalMachine, {}, QStringLiteral("CommonFilesDir"));
    case SpecialDir::Desktop:
        return settingsFolder(settings::RegistryRoot::CurrentUser, ShellFoldersSubKey, QStringLiteral("Desktop"));
    case SpecialDir::Favorites:
        return settingsFolder(settings::RegistryRoot::CurrentUser, ShellFoldersSubKey, QStringLiteral("Favorites"));
    }
    // Reached only for a value outside the enum; GetSpecialDir passes the empty folder on.
    return {};
}

QString withTrailingSlash(QString dir, bool trailing)
{
    if (trailing) {
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
    } else {
        // Stops at one character so that the root folder "/" survives.
        while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
            dir.chop(1);
    }
    return dir;
}

// Absolute, with "." and ".." resolved; a trailing "/" stays.
QString fullPath(const QString &path)
{
    if (path.isEmpty())
        return {};
    // cleanPath works on the text alone: symbolic links are not resolved and the path need not
    // exist. It also drops a trailing "/", which the next step puts back.
    QString full = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (path.endsWith(QLatin1Char('/')) && !full.endsWith(QLatin1Char('/')))
        full += QLatin1Char('/');
    return full;
}

// %NAME% becomes the variable's value; a name that is not set stays as written.
QString expandEnvironment(const QString &path)
{
    // Goes from "%" to "%" in one pass. For "%A%B%" with A not set and B set to "x", "%A" is
    // copied, the second "%" then opens B, and the result is "%Ax". A "%" without a partner is
    // copied with all that follows it.
    QString out;
    qsizetype i = 0;
    while (i < path.size()) {
        const qsizetype open = path.indexOf(QLatin1Char('%'), i);
        if (open < 0) {
            out += QStringView(path).mid(i);
            break;
        }
        out += QStringView(path).mid(i, open - i);
        const qsizetype close = path.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            out += QStringView(path).mid(open);
            break;
        }
        const QString name = path.mid(open + 1, close - open - 1);
        if (!name.isEmpty() && qEnvironmentVariableIsSet(name.toLocal8Bit().constData())) {
            // The value goes straight to the output, so a "%NAME%" inside it is not expanded by
            // this loop.
            out += qEnvironmentVariable(name.toLocal8Bit().constData());
            i = close + 1;
        } else {
            // The closing "%" may open the next name.
            out += QStringView(path).mid(open, close - open);
            i = close;
        }
    }
    return out;
}

bool sameFile(const QString &a, const QString &b)
{
    // stat follows symbolic links, so a link and the file it points to count as the same file. A
    // path that cannot be read, such as a target not made yet, gives false.
    struct stat sa = {};
    struct stat sb = {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    // Inode numbers are unique only within one file system, so the device has to match too.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool isBreakChar(QChar c)
{
    const char16_t u = c.unicode();
    // Controls, blank and "!", some punctuation, and everything beyond ASCII.
    return u <= 33 || u >= 127 || u == u',' || u == u'-' || u == u'.' || u == u':' || u == u';' || u == u'?';
}

bool isLetterAZ(QChar c)
{
    return c.unicode() >= u'A' && c.unicode() <= u'Z';
}

void showMessageBox(const QString &text, const QString &caption, const QString &standardCaption, unsigned icon)
{
    if (text.isEmpty())
        return;
    // Without a widget application (a console tool, or the library unloading after the
    // application ended) no box can be shown; the text goes to the log instead.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning("%s: %s", qUtf8Printable(caption.isEmpty() ? standardCaption : caption), qUtf8Printable(text));
        return;
    }
    ui::messageBox(text, caption.isEmpty() ? standardCaption : caption,
                   ui::MB_OK | icon | ui::MB_SETFOREGROUND | ui::MB_TOPMOST);
}

int charsInWidth(const QString &text, int width, const QFontMetrics &metrics)
{
    if (width <= 0)
        return 0;
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        // Binary search for the longest start of the text that fits. Rounding up is what ends the
        // loop: with low 3 and high 4 it tries 4, while rounding down would try 3 again and again.
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return int(low);
}

} // namespace

// Folders, files and system.

QString GetSpecialDir(SpecialDir kind, bool withTrailing)
{
    const QString raw = rawSpecialDir(kind);
    if (raw.isEmpty())
        return {};
    // A folder that is configured but does not exist becomes empty here, so a caller gets either
    // an existing folder or an empty text.
    const QString dir = GetLongPath(raw);
    if (dir.isEmpty())
        return {};
    return withTrailingSlash(dir, withTrailing);
}

QString GetDefDir() { return GetSpecialDir(SpecialDir::Current, true); }
QString GetSysDir() { return GetSpecialDir(SpecialDir::System, true); }
QString GetTmpDir() { return GetSpecialDir(SpecialDir::Temp, true); }
QString GetWinDir() { return GetSpecialDir(SpecialDir::Windows, true); }
QString GetAppDir() { return GetSpecialDir(SpecialDir::App, true); }
QString GetProgDir() { return GetSpecialDir(SpecialDir::ProgramFiles, true); }
QString GetCommonDir() { return GetSpecialDir(SpecialDir::CommonFiles, true); }

QString ExpandPath(const QString &path)
{
    // Environment variables go first, so a variable that is set under one of the names below takes
    // the place of the folder listed for it.
    QString expanded = expandEnvironment(path);
    if (expanded.contains(QLatin1Char('%'))) {
        static const struct
        {
            const char *name;
            SpecialDir kind;
        } folders[] = {
            {"%SysDir%", SpecialDir::System},
            {"%TmpDir%", SpecialDir::Temp},
            {"%WinDir%", SpecialDir::Windows},
            {"%ProgramFiles%", SpecialDir::ProgramFiles},
            {"%CommonProgramFiles%", SpecialDir::CommonFiles},
            {"%Desktop%", SpecialDir::Desktop},
            {"%Favorites%", SpecialDir::Favorites},
        };
        for (const auto &f : folders) {
            const QString name = QLatin1String(f.name);
            // The test saves looking up a folder, possibly in the settings, for a name the path
            // does not hold. The folder comes without a trailing "/" because the path has its own:
            // "%TmpDir%/x" becomes "/tmp/x" when the temporary folder is "/tmp". A folder that is
            // not found puts an empty text in place of its name.
            if (expanded.contains(name, Qt::CaseInsensitive))
                expanded.replace(name, GetSpecialDir(f.kind, false), Qt::CaseInsensitive);
        }
    }
    return fullPath(expanded);
}

QString GetLongPath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    return fullPath(path);
}

QString GetModuleFileName(const void *address, bool nameOnly)
{
    QString path;
    if (!address) {
        path = programPath();
    } else {
        // dladdr names the library or program whose loaded image holds the address. An address in
        // none of them leaves the path empty.
        Dl_info info = {};
        if (::dladdr(address, &info) && info.dli_fname && *info.dli_fname)
            path = QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
    }
    return nameOnly ? QFileInfo(path).fileName() : path;
}

QString GetTmpFile(const QString &prefix)
{
    // The prefix names a file, never a folder to write into.
    QString safePrefix = prefix;
    safePrefix.remove(QLatin1Char('/'));
    QTemporaryFile file(QDir::tempPath() + QLatin1Char('/') + safePrefix + QStringLiteral("XXXXXX.tmp"));
    // The file stays on disk, empty and closed, when this function returns. That keeps the name
    // taken, and the caller has to delete the file.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

QString GetClientName()
{
    // Callers expect the short computer name, as a network name of at most 15 characters.
    QString name = QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0).left(15);
    // At most 15 characters are left of the part before the first dot: "build-server-0001.lan"
    // gives "build-server-00".
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

QString GetUserName()
{
    // getpwuid_r puts the texts that entry points to into this buffer, so the name is copied out
    // while the buffer lives.
    std::vector<char> buffer(16384);
    struct passwd entry = {};
    struct passwd *found = nullptr;
    QString name;
    // A user without an entry is no error: the call returns 0 and leaves found null, so both are
    // tested. The USER variable then serves instead.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        name = QString::fromLocal8Bit(found->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    return name.left(255);
}

bool FileCopy(const QString &source, const QString &target, bool failIfExists)
{
    return FileCopyEx(source, target, failIfExists);
}

bool FileCopyEx(const QString &source, const QString &target, bool failIfExists, const CopyProgress &progress)
{
    if (source.isEmpty() || target.isEmpty())
        return false;
    // Comes before the failIfExists test, so copying a file onto itself succeeds even with that
    // flag, and without a call to progress. Going on would replace the file with its own copy.
    if (sameFile(source, target))
        return true;
    const QFileInfo targetInfo(target);
    // exists() follows a link and is false for one that points nowhere; isSymLink() makes such a
    // link count as an existing target too.
    if (failIfExists && (targetInfo.exists() || targetInfo.isSymLink()))
        return false;

    QFile in(source);
    if (QFileInfo(source).isDir() || !in.open(QIODevice::ReadOnly))
        return false;
    // The target appears only once the copy is complete; a cancelled or failed copy leaves
    // an existing target as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;

    const qint64 size = in.size();
    // An empty file does not enter the loop below, so its single report of 100 is made here, and
    // it can cancel like the others.
    if (size == 0 && progress && !progress(100)) {
        out.cancelWriting();
        return false;
    }
    constexpr qint64 ChunkSize = 256 * 1024;
    QByteArray chunk;
    qint64 copied = 0;
    while (!in.atEnd()) {
        chunk = in.read(ChunkSize);
        // An empty chunk means either a read error, which drops the copy, or the end of the file,
        // which ends the loop normally.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        if (chunk.isEmpty())
            break;
        // A short write, as on a full disk, counts as a failure.
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
        copied += chunk.size();
        if (progress) {
            // A file of 1 MiB is read in four chunks and reports 25, 50, 75 and 100. The size was
            // taken before reading, so min holds the value at 100 for a file that grows meanwhile,
            // and a size of 0 is not divided by.
            const int percent = size > 0 ? int(std::min<qint64>(100, copied * 100 / size)) : 100;
            if (!progress(percent)) {
                out.cancelWriting();
                return false;
            }
        }
    }
    // commit puts the finished temporary file in the target's place; until then the target is
    // untouched.
    if (!out.commit())
        return false;

    // Keep the source's modification time and permissions, as a copy does.
    QFile copy(target);
    // Works on the committed file, since that one has replaced any earlier target. A time that
    // cannot be set does not fail the copy.
    if (copy.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        copy.setFileTime(in.fileTime(QFileDevice::FileModificationTime), QFileDevice::FileModificationTime);
        copy.close();
    }
    // Comes after the time is set: with a read-only source, the target could no longer be opened
    // for writing by an ordinary user.
    QFile::setPermissions(target, in.permissions());
    return true;
}

QString CommandLineParam(const QString &name, const QString &defaultValue)
{
    return CommandLineParam(name, defaultValue, QCoreApplication::arguments());
}

QString CommandLineParam(const QString &name, const QString &defaultValue, const QStringList &arguments)
{
    // Element 0 is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString param = arguments[i];
        if (param.startsWith(QLatin1Char('-')) || param.startsWith(QLatin1Char('/')))
            param.remove(0, 1);
        // The first ":" or "=" splits the argument and later ones belong to the value:
        // "-time=10:30" gives the key "time" and the value "10:30".
        qsizetype sep = -1;
        for (qsizetype k = 0; k < param.size(); ++k) {
            if (param[k] == QLatin1Char(':') || param[k] == QLatin1Char('=')) {
                sep = k;
                break;
            }
        }
        const QString key = sep < 0 ? param : param.left(sep);
        // The key only has to begin with name, in any letter case. For the name "host" both
        // "-HOST=a" and "-hostname=b" match, and the first on the line answers. The "-" or "/" may
        // be left out as well.
        if (!key.startsWith(name, Qt::CaseInsensitive))
            continue;
        QString value = sep < 0 ? QString() : param.mid(sep + 1);
        value.remove(QLatin1Char('"'));
        // A single blank tells a parameter given without a value from one that is absent, which
        // returns defaultValue. Callers have to expect the blank.
        return value.isEmpty() ? QStringLiteral(" ") : value;
    }
    return defaultValue;
}

void GotoURL(const QString &address)
{
    // Only web and mail addresses: anything else (file:, a program's own scheme) could run
    // or open something local in the user's name.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        return;
    const QString scheme = url.scheme();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    // A web address needs a host; a mail address has none, so only its scheme is checked. QUrl
    // gives the scheme in lower case, so "HTTPS:" passes too.
    if (web ? url.host().isEmpty() : scheme != QLatin1String("mailto"))
        return;
    QDesktopServices::openUrl(url);
}

// Texts and lists.

int ArrayIndexOf(const QStringList &array, const QString &text, int defaultIndex)
{
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (array[i].compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return defaultIndex;
}

int ArrayIndexOfInt(const QList<int> &array, int value, int defaultIndex)
{
    const qsizetype i = array.indexOf(value);
    return i < 0 ? defaultIndex : int(i);
}

QString BoolToStr(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

bool StrToBool(const QString &text)
{
    if (text.isEmpty())
        return false;
    // The first letter decides alone, in either case, so "Yes" and "true" are true. Any other text
    // has to be a whole number other than 0: "-1" is true, "0" and "on" are false.
    switch (text::asciiUpper(text.front().unicode())) {
    case u'T':
    case u'Y':
        return true;
    case u'F':
    case u'N':
        return false;
    default:
        break;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value != 0;
}

double StrToFloatDef(const QString &text, double defaultValue)
{
    QLocale locale;
    // Without this, "1,234" would be read as 1234 in an English locale; now it gives the default.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // Infinity and not-a-number can be parsed without an error, so they are turned away here.
    return ok && std::isfinite(value) ? value : defaultValue;
}

QChar CharAt(const QString &text, int position)
{
    // Positions count from 1: for "abc", 1 gives "a" and 3 gives "c", while 0 and 4 give the null
    // character.
    if (position < 1 || position > text.size())
        return QChar(0);
    return text.at(position - 1);
}

int EnforceRange(int value, int min, int max)
{
    // min is tested first, so it wins for a value below it even when min is greater than max.
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

QString EscapeAmpersands(const QString &text)
{
    QString out = text;
    // Qt's labels and menus take a single "&" as the mark of a shortcut key and show "&&" as one
    // "&".
    return out.replace(QLatin1Char('&'), QLatin1String("&&"));
}

void AppendText(QString &text, const QString &addition, const QString &separator)
{
    // The first piece gets no separator in front. An empty addition to a text that is not empty
    // still adds the separator.
    if (text.isEmpty())
        text = addition;
    else
        text += separator + addition;
}

QString MixedCase(const QString &text)
{
    // Everything is raised to capitals first, then each run of A to Z is lowered after its first
    // letter if it holds a vowel, Y included. "JOHN o'neil bbc" becomes "John O'Neil BBC": the
    // apostrophe starts a new run, and "BBC" has no vowel and stays as it is.
    QString s = text::asciiUpper(text);
    qsizetype i = 0;
    while (i < s.size()) {
        if (!isLetterAZ(s[i])) {
            ++i;
            continue;
        }
        qsizetype end = i;
        bool vowel = false;
        while (end < s.size() && isLetterAZ(s[end])) {
            vowel = vowel || QStringView(u"AEIOUY").contains(s[end]);
            ++end;
        }
        if (vowel) {
            for (qsizetype k = i + 1; k < end; ++k)
                s[k] = QChar(text::asciiLower(s[k].unicode()));
        }
        i = end;
    }
    return s;
}

void MixedCaseList(QStringList &lines)
{
    for (QString &line : lines)
        line = MixedCase(line);
}

void InvertList(QStringList &lines)
{
    std::reverse(lines.begin(), lines.end());
}

void LineWrap(QStringList &lines, int width)
{
    // A width below 1 would move the whole text to a new line again and again.
    if (width < 1)
        return;
    // The rest of a cut line is inserted as the next line, so the following pass wraps it in turn.
    // "one two three" at width 5 becomes "one ", "two " and "three".
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        if (line.size() <= width)
            continue;
        qsizetype cut = width;
        // Looks back for the last break character within the width; it stays at the end of the cut
        // line.
        while (cut >= 1 && !isBreakChar(line[cut - 1]))
            --cut;
        // A word longer than the width has no break to cut at and is split at the width. This also
        // keeps the cut above 0, so every pass shortens the rest.
        if (cut < 1)
            cut = width;
        qsizetype restStart = cut;
        // Blanks at the cut do not start the next line; when nothing else is left, no line is
        // added.
        while (restStart < line.size() && line[restStart].unicode() <= 32)
            ++restStart;
        lines[i] = line.left(cut);
        if (restStart < line.size())
            lines.insert(i + 1, line.mid(restStart));
    }
}

// Screen and controls.

void ShowBusy(bool busy)
{
    ui::showBusy(busy);
}

void ShowError(const QString &text, const QString &caption, int)
{
    showMessageBox(text, caption, QStringLiteral("Error"), ui::MB_ICONERROR);
}

void ShowInfo(const QString &text, const QString &caption, int)
{
    showMessageBox(text, caption, QStringLiteral("Information"), ui::MB_ICONINFORMATION);
}

void ShowWarning(const QString &text, const QString &caption, int)
{
    showMessageBox(text, caption, QStringLiteral("Warning"), ui::MB_ICONWARNING);
}

bool Confirm(const QString &text, const QString &caption)
{
    ui::prompts().beep();
    QString question = text;
    // A question mark anywhere in the text is enough to leave it as it is.
    if (!question.contains(QLatin1Char('?')))
        question += QStringLiteral("? ");
    // Only Yes gives true; any other answer from the box counts as a refusal.
    return ui::messageBox(question, caption, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_SETFOREGROUND) == ui::IDYES;
}

QSize TextSizeByFont(const QString &text)
{
    return TextSizeByFont(text, QGuiApplication::font());
}

QSize TextSizeByFont(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    // The height is that of one line, whatever the text holds.
    return {metrics.horizontalAdvance(text), metrics.height()};
}

QSize TextSizeByWindow(const QString &text, const QWidget *window)
{
    return TextSizeByFont(text, window ? window->font() : QGuiApplication::font());
}

int CharsInWidth(const QString &text, int width)
{
    return CharsInWidth(text, width, QGuiApplication::font());
}

int CharsInWidth(const QString &text, int width, const QFont &font)
{
    return charsInWidth(text, width, QFontMetrics(font));
}

RotatedFont RotateFont(const QFont &font, int escapement, int orientation)
{
    QFont rotated(font);
    // The weight is reduced to two steps: a demi-bold font becomes bold and a light one normal.
    // The angles are handed back beside the font, since a QFont cannot hold them.
    rotated.setWeight(font.bold() ? QFont::Bold : QFont::Normal);
    return {rotated, escapement, orientation};
}

void CenterForm(QWidget *form)
{
    if (!form)
        return;
    const QRect frame = form->frameGeometry();
    // screenAt gives null when the centre lies on no screen, for example after a monitor was
    // unplugged; the form's own screen and then the primary one stand in.
    QScreen *screen = form->isWindow() ? QGuiApplication::screenAt(frame.center())
                                       : QGuiApplication::screenAt(form->mapToGlobal(form->rect().center()));
    if (!screen)
        screen = form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The area leaves out panels and docks. With 1920 by 1040 at the origin, a frame of 800 by 600
    // goes to 560, 220; one 1200 high would start at -80 and is held at 0.
    const QRect area = screen->availableGeometry();
    // A form larger than the work area keeps its title bar on it, on this screen.
    const int left = std::max(area.left(), area.left() + (area.width() - frame.width()) / 2);
    const int top = std::max(area.top(), area.top() + (area.height() - frame.height()) / 2);
    // move() takes screen coordinates for a window but the parent's coordinates for a child, so
    // the point is converted for a child.
    if (form->isWindow() || !form->parentWidget())
        form->move(left, top);
    else
        form->move(form->parentWidget()->mapFromGlobal(QPoint(left, top)));
}

void EnableChildren(QWidget *control, bool enabled, bool includeSelf)
{
    if (!control)
        return;
    if (includeSelf)
        control->setEnabled(enabled);
    // Direct children are enough, as the recursion takes care of the deeper levels.
    const QList<QWidget *> children = control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        // Dialogs and other windows owned by the control keep their state. Every other widget
        // below it gets the new state itself, so enabling also turns on those that had been
        // disabled one by one.
        if (!child->isWindow())
            EnableChildren(child, enabled, true);
    }
}

bool SetFocusTo(QWidget *control)
{
    if (!control || !control->isEnabled() || !control->isVisible())
        return false;
    control->setFocus(Qt::OtherFocusReason);
    // setFocus hands the focus on to a focus proxy, so the widget to check is the last one in that
    // chain.
    QWidget *target = control;
    while (target->focusProxy())
        target = target->focusProxy();
    // In a window that is not active no widget has the focus yet, but the window remembers which
    // one will get it; that counts as success.
    return control->window()->focusWidget() == target || target->hasFocus();
}

void RedrawActivate(QWidget *window, bool redraw)
{
    if (!window)
        return;
    // Calls belong in pairs: after one with false the window paints nothing until one with true,
    // which also asks for a repaint of the whole window.
    window->setUpdatesEnabled(redraw);
    if (redraw)
        window->update();
}

} // namespace zv
