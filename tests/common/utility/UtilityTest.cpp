#include "common/utility/Utility.h"

#include "platform/settings/RegistryStore.h"
#include "platform/ui/BusyCursor.h"
#include "testkit/ScriptedPrompts.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Records the addresses QDesktopServices would have opened.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this slot by its name, "open", so renaming it would break the
    // handlers without a compile error. The string lookup is also why the class needs Q_OBJECT and
    // the moc include at the end.
    void open(const QUrl &url) { opened << url; }
};

// Opening with WriteOnly empties an existing file first, so a short text fully replaces a longer
// one. The file is closed when f goes out of scope, so callers can read it back at once.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// The marker text keeps a file that cannot be opened apart from an empty one, which would
// otherwise compare equal in a failed copy test.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Texts and lists.

TEST(Utility, MixedCaseCapitalisesWordsThatHoldAVowel)
{
    // Words without a vowel keep their case, so "MD" and "JR" stay as they are, while Y counts as
    // a vowel and "LYNN" becomes "Lynn". An apostrophe, hyphen, comma or digit starts a new word
    // just as a blank does: "O'BRIEN" gives "O'Brien" and "x2y" gives "X2Y".
    const struct
    {
        const char *in;
        const char *out;
    } rows[] = {
        {"JOHN O'BRIEN JR", "John O'Brien JR"},
        {"MD", "MD"},
        {"3RD ST", "3RD ST"},
        {"mary-ann", "Mary-Ann"},
        {"smith,john q", "Smith,John Q"},
        {"", ""},
        {"LYNN", "Lynn"},
        {"x2y", "X2Y"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(zv::MixedCase(QString::fromLatin1(row.in)), QString::fromLatin1(row.out));
    }
    // The list is changed in place. "PO" holds a vowel, so it becomes "Po" and is not kept as an
    // abbreviation.
    QStringList lines{QStringLiteral("DOE,JANE"), QStringLiteral("PO BOX 12")};
    zv::MixedCaseList(lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Doe,Jane"), QStringLiteral("Po Box 12")}));
}

TEST(Utility, LineWrapSplitsAfterTheLastBreakCharacter)
{
    // The break character stays at the end of its line. With width 10, the first ten characters of
    // "alpha beta gamma" are "alpha beta"; the last break in them is the blank, so the line is
    // "alpha " and "beta gamma" fits the next one exactly. Without a break the text is cut at the
    // width, and blanks that would begin a rest are dropped, even if that leaves no further line.
    // A width of zero or less turns wrapping off.
    const struct
    {
        const char *name;
        QStringList in;
        int width;
        QStringList out;
    } rows[] = {
        {"break at a blank", {"alpha beta gamma"}, 10, {"alpha ", "beta gamma"}},
        {"no break character", {"abcdefghijkl"}, 5, {"abcde", "fghij", "kl"}},
        {"leading blanks of the rest dropped", {"abc    def"}, 4, {"abc ", "def"}},
        {"a rest of blanks only", {"abcd     "}, 4, {"abcd"}},
        {"punctuation breaks", {"one,two;three"}, 9, {"one,two;", "three"}},
        {"non-ASCII breaks", {QStringLiteral("ab\u00e9cdef")}, 5, {QStringLiteral("ab\u00e9"), "cdef"}},
        {"later lines too", {"short", "a long line here"}, 7, {"short", "a long ", "line ", "here"}},
        {"width zero", {"alpha beta"}, 0, {"alpha beta"}},
        {"negative width", {"alpha beta"}, -3, {"alpha beta"}},
        {"width one", {"ab c"}, 1, {"a", "b", "c"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList lines = row.in;
        zv::LineWrap(lines, row.width);
        EXPECT_EQ(lines, row.out);
    }
}

TEST(Utility, CommandLineParamMatchesTheFirstKeyThatBeginsWithTheName)
{
    // The first entry is the program itself and must not match, which the zvManager row checks. A
    // key may begin with a dash, a slash or nothing, and both colon and equals sign end it. Two
    // entries begin with "server" so that the test can tell that the earlier one wins.
    const QStringList args{QStringLiteral("zvManager"),  QStringLiteral("-server:abc"),
                           QStringLiteral("/PORT=9200"), QStringLiteral("-debug"),
                           QStringLiteral("title=\"My Site\""), QStringLiteral("-server:second"),
                           QStringLiteral("-url:http://host:80/x")};
    const struct
    {
        const char *name;
        const char *expected;
    } rows[] = {
        {"server", "abc"},
        {"SERVER", "abc"},
        {"s", "abc"},
        {"port", "9200"},
        {"debug", " "},
        {"title", "My Site"},
        {"url", "http://host:80/x"},
        {"servers", "default"},
        {"zvManager", "default"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(zv::CommandLineParam(QString::fromLatin1(row.name), QStringLiteral("default"), args),
                  QString::fromLatin1(row.expected));
    }
    EXPECT_EQ(zv::CommandLineParam(QStringLiteral("server"), QStringLiteral("default"), {}), QStringLiteral("default"));
    EXPECT_EQ(zv::CommandLineParam(QStringLiteral("no-such-switch-here"), QStringLiteral("d")), QStringLiteral("d"));
}

TEST(Utility, StrToBoolReadsLettersThenNumbers)
{
    // A leading T or Y in either case means true; other text has to be a whole number other than
    // zero. So " 2" is true, while "2x" and "0.5" are no whole numbers and give false. The last
    // row has eleven digits, beyond the 2147483647 a 32-bit int can hold, and gives false too.
    const struct
    {
        const char *in;
        bool out;
    } rows[] = {
        {"", false},     {"T", true},   {"true", true}, {"yes", true},  {"Y", true},
        {"f", false},    {"No", false}, {"1", true},    {"0", false},   {"-3", true},
        {"abc", false},  {" 2", true},  {"2x", false},  {"0.5", false}, {"99999999999", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(zv::StrToBool(QString::fromLatin1(row.in)), row.out);
    }
    EXPECT_EQ(zv::BoolToStr(true), QStringLiteral("1"));
    EXPECT_EQ(zv::BoolToStr(false), QStringLiteral("0"));
}

TEST(Utility, AppendTextAddsTheSeparatorOnlyAfterText)
{
    // Only the existing text decides on the separator. An empty addition to "a" therefore still
    // leaves "a, ", while an empty text takes the addition alone.
    const struct
    {
        const char *text;
        const char *addition;
        const char *out;
    } rows[] = {
        {"", "b", "b"},
        {"a", "b", "a, b"},
        {"a", "", "a, "},
        {"", "", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.out);
        QString text = QString::fromLatin1(row.text);
        zv::AppendText(text, QString::fromLatin1(row.addition), QStringLiteral(", "));
        EXPECT_EQ(text, QString::fromLatin1(row.out));
    }
}

TEST(Utility, CharAtGivesCharacterZeroOutsideTheText)
{
    const QString text = QStringLiteral("abc");
    // Positions count from 1, as the rows show: 1 is 'a' and 3 is 'c' in "abc". Position 0 is
    // therefore already outside, like -1 and 4.
    const struct
    {
        int position;
        QChar out;
    } rows[] = {{-1, QChar(0)}, {0, QChar(0)}, {1, QLatin1Char('a')}, {3, QLatin1Char('c')}, {4, QChar(0)}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.position);
        EXPECT_EQ(zv::CharAt(text, row.position), row.out);
    }
    EXPECT_EQ(zv::CharAt(QString(), 1), QChar(0));
}

TEST(Utility, SmallTextAndListRoutines)
{
    const QStringList names{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("BETA")};
    // The search ignores case and stops at the first match, so "BETA" is found at index 1, where
    // "beta" stands, and not at 2. The last argument is what comes back when nothing matches.
    EXPECT_EQ(zv::ArrayIndexOf(names, QStringLiteral("BETA"), -1), 1);
    EXPECT_EQ(zv::ArrayIndexOf(names, QStringLiteral("gamma"), 7), 7);
    EXPECT_EQ(zv::ArrayIndexOfInt({4, 5, 5}, 5, -1), 1);
    EXPECT_EQ(zv::ArrayIndexOfInt({}, 5, -2), -2);

    EXPECT_EQ(zv::EnforceRange(-4, 0, 10), 0);
    EXPECT_EQ(zv::EnforceRange(14, 0, 10), 10);
    EXPECT_EQ(zv::EnforceRange(4, 0, 10), 4);

    // Each ampersand is doubled on its own, so a pair that is already there becomes four. Running
    // a text through twice would therefore double it again.
    EXPECT_EQ(zv::EscapeAmpersands(QStringLiteral("R&D && more")), QStringLiteral("R&&D &&&& more"));

    EXPECT_DOUBLE_EQ(zv::StrToFloatDef(QStringLiteral("1.5"), -1), 1.5);
    // Blanks around a number are accepted, but a thousands separator is not: "1,000" gives the
    // default and not 1 or 1000.
    EXPECT_DOUBLE_EQ(zv::StrToFloatDef(QStringLiteral(" -2e3 "), -1), -2000);
    EXPECT_DOUBLE_EQ(zv::StrToFloatDef(QStringLiteral("abc"), -1), -1);
    EXPECT_DOUBLE_EQ(zv::StrToFloatDef(QStringLiteral("1,000"), -1), -1);
    EXPECT_DOUBLE_EQ(zv::StrToFloatDef(QString(), 3), 3);

    QStringList lines{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    zv::InvertList(lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
}

TEST(Utility, FreeObjectDeletesItemsAndClearsThePointer)
{
    // The counter has to be static, because a local struct cannot use an automatic variable of the
    // function around it. It rises to 2 with the list's items and must be back at 0 after the
    // call, which proves that the flag deletes the items as well as the list.
    static int alive = 0;
    struct Counted
    {
        Counted() { ++alive; }
        ~Counted() { --alive; }
    };
    auto *list = new QList<Counted *>{new Counted, new Counted};
    zv::FreeObject(list, true);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(alive, 0);
    auto *one = new Counted;
    zv::FreeObject(one);
    EXPECT_EQ(one, nullptr);
    EXPECT_EQ(alive, 0);
}

// Folders, files and system.

TEST(Utility, SpecialFoldersCarryTheirTrailingSlashWhenAsked)
{
    // cleanPath takes off a trailing slash that tempPath could carry if TMPDIR ends in one, so
    // that exactly one slash is added in the comparisons below.
    const QString tmp = QDir::cleanPath(QDir::tempPath());
    EXPECT_EQ(zv::GetSpecialDir(zv::SpecialDir::Temp, false), tmp);
    EXPECT_EQ(zv::GetSpecialDir(zv::SpecialDir::Temp, true), tmp + QLatin1Char('/'));
    EXPECT_EQ(zv::GetTmpDir(), tmp + QLatin1Char('/'));
    EXPECT_EQ(zv::GetDefDir(), QDir::currentPath() + QLatin1Char('/'));
    EXPECT_EQ(zv::GetAppDir(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    EXPECT_TRUE(zv::GetSysDir().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(zv::GetWinDir().endsWith(QLatin1Char('/')));
}

TEST(Utility, FoldersFromSettingsAreEmptyUnlessSetAndPresent)
{
    QTemporaryDir dir;
    zv::settings::RegistryStore machine(zv::settings::RegistryRoot::LocalMachine,
                                        QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion"));
    zv::settings::RegistryStore user(zv::settings::RegistryRoot::CurrentUser,
                                     QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion"));
    // Values left in the stores by an earlier run would make the first two checks fail, so both
    // are cleared before anything is read.
    machine.deleteKey({});
    user.deleteKey({});
    EXPECT_EQ(zv::GetProgDir(), QString());
    EXPECT_EQ(zv::GetSpecialDir(zv::SpecialDir::Desktop, true), QString());

    // The three values cover different cases: a folder stored with a trailing slash, a path that
    // does not exist, and a folder stored without a slash. The slash in the answer follows the
    // caller's flag and not the stored text, and the path that is not there reads as empty.
    machine.writeString({}, QStringLiteral("ProgramFilesDir"), dir.path() + QLatin1Char('/'));
    machine.writeString({}, QStringLiteral("CommonFilesDir"), dir.filePath(QStringLiteral("missing")));
    user.writeString(QStringLiteral("Explorer\\Shell Folders"), QStringLiteral("Desktop"), dir.path());
    EXPECT_EQ(zv::GetProgDir(), dir.path() + QLatin1Char('/'));
    EXPECT_EQ(zv::GetSpecialDir(zv::SpecialDir::ProgramFiles, false), dir.path());
    EXPECT_EQ(zv::GetCommonDir(), QString());
    EXPECT_EQ(zv::ExpandPath(QStringLiteral("%desktop%/notes.txt")), dir.filePath(QStringLiteral("notes.txt")));

    // The folders vanish with the QTemporaryDir, so entries that point to them must not stay
    // behind for other tests.
    machine.deleteKey({});
    user.deleteKey({});
}

TEST(Utility, ExpandPathExpandsVariablesThenFolderNames)
{
    qputenv("ZV_TEST_ROOT", "/srv/zv");
    qunsetenv("ZV_TEST_UNSET");
    // %TMPDIR% must reach the folder name, not a variable of that name.
    const QByteArray savedTmpDir = qgetenv("TMPDIR");
    const bool hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    // This has to come before the next line, since tempPath itself looks at TMPDIR and the
    // expected values are built from its answer.
    qunsetenv("TMPDIR");
    const QString tmp = QDir::cleanPath(QDir::tempPath());
    const QString cwd = QDir::currentPath();
    // Folder names match in any case, and a name that is neither variable nor folder stays in the
    // text with its percent signs. In the fifth row the second percent sign is not used up by the
    // unknown ZV_TEST_UNSET, so it can open %TmpDir%. A result that does not begin with a slash is
    // placed under the current folder, a trailing slash survives, and an empty path stays empty.
    const struct
    {
        const char *in;
        QString out;
    } rows[] = {
        {"%ZV_TEST_ROOT%/a/../b", QStringLiteral("/srv/zv/b")},
        {"%TMPDIR%/x", tmp + QStringLiteral("/x")},
        {"%tmpdir%/x", tmp + QStringLiteral("/x")},
        {"%ZV_TEST_UNSET%/x", cwd + QStringLiteral("/%ZV_TEST_UNSET%/x")},
        {"%ZV_TEST_UNSET%TmpDir%/x", cwd + QStringLiteral("/%ZV_TEST_UNSET") + tmp + QStringLiteral("/x")},
        {"%ZV_TEST_ROOT%/dir/", QStringLiteral("/srv/zv/dir/")},
        {"100%", cwd + QStringLiteral("/100%")},
        {"", QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.in);
        EXPECT_EQ(zv::ExpandPath(QString::fromLatin1(row.in)), row.out);
    }
    qunsetenv("ZV_TEST_ROOT");
    if (hadTmpDir)
        qputenv("TMPDIR", savedTmpDir);
}

TEST(Utility, SystemQueriesGiveUsableAnswers)
{
    EXPECT_EQ(zv::GetModuleFileName(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(zv::GetModuleFileName(nullptr, true), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // The address of a function selects the module that contains it, here the shared library and
    // not the test program. Only the start of the name is compared, so a version suffix after
    // ".so" does not matter.
    const QString library = zv::GetModuleFileName(reinterpret_cast<const void *>(&zv::MixedCase), true);
    EXPECT_TRUE(library.startsWith(QStringLiteral("libzvCommon20.so"))) << library.toStdString();

    const QString client = zv::GetClientName();
    EXPECT_FALSE(client.isEmpty());
    EXPECT_LE(client.size(), 15);
    EXPECT_FALSE(client.contains(QLatin1Char('.')));
    EXPECT_FALSE(zv::GetUserName().isEmpty());

    // A path that does not exist gives an empty text, while one that does is cleaned of "." steps
    // and keeps its trailing slash.
    EXPECT_EQ(zv::GetLongPath(QStringLiteral("/no/such/path/here")), QString());
    EXPECT_EQ(zv::GetLongPath(QStringLiteral("/usr/./lib/")), QStringLiteral("/usr/lib/"));
}

TEST(Utility, GetTmpFileCreatesAnEmptyFileInTheTemporaryFolder)
{
    // The temporary folder is this test's own, so nothing lands in the shared one.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // The destructor puts TMPDIR back even when an ASSERT leaves the test early. The old value is
    // read when restore is created, so this must stand before the qputenv below. A variable that
    // was not set is removed again rather than left empty.
    struct RestoreTmpDir
    {
        QByteArray value = qgetenv("TMPDIR");
        bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
        ~RestoreTmpDir() { wasSet ? qputenv("TMPDIR", value) : qunsetenv("TMPDIR"); }
    } restore;
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    const QString first = zv::GetTmpFile(QStringLiteral("zvt"));
    // A prefix with a path in it must not move the file out of the folder. The checks below accept
    // either way of defusing it: dropping the folder part, which gives "zvt", or only the slash,
    // which gives "..zvt".
    const QString second = zv::GetTmpFile(QStringLiteral("../zvt"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    for (const QString &name : {first, second}) {
        const QFileInfo info(name);
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(QDir::cleanPath(info.absolutePath()), QDir::cleanPath(tmp.path()));
        EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("zvt")) || info.fileName().startsWith(QStringLiteral("..zvt")));
    }
}

TEST(Utility, FileCopyExReportsProgressUpToOneHundred)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString target = dir.filePath(QStringLiteral("target.bin"));
    const QByteArray data(1024 * 1024, 'x');
    ASSERT_TRUE(writeFile(source, data));

    QList<int> reports;
    // Returning true lets the copy go on. The number of reports is left open; they only have to
    // stay at 0 or above, never fall, and end at 100.
    EXPECT_TRUE(zv::FileCopyEx(source, target, true, [&](int percent) {
        reports << percent;
        return true;
    }));
    EXPECT_EQ(readFile(target), data);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), 100);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_GE(reports.first(), 0);

    // The target exists now, so a copy that must not overwrite fails and leaves it alone.
    ASSERT_TRUE(writeFile(source, "new"));
    EXPECT_FALSE(zv::FileCopy(source, target, true));
    EXPECT_EQ(readFile(target), data);
    EXPECT_TRUE(zv::FileCopy(source, target, false));
    EXPECT_EQ(readFile(target), QByteArray("new"));
}

TEST(Utility, FileCopyExOfAnEmptyFileReportsOneHundred)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("empty"));
    const QString target = dir.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(writeFile(source, {}));
    QList<int> reports;
    EXPECT_TRUE(zv::FileCopyEx(source, target, false, [&](int percent) {
        reports << percent;
        return true;
    }));
    // A percentage cannot be worked out from a size of zero, so the empty file is a case of its
    // own: exactly one report, and it is 100.
    EXPECT_EQ(reports, QList<int>{100});
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(QFileInfo(target).size(), 0);
}

TEST(Utility, CancelledCopyLeavesTheTargetAsItWas)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString fresh = dir.filePath(QStringLiteral("fresh.bin"));
    const QString existing = dir.filePath(QStringLiteral("existing.bin"));
    ASSERT_TRUE(writeFile(source, QByteArray(1024 * 1024, 'y')));
    ASSERT_TRUE(writeFile(existing, "keep me"));

    int calls = 0;
    // The counter shows that a refusal is final: one false answer, and the callback is not asked
    // again.
    const auto cancelAtOnce = [&](int) {
        ++calls;
        return false;
    };
    EXPECT_FALSE(zv::FileCopyEx(source, fresh, false, cancelAtOnce));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    // This copy is refused only once 50 percent is reported, so work is already under way when it
    // stops. The old content must survive that, which rules out writing straight into the target.
    EXPECT_FALSE(zv::FileCopyEx(source, existing, false, [](int percent) { return percent < 50; }));
    EXPECT_EQ(readFile(existing), QByteArray("keep me"));
    EXPECT_EQ(calls, 1);
    // Only source.bin and existing.bin may remain; a third file would be a partial copy left
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(Utility, CopyOntoTheSameFileSucceedsWithoutCopying)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("same.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(writeFile(file, "content"));
    ASSERT_TRUE(QFile::link(file, link));
    bool called = false;
    const auto progress = [&](int) {
        called = true;
        return true;
    };
    // Opening a file for writing over itself would empty it before it is read, so the same file
    // has to be recognised first. It is tried by equal path, by a path with a "." step and through
    // a symbolic link.
    EXPECT_TRUE(zv::FileCopyEx(file, file, false, progress));
    // The flag against overwriting is set here and the target exists, yet the call succeeds: being
    // the same file counts before that rule.
    EXPECT_TRUE(zv::FileCopyEx(file, dir.path() + QStringLiteral("/./same.txt"), true, progress));
    EXPECT_TRUE(zv::FileCopyEx(link, file, false, progress));
    EXPECT_FALSE(called);
    EXPECT_EQ(readFile(file), QByteArray("content"));

    EXPECT_FALSE(zv::FileCopy(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("x")), false));
    EXPECT_FALSE(zv::FileCopy(dir.path(), dir.filePath(QStringLiteral("x")), false));
}

TEST(Utility, GotoURLOpensOnlyWebAndMailAddresses)
{
    UrlRecorder recorder;
    // Refused schemes get the recorder as well. If GotoURL did pass one on, it would be counted
    // here instead of starting a program on the machine.
    const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                              QStringLiteral("file"), QStringLiteral("ftp"), QStringLiteral("javascript"),
                              QStringLiteral("zvlauncher")};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");

    const struct
    {
        const char *address;
        bool opens;
    } rows[] = {
        {"http://example.org/help", true},
        {"HTTPS://example.org/a?b=c", true},
        {"mailto:help@example.org", true},
        {"file:///etc/passwd", false},
        {"ftp://example.org/x", false},
        {"javascript:alert(1)", false},
        {"zvlauncher://run", false},
        {"/usr/bin/xterm", false},
        {"http:///nohost", false},
        {"", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.address);
        recorder.opened.clear();
        zv::GotoURL(QString::fromLatin1(row.address));
        EXPECT_EQ(recorder.opened.size(), row.opens ? 1 : 0);
    }
    // The recorder is a local object, so its handlers have to go before it does.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

// Screen and controls.

TEST(Utility, MessageBoxesCarryTheirKindAndStandardCaption)
{
    zv::testkit::ScriptedPrompts prompts;
    prompts.answer(zv::ui::IDOK, QStringLiteral("disk full"), QStringLiteral("Error"))
        .answer(zv::ui::IDOK, QStringLiteral("saved"), QStringLiteral("Backup"))
        .answer(zv::ui::IDOK, QStringLiteral("careful"), QStringLiteral("Warning"));
    zv::ShowError(QStringLiteral("disk full"));
    zv::ShowInfo(QStringLiteral("saved"), QStringLiteral("Backup"), 0);
    zv::ShowWarning(QStringLiteral("careful"));
    // An empty text shows no box at all, which is why three boxes are expected after four calls.
    zv::ShowError(QString(), QStringLiteral("nothing"));
    EXPECT_TRUE(prompts.unused().isEmpty());
    const auto &shown = prompts.shown();
    ASSERT_EQ(shown.size(), 3);
    // The flags hold several settings in one number, so the masks cut out the icon and button bits
    // before they are compared.
    EXPECT_EQ(shown[0].flags & (zv::ui::MB_ICONMASK | zv::ui::MB_TYPEMASK), unsigned(zv::ui::MB_ICONERROR | zv::ui::MB_OK));
    EXPECT_EQ(shown[1].flags & zv::ui::MB_ICONMASK, unsigned(zv::ui::MB_ICONINFORMATION));
    EXPECT_EQ(shown[2].flags & zv::ui::MB_ICONMASK, unsigned(zv::ui::MB_ICONWARNING));
    EXPECT_TRUE(shown[0].flags & zv::ui::MB_TOPMOST);
}

TEST(Utility, ConfirmAsksAYesNoQuestion)
{
    zv::testkit::ScriptedPrompts prompts;
    prompts.answer(zv::ui::IDYES, QStringLiteral("Delete the file"), QStringLiteral("Files"))
        .answer(zv::ui::IDNO, QStringLiteral("Really?"));
    EXPECT_TRUE(zv::Confirm(QStringLiteral("Delete the file"), QStringLiteral("Files")));
    EXPECT_FALSE(zv::Confirm(QStringLiteral("Really?"), QStringLiteral("Files")));
    EXPECT_TRUE(prompts.unused().isEmpty());
    const QStringList texts = prompts.messages();
    // Confirm adds "? " to a text that does not end in a question mark and leaves "Really?" alone.
    // The scripted answer for the first box was given without the ending and still matched.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Delete the file? "), QStringLiteral("Really?")}));
    EXPECT_EQ(prompts.shown().first().flags & (zv::ui::MB_TYPEMASK | zv::ui::MB_ICONMASK),
              unsigned(zv::ui::MB_YESNO | zv::ui::MB_ICONQUESTION));
}

TEST(Utility, ShowBusySwitchesTheBusyCursor)
{
    // An override cursor left by other code would make the null checks below meaningless, so the
    // test stops here if there is one.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    zv::ShowBusy(true);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Calls nest: an inner "not busy" keeps the outer wait's cursor.
    zv::ShowBusy(true);
    zv::ShowBusy(false);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    zv::ShowBusy(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(zv::ui::isBusy());
    // A stray "not busy" removes no cursor someone else set.
    QGuiApplication::setOverrideCursor(Qt::IBeamCursor);
    zv::ShowBusy(false);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    // Takes the I-beam off the stack again, so that later tests start without an override cursor.
    QGuiApplication::restoreOverrideCursor();
}

TEST(Utility, TextMeasuringFollowsTheFont)
{
    QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    EXPECT_EQ(zv::TextSizeByFont(QStringLiteral("Hello"), font),
              QSize(metrics.horizontalAdvance(QStringLiteral("Hello")), metrics.height()));
    EXPECT_EQ(zv::TextSizeByFont(QString()).width(), 0);

    QFont large = font;
    // pointSizeF gives -1 for a font sized in pixels, so 8 is the least value used. A 9 point font
    // becomes 27 points, and a pixel-sized one 24.
    large.setPointSizeF(std::max<qreal>(font.pointSizeF(), 8) * 3);
    QWidget window;
    window.setFont(large);
    EXPECT_GT(zv::TextSizeByWindow(QStringLiteral("Hello"), &window).width(),
              zv::TextSizeByFont(QStringLiteral("Hello")).width());

    const QString text = QStringLiteral("abcdefgh");
    // The width is that of exactly three characters, which checks that a character ending right on
    // the limit still counts. A width far beyond the text gives its length, 8, and no more.
    const int three = metrics.horizontalAdvance(QStringLiteral("abc"));
    EXPECT_EQ(zv::CharsInWidth(text, three, font), 3);
    EXPECT_EQ(zv::CharsInWidth(text, 0, font), 0);
    EXPECT_EQ(zv::CharsInWidth(text, 100000), text.size());
}

TEST(Utility, RotateFontKeepsTheFaceAndSetsTheAngles)
{
    QFont font(QStringLiteral("DejaVu Sans"), 11);
    font.setWeight(QFont::DemiBold);
    font.setItalic(true);
    const zv::RotatedFont rotated = zv::RotateFont(font, 900, 900);
    EXPECT_EQ(rotated.escapement, 900);
    EXPECT_EQ(rotated.orientation, 900);
    // Only two weights come out: DemiBold is raised to Bold here, and Light becomes Normal at the
    // end of the test. Italic, family and size pass through unchanged.
    EXPECT_EQ(rotated.font.weight(), QFont::Bold);
    EXPECT_TRUE(rotated.font.italic());
    EXPECT_EQ(rotated.font.family(), font.family());
    EXPECT_EQ(rotated.font.pointSize(), 11);
    font.setWeight(QFont::Light);
    EXPECT_EQ(zv::RotateFont(font, 0, 0).font.weight(), QFont::Normal);
}

TEST(Utility, CenterFormCentresOnTheWorkAreaAndKeepsTheTopLeftOnIt)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    QWidget form;
    form.resize(200, 100);
    zv::CenterForm(&form);
    // On a work area of 1920 by 1080 that begins at 0,0, the form lands at (1920 - 200) / 2 = 860
    // and (1080 - 100) / 2 = 490. Adding left and top matters where a panel shifts the area.
    EXPECT_EQ(form.frameGeometry().topLeft(),
              QPoint(area.left() + (area.width() - 200) / 2, area.top() + (area.height() - 100) / 2));

    QWidget huge;
    // Plain centring would put this window 200 pixels left of and above the work area, with its
    // title out of reach. The top left corner is held on the area instead.
    huge.resize(area.width() + 400, area.height() + 400);
    zv::CenterForm(&huge);
    EXPECT_EQ(huge.frameGeometry().topLeft(), area.topLeft());
}

TEST(Utility, EnableChildrenReachesEveryLevel)
{
    QWidget parent;
    auto *child = new QWidget(&parent);
    auto *grandchild = new QLineEdit(child);
    zv::EnableChildren(&parent, false, false);
    EXPECT_TRUE(parent.isEnabled());
    // isEnabled would be false for any widget below a disabled one. isEnabledTo leaves out the
    // named ancestor, so these two lines show that each level was disabled itself.
    EXPECT_FALSE(child->isEnabledTo(&parent));
    EXPECT_FALSE(grandchild->isEnabledTo(child));

    zv::EnableChildren(&parent, true, true);
    EXPECT_TRUE(child->isEnabled());
    EXPECT_TRUE(grandchild->isEnabled());
    // The last argument decides whether the parent is switched along with its children; the first
    // call left it out and the parent stayed enabled.
    zv::EnableChildren(&parent, false, true);
    EXPECT_FALSE(parent.isEnabled());
    zv::EnableChildren(nullptr, true, true);
}

TEST(Utility, SetFocusToAnswersFalseInsteadOfFailing)
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    EXPECT_FALSE(zv::SetFocusTo(nullptr));
    EXPECT_FALSE(zv::SetFocusTo(edit)); // not shown yet

    window.show();
    EXPECT_TRUE(zv::SetFocusTo(edit));
    // The window's own focusWidget is asked because it is known even when the window is not the
    // active one, as can happen on a test display.
    EXPECT_EQ(window.focusWidget(), edit);
    other->setEnabled(false);
    EXPECT_FALSE(zv::SetFocusTo(other));
    // Enabled again first, so that being hidden is the only reason left for the next refusal.
    other->setEnabled(true);
    other->hide();
    EXPECT_FALSE(zv::SetFocusTo(other));
}

TEST(Utility, RedrawActivateSwitchesPainting)
{
    QWidget window;
    // Painting stays off until the matching call with true, so callers need to pair the two.
    zv::RedrawActivate(&window, false);
    EXPECT_FALSE(window.updatesEnabled());
    zv::RedrawActivate(&window, true);
    EXPECT_TRUE(window.updatesEnabled());
}

#include "UtilityTest.moc"
