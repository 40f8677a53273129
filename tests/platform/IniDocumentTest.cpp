/*
 * Pins down how an INI document is parsed, edited and written back, always from in-memory bytes
 * and without touching a file. Lookups are checked against small literal documents, and edits by
 * comparing the resulting bytes or by parsing them again, so reader and writer have to agree with
 * each other. Two ideas run through the tests: a lookup sees the first match, and an edit leaves
 * lines it does not concern as they were. The later tests apply the same demands to code page,
 * line ends and byte order marks.
 */
#include "platform/settings/IniDocument.h"

#include "platform/Error.h"

#include <gtest/gtest.h>

#include <optional>

using zv::settings::IniDocument;
using zv::settings::IniEntry;

namespace {

// The QByteArray is built from a C string and so ends at the first zero byte; a test input with an
// embedded zero would need an explicit length.
IniDocument doc(const char *text)
{
    return IniDocument::parse(QByteArray(text));
}

// Decodes the output as UTF-8, so it suits only documents that are written as UTF-8 or plain
// ASCII. Tests on other encodings compare toBytes() directly.
QString text(const IniDocument &document)
{
    return QString::fromUtf8(document.toBytes());
}

} // namespace

TEST(IniDocument, ReadsValuesByTheProfileRules)
{
    // One document serves all rows below. Each odd line sits among ordinary ones, so a line that
    // upset the parser would also show up in the rows for its neighbours.
    const IniDocument ini = doc("; leading comment\n"
                                "orphan=before any section\n"
                                "[Servers]\n"
                                "  Main Server  =  10.0.0.1:9200:ZAZ  \n"
                                "quoted=\"  padded  \"\n"
                                "single='x'\n"
                                "unbalanced=\"x'\n"
                                "doubled=\"\"x\"\"\n"
                                "lone=\"\n"
                                "path=a=b=c\n"
                                "list=1,2;3\n"
                                "escape=C:\\new\\table\n"
                                "empty=\n"
                                "noequals\n"
                                ";hidden=1\n"
                                "[ Settings ]\n"
                                "Caption=Logon\n"
                                "[open\n"
                                "k=v\n");
    struct Row
    {
        const char *name;
        const char *section;
        const char *key;
        // std::nullopt means the key was not found, while an empty string means it was found with
        // nothing after the "=". QString compares null and empty as equal, so the row for the
        // empty value does not tell those two apart.
        std::optional<QString> expected;
    };
    // Quote removal takes one character from each end, and only if both are the same quote: ""x""
    // becomes "x" with its inner pair intact. A lone quote is first and last character at once, so
    // a pair needs a length of at least two.
    const Row rows[] = {
        {"keys and values are trimmed", "Servers", "Main Server", QStringLiteral("10.0.0.1:9200:ZAZ")},
        {"sections compare without case", "SERVERS", "main server", QStringLiteral("10.0.0.1:9200:ZAZ")},
        {"one pair of double quotes goes, blanks inside stay", "Servers", "quoted", QStringLiteral("  padded  ")},
        {"single quotes count as a pair", "Servers", "single", QStringLiteral("x")},
        {"quotes that do not match stay", "Servers", "unbalanced", QStringLiteral("\"x'")},
        {"only one pair goes", "Servers", "doubled", QStringLiteral("\"x\"")},
        {"a lone quote stays", "Servers", "lone", QStringLiteral("\"")},
        {"the value starts after the first =", "Servers", "path", QStringLiteral("a=b=c")},
        {"no list parsing", "Servers", "list", QStringLiteral("1,2;3")},
        {"no escapes", "Servers", "escape", QStringLiteral("C:\\new\\table")},
        {"an empty value is present", "Servers", "empty", QString()},
        {"a line without = is no key", "Servers", "noequals", std::nullopt},
        {"a comment is no key", "Servers", ";hidden", std::nullopt},
        {"a line before any section belongs to none", "", "orphan", std::nullopt},
        {"header names are trimmed", "Settings", "Caption", QStringLiteral("Logon")},
        {"a header without ] still opens a section", "open", "k", QStringLiteral("v")},
        {"keys of another section are not seen", "Settings", "path", std::nullopt},
        {"a missing section has no keys", "Nowhere", "path", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ini.value(QString::fromUtf8(row.section), QString::fromUtf8(row.key)), row.expected);
    }
}

TEST(IniDocument, FirstMatchingSectionAndKeyWin)
{
    // [tools] and [TOOLS] are the same section to a lookup, as Editor and EDITOR are the same key.
    // The copies hold different values, so the result shows which one was read.
    const IniDocument ini = doc("[tools]\n"
                                "Editor=first\n"
                                "EDITOR=second\n"
                                "Shell=sh\n"
                                "[Other]\n"
                                "x=1\n"
                                "[TOOLS]\n"
                                "Editor=third\n"
                                "Late=never seen\n");
    EXPECT_EQ(ini.value(u"Tools", u"editor"), QStringLiteral("first"));
    // Late stands only in the second copy of the section. Finding nothing shows that copies are
    // not merged: the search ends with the first matching section even when the key is missing
    // there.
    EXPECT_EQ(ini.value(u"tools", u"Late"), std::nullopt);
    // A repeated name is listed once, in the spelling and at the position of its first appearance;
    // keys() below follows the same rule.
    EXPECT_EQ(ini.sectionNames(), QStringList({QStringLiteral("tools"), QStringLiteral("Other")}));
    EXPECT_EQ(ini.keys(u"TOOLS"), QStringList({QStringLiteral("Editor"), QStringLiteral("Shell")}));
    // The listing has to agree with value(): EDITOR=second is left out instead of appearing as a
    // second entry that no lookup could reach.
    const QList<IniEntry> expected = {{QStringLiteral("Editor"), QStringLiteral("first")},
                                      {QStringLiteral("Shell"), QStringLiteral("sh")}};
    EXPECT_EQ(ini.entries(u"tools"), expected);
}

TEST(IniDocument, WritesKeepOtherLinesAndOrder)
{
    IniDocument ini = doc("; broker settings\n"
                          "[Servers]\n"
                          "Main=10.0.0.1:9200:ZAZ ; not a comment\n"
                          "\n"
                          "[Settings]\n"
                          "  ReadBufferSize = 32\n"
                          "; keep me\n"
                          "stray line\n"
                          "\n"
                          "[Prompts]\n");
    // The lookup ignores case and the line keeps the file's own spelling of the key, but it is
    // rewritten without blanks: "  ReadBufferSize = 32" becomes "ReadBufferSize=64".
    ini.setValue(QStringLiteral("settings"), QStringLiteral("readbuffersize"), QStringLiteral("64"));
    // A new key goes after the last line of its section that is not blank, so the empty line
    // before [Settings] still separates the two sections.
    ini.setValue(QStringLiteral("Servers"), QStringLiteral("Test"), QStringLiteral("10.0.0.2:9200:TST"));
    // The comment and the stray line count as content here, so Caption lands below "stray line"
    // and not directly below the last real key.
    ini.setValue(QStringLiteral("Settings"), QStringLiteral("Caption"), QStringLiteral("Logon"));
    // No such section exists yet, so it is created at the end of the document, with no blank line
    // put in front of it.
    ini.setValue(QStringLiteral("Passwords"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(text(ini), QStringLiteral("; broker settings\n"
                                        "[Servers]\n"
                                        "Main=10.0.0.1:9200:ZAZ ; not a comment\n"
                                        "Test=10.0.0.2:9200:TST\n"
                                        "\n"
                                        "[Settings]\n"
                                        "ReadBufferSize=64\n"
                                        "; keep me\n"
                                        "stray line\n"
                                        "Caption=Logon\n"
                                        "\n"
                                        "[Prompts]\n"
                                        "[Passwords]\n"
                                        "k=v\n"));
}

TEST(IniDocument, DeletesKeysAndSectionsWithAllTheirCopies)
{
    // The key k occurs three times under the name A: as k=1 and K=old in the first copy of the
    // section, and as k=late in the second. Section B has its own k, which must survive.
    IniDocument ini = doc("[A]\nk=1\nother=2\nK=old\n[B]\nk=b\n[a]\nk=late\n[C]\n");
    EXPECT_TRUE(ini.removeKey(u"a", u"K"));
    EXPECT_EQ(ini.value(u"A", u"k"), std::nullopt) << "an older copy must not come back";
    EXPECT_EQ(ini.value(u"B", u"k"), QStringLiteral("b"));
    // The result tells whether anything was removed. The first call took all the copies, so the
    // same request now finds nothing, just like one for a missing section.
    EXPECT_FALSE(ini.removeKey(u"A", u"k"));
    EXPECT_FALSE(ini.removeKey(u"Missing", u"k"));

    // Both [A] and [a] go, along with other=2, which the key removal had left in place.
    EXPECT_TRUE(ini.removeSection(u"A"));
    EXPECT_EQ(text(ini), QStringLiteral("[B]\nk=b\n[C]\n"));
    EXPECT_FALSE(ini.removeSection(u"A"));
}

TEST(IniDocument, ValuesReadBackAsWritten)
{
    // Several of these would change if written bare: the reader trims outer blanks and strips one
    // matching pair of quotes, so " leading" would lose its blank and "quoted" its quotes. Others
    // hold characters that mean something only elsewhere in a line, such as "=", ";" and "[".
    const QString values[] = {
        QStringLiteral(" leading"), QStringLiteral("trailing\t"), QStringLiteral("\"quoted\""),
        QStringLiteral("'single'"), QStringLiteral("\""), QStringLiteral("a=b"), QStringLiteral(";x"),
        QStringLiteral("[x]"), QString(), QStringLiteral("caf\u00E9 \u20AC \u4E2D"),
    };
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        IniDocument ini;
        ini.setValue(QStringLiteral("S"), QStringLiteral("k"), value);
        // Goes through bytes and a fresh parse, since asking ini itself would not exercise the
        // quoting. The empty value must come back as a present key, not as std::nullopt.
        EXPECT_EQ(IniDocument::parse(ini.toBytes()).value(u"S", u"k"), value);
    }
}

TEST(IniDocument, RefusesNamesAndValuesItCannotHold)
{
    struct Row
    {
        const char *name;
        QString section;
        QString key;
        QString value;
    };
    // Each row has one bad part and is otherwise valid, so the exception can only come from the
    // part the row names. Written out, such a name or value would read back as something else: the
    // key "a=b" with value "v" would return as key "a" with value "b=v".
    const Row rows[] = {
        {"line break in a value", QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("a\nb")},
        {"carriage return in a value", QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("a\rb")},
        {"= in a key", QStringLiteral("S"), QStringLiteral("a=b"), QStringLiteral("v")},
        {"key read as a comment", QStringLiteral("S"), QStringLiteral(";k"), QStringLiteral("v")},
        {"key read as a section", QStringLiteral("S"), QStringLiteral("[k"), QStringLiteral("v")},
        {"blank around a key", QStringLiteral("S"), QStringLiteral(" k"), QStringLiteral("v")},
        {"] in a section", QStringLiteral("a]b"), QStringLiteral("k"), QStringLiteral("v")},
        {"line break in a section", QStringLiteral("a\nb"), QStringLiteral("k"), QStringLiteral("v")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new document per row keeps one row's edit from affecting the next.
        IniDocument ini = doc("[S]\nk=old\n");
        EXPECT_THROW(ini.setValue(row.section, row.key, row.value), zv::Error);
        // The rows with a bad value aim at this very key, so the old value shows that the check
        // comes before any change to the document.
        EXPECT_EQ(ini.value(u"S", u"k"), QStringLiteral("old"));
    }
}

TEST(IniDocument, KeepsEncodingAndLineEnds)
{
    // Windows-1252 with CRLF, as an administrator's editor on Windows leaves it.
    IniDocument ini = IniDocument::parse(QByteArray("[Prompts]\r\nfrmSignon.Caption=Anmeldung \x80\xE9\r\n"));
    EXPECT_EQ(ini.encoding(), IniDocument::Encoding::Windows1252);
    EXPECT_EQ(ini.value(u"Prompts", u"frmSignon.Caption"), QStringLiteral("Anmeldung \u20AC\u00E9"));
    ini.setValue(QStringLiteral("Prompts"), QStringLiteral("x"), QStringLiteral("\u00FC"));
    // The added line follows the document in both respects: ü is the single byte 0xFC, and the
    // line ends with CR LF.
    EXPECT_EQ(ini.toBytes(), QByteArray("[Prompts]\r\nfrmSignon.Caption=Anmeldung \x80\xE9\r\nx=\xFC\r\n"));

    // A character the code page lacks moves the whole file to UTF-8 instead of becoming "?".
    ini.setValue(QStringLiteral("Prompts"), QStringLiteral("y"), QStringLiteral("\u4E2D"));
    // Parsing again shows that the older text was converted too. Had the bytes 0x80 and 0xE9
    // stayed as they were next to the new UTF-8 character, the result would not be valid UTF-8.
    const IniDocument again = IniDocument::parse(ini.toBytes());
    EXPECT_EQ(again.encoding(), IniDocument::Encoding::Utf8);
    EXPECT_EQ(again.value(u"Prompts", u"frmSignon.Caption"), QStringLiteral("Anmeldung \u20AC\u00E9"));
    EXPECT_EQ(again.value(u"Prompts", u"y"), QStringLiteral("\u4E2D"));

    // "\xC3\x90" is "\u00C3\u0090" in the code page; once the edit takes away the one byte that
    // is not UTF-8, the file must not read as UTF-8 ("\u00D0") next time.
    IniDocument mixed = IniDocument::parse(QByteArray("[\xC3\x90]\nk=\x80\n"));
    // The section name must match the decoded header for this to replace k. Otherwise a new
    // section would be appended, the byte 0x80 would remain, and the case described above would
    // not arise.
    mixed.setValue(QStringLiteral("\u00C3\u0090"), QStringLiteral("k"), QStringLiteral("x"));
    EXPECT_EQ(IniDocument::parse(mixed.toBytes()).value(u"\u00C3\u0090", u"k"), QStringLiteral("x"));

    // Only a CR before a line feed belongs to the line end.
    EXPECT_EQ(IniDocument::parse(QByteArray("[\r\r")).sectionNames(), QStringList{QStringLiteral("\r\r")});
    EXPECT_EQ(IniDocument::parse(QByteArray("[\r\r")).toBytes(), QByteArray("[\r\r"));

    // The last line has no line end. Replacing its value must neither add one nor drop the mark at
    // the front.
    IniDocument bom = IniDocument::parse(QByteArray("\xEF\xBB\xBF[S]\nk=\xC3\xA9"));
    EXPECT_EQ(bom.value(u"S", u"k"), QStringLiteral("\u00E9"));
    bom.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("x"));
    EXPECT_EQ(bom.toBytes(), QByteArray("\xEF\xBB\xBF[S]\nk=x")) << "no final line break was added";
}

TEST(IniDocument, ReadWriteReadGivesTheSameSectionsWhateverTheByteOrderMarks)
{
    const QByteArray mark("\xEF\xBB\xBF");
    // Both bodies decode to the same sections and caption, so one set of expectations serves them.
    // In the second, 0xE9 followed by CR is not valid UTF-8; a mark in front must not force that
    // reading, or é would be lost.
    const struct
    {
        const char *name;
        QByteArray body;
    } bodies[] = {
        {"UTF-8", QByteArray("[Servers]\nMain=10.0.0.1:9200:ZAZ\n[Settings]\nCaption=Anmeldung \xC3\xA9\n")},
        {"Windows-1252", QByteArray("[Servers]\r\nMain=10.0.0.1:9200:ZAZ\r\n[Settings]\r\nCaption=Anmeldung \xE9\r\n")},
    };
    const QStringList sections{QStringLiteral("Servers"), QStringLiteral("Settings")};
    for (const auto &body : bodies) {
        // Runs from no mark to three, because files can collect several when tools each add their
        // own. All of them have to be counted and kept, not just the first.
        for (int marks = 0; marks <= 3; ++marks) {
            SCOPED_TRACE(std::string(body.name) + ", marks: " + std::to_string(marks));
            const QByteArray original = mark.repeated(marks) + body.body;
            IniDocument first = IniDocument::parse(original);
            EXPECT_EQ(first.byteOrderMarks(), marks);
            EXPECT_EQ(first.sectionNames(), sections) << "no mark is left in front of the first section";
            EXPECT_EQ(first.value(u"Settings", u"Caption"), QStringLiteral("Anmeldung \u00E9"));
            // Untouched, the file is written back byte for byte.
            EXPECT_EQ(first.toBytes(), original);

            // Adds to the first section, whose header directly follows the marks and would be the
            // one missed if a mark stuck to it.
            first.setValue(QStringLiteral("Servers"), QStringLiteral("Backup"), QStringLiteral("10.0.0.2:9200:ZAZ"));
            const QByteArray written = first.toBytes();
            EXPECT_TRUE(written.startsWith(mark.repeated(marks)));
            // A mark is three bytes long, so with two marks the check starts at byte 6, where the
            // "[" of the first header should be.
            EXPECT_FALSE(written.mid(3 * marks).startsWith(mark)) << "no mark is added";
            const IniDocument second = IniDocument::parse(written);
            EXPECT_EQ(second.sectionNames(), sections);
            EXPECT_EQ(second.byteOrderMarks(), marks);
            // Compares with the edited document rather than with literals, so the new Backup entry
            // is covered along with the old ones.
            for (const QString &section : sections)
                EXPECT_EQ(second.entries(section), first.entries(section));
            // Writing must be stable: parsing the output and writing it again gives the same
            // bytes, so repeated saves do not make the file drift.
            EXPECT_EQ(second.toBytes(), written);
        }
    }
    // Marks and nothing else: no section, and the marks stay.
    EXPECT_TRUE(IniDocument::parse(mark.repeated(2)).sectionNames().isEmpty());
    // With no lines at all, the marks are the only content that could be lost; six bytes go in and
    // the same six come out.
    EXPECT_EQ(IniDocument::parse(mark.repeated(2)).toBytes(), mark.repeated(2));
}
