/*
 * Checks TTemplate from its empty state through editing, line wrapping, server transfer and file
 * storage. Text goes in through LoadFromLines, Load or LoadFromFile and is compared afterwards
 * character by character, because the markup around an edited attribute has to survive untouched.
 * Server traffic runs through RecordingRpc, which logs each call and answers from a table keyed by
 * procedure name, so the tests can look at both what was sent and how the reply was judged. The
 * file tests write raw bytes to a temporary folder and compare the copy with them.
 */
#include "manager/TTemplate.h"

#include "platform/text/WireCodec.h"
#include "testkit/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zvManager::test {
namespace {

using zv::testkit::writeFile;

// One request flattened to text, so that a test can compare all its parameters with a single
// QStringList.
struct Call
{
    QString procedure;
    QStringList values; // texts; a list parameter joined by "|"
};

// A server stand-in that records what the template sends and answers from a table.
class RecordingRpc
{
public:
    // The returned function captures this, so the recorder has to outlive the template that holds
    // it. A list parameter becomes one entry: three lines "a", "b", "c" are recorded as "a|b|c".
    TTemplate::RpcProcedure procedure()
    {
        return [this](const QString &name, const std::vector<zv::TParamValue> &values, QStringList &result) {
            Call call{name, {}};
            for (const zv::TParamValue &v : values)
                call.values << (v.isList() ? v.lines().join(u'|') : v.text());
            calls << call;
            // A procedure missing from the table yields an empty list, which is how a test plays a
            // server that has nothing to return.
            result = replies.value(name);
        };
    }

    QList<Call> calls;
    QMap<QString, QStringList> replies;
};

// A file that cannot be opened gives an empty array, the same as an empty file; the comparisons
// here expect non-empty content, so a missing file still fails them.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(TTemplate, StartsAsTheEmptyTemplateWithoutAName)
{
    TTemplate t;
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(t.Text(), QStringLiteral("<Template/>\r\n"));
    EXPECT_TRUE(t.Attribute(TTemplate::atName).isEmpty());
    // Filled beforehand to show that GetLines empties the list even when it returns false.
    QStringList lines{QStringLiteral("left over")};
    EXPECT_FALSE(t.GetLines(lines));
    EXPECT_TRUE(lines.isEmpty());
}

TEST(TTemplate, ServerOperationsNeedAnRpcProcedure)
{
    TTemplate t;
    EXPECT_THROW(t.Load(QStringLiteral("%A")), ETemplateError);
    EXPECT_THROW(t.Save(QStringLiteral("%A")), ETemplateError);
    EXPECT_THROW(t.Delete(QStringLiteral("%A")), ETemplateError);
    // EXPECT_THROW checks the type alone, so the call is repeated here to read the message.
    try {
        t.Delete(QStringLiteral("%A"));
    } catch (const ETemplateError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("RPC procedure undefined"));
    }
}

TEST(TTemplate, TheNameIsEditedInPlaceAndEverythingElseStays)
{
    TTemplate t;
    // The lower-case root, the double blank, the tab, the single quotes and the empty line are all
    // deliberate: rebuilding the document from a parsed tree would normalise some of them and fail
    // the comparison below.
    const QString text = QStringLiteral("<?xml version=\"1.0\"?>\r\n<!-- kept -->\r\n<template  VERSION='2'\tNAME='%OLD'>\r\n"
                                        "   <Page  a = \"1\" >text &amp; more</Page>\r\n\r\n</template>\r\n");
    // Splitting at the line ends gives seven parts, the last one empty because the text ends with
    // a line break. Taking six drops it; Text() ends its last line with a break again, so the
    // result can equal the original text.
    ASSERT_TRUE(t.LoadFromLines(text.split(QStringLiteral("\r\n")).mid(0, 6)));
    EXPECT_EQ(t.Attribute(TTemplate::atName), QStringLiteral("%OLD"));
    EXPECT_EQ(t.Attribute(TTemplate::atVersion), QStringLiteral("2"));
    t.SetAttribute(TTemplate::atName, QStringLiteral("%NEW <&'>"));
    EXPECT_EQ(t.Attribute(TTemplate::atName), QStringLiteral("%NEW <&'>"));
    QString expected = text;
    // The new value is escaped for markup and stays within the single quotes that were there,
    // which is why the apostrophe must become an entity too.
    expected.replace(QStringLiteral("NAME='%OLD'"), QStringLiteral("NAME='%NEW &lt;&amp;&apos;&gt;'"));
    EXPECT_EQ(t.Text(), expected);

    // A root without the attribute gets it after its name.
    ASSERT_TRUE(t.LoadFromLines({QStringLiteral("<Template VERSION=\"1\"/>")}));
    t.SetAttribute(TTemplate::atName, QStringLiteral("%X"));
    EXPECT_EQ(t.Text(), QStringLiteral("<Template NAME=\"%X\" VERSION=\"1\"/>\r\n"));
}

TEST(TTemplate, DocumentsThatAreNoTemplateHaveNoAttributes)
{
    TTemplate t;
    // Loading asks for a well-formed document, not for a particular root. With another root the
    // attribute reads as empty and setting it changes nothing.
    ASSERT_TRUE(t.LoadFromLines({QStringLiteral("<Other NAME=\"%A\"/>")}));
    EXPECT_TRUE(t.Attribute(TTemplate::atName).isEmpty());
    t.SetAttribute(TTemplate::atName, QStringLiteral("%B"));
    EXPECT_EQ(t.Text(), QStringLiteral("<Other NAME=\"%A\"/>\r\n"));
    QStringList lines;
    EXPECT_FALSE(t.GetLines(lines));

    // Neither element is closed, so the load fails and leaves the template inactive.
    EXPECT_FALSE(t.LoadFromLines({QStringLiteral("<Template NAME=\"%A\">"), QStringLiteral("<open>")}));
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.LoadFromLines({}));
}

TEST(TTemplate, EntitiesOutsideTheDocumentAreNeverFetched)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    // The file really exists and has a recognisable content, so a parser that followed the
    // reference would give itself away in the lines.
    writeFile(secret, "SECRET-CONTENT");
    TTemplate t;
    ASSERT_TRUE(t.LoadFromLines({QStringLiteral("<!DOCTYPE Template [<!ENTITY x SYSTEM \"file://") + secret
                                     + QStringLiteral("\">]>"),
                                 QStringLiteral("<Template NAME=\"%A\">&x;</Template>")}));
    QStringList lines;
    ASSERT_TRUE(t.GetLines(lines));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("SECRET")));
    EXPECT_EQ(t.Attribute(TTemplate::atName), QStringLiteral("%A"));
}

TEST(TTemplate, LinesAreWrappedAt200WithoutBreakingQuotedValues)
{
    const QString a149(149, u'a');
    const QString b100(100, u'b');
    // Worked lengths: 149 letters and a blank make 150, and the 100 that follow would pass 200, so
    // the break comes after the blank, which stays on the first line. In the next row 3 + 190 + 4
    // + 3 is exactly 200, so a break at the limit itself is allowed. The quoted value's line comes
    // to 257 characters and is still kept whole, since its blank is no break place.
    const struct
    {
        const char *name;
        QString text;
        QStringList lines;
    } rows[] = {
        {"short lines stay", QStringLiteral("<a>\r\n<b/>\r\n"), {QStringLiteral("<a>"), QStringLiteral("<b/>")}},
        {"a long line without a break place stays whole", QString(500, u'x'), {QString(500, u'x')}},
        {"broken after the blank at 150", a149 + u' ' + b100, {a149 + u' ', b100}},
        {"broken after the last > within 200", QStringLiteral("<p>") + QString(190, u'c') + QStringLiteral("</p><q>") + QString(50, u'd'),
         {QStringLiteral("<p>") + QString(190, u'c') + QStringLiteral("</p><q>"), QString(50, u'd')}},
        // The blank inside the value is no place to break; the first place after the value is.
        {"not inside a quoted value",
         QStringLiteral("<e v=\"") + QString(100, u'f') + u' ' + QString(150, u'g') + QStringLiteral("\"/>tail"),
         {QStringLiteral("<e "), QStringLiteral("v=\"") + QString(100, u'f') + u' ' + QString(150, u'g') + QStringLiteral("\"/>"),
          QStringLiteral("tail")}},
        {"empty lines stay", QStringLiteral("<a>\n\n</a>"), {QStringLiteral("<a>"), QString(), QStringLiteral("</a>")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TTemplate::WrapLines(row.text), row.lines);
    }
}

TEST(TTemplate, SaveSendsTheNameTheCountAndTheLines)
{
    RecordingRpc server;
    // A reply of "1" counts as success and "0" as refusal, for saving and deleting alike.
    server.replies[QStringLiteral("XANQMCFG SETTEMPL")] = {QStringLiteral("1")};
    TTemplate t(server.procedure());
    ASSERT_TRUE(t.LoadFromLines({QStringLiteral("<Template NAME=\"%OLD\">"), QStringLiteral("  <x/>"),
                                 QStringLiteral("</Template>")}));
    EXPECT_TRUE(t.Save(QStringLiteral("%NEW")));
    ASSERT_EQ(server.calls.size(), 1);
    // The name given to Save also replaces the NAME in the document before it is sent, so the
    // first parameter and the markup agree. The count is that of the lines in the third parameter,
    // here 3.
    EXPECT_EQ(server.calls[0].values,
              (QStringList{QStringLiteral("%NEW"), QStringLiteral("3"),
                           QStringLiteral("<Template NAME=\"%NEW\">|  <x/>|</Template>")}));

    server.replies[QStringLiteral("XANQMCFG SETTEMPL")] = {QStringLiteral("0")};
    EXPECT_FALSE(t.Save(QString()));
    EXPECT_FALSE(t.Delete(QStringLiteral("%NEW")));
    // Deletion uses the same procedure: the name with a count of 0 and no list after it.
    EXPECT_EQ(server.calls.last().values, (QStringList{QStringLiteral("%NEW"), QStringLiteral("0")}));
    server.replies[QStringLiteral("XANQMCFG SETTEMPL")] = {QStringLiteral("1")};
    EXPECT_TRUE(t.Delete(QStringLiteral("%NEW")));

    // Without a NAME there is nothing to send.
    t.Clear();
    // The number of calls is compared as well, because a false result alone could also come from a
    // refusal by the server.
    const qsizetype before = server.calls.size();
    EXPECT_FALSE(t.Save(QString()));
    EXPECT_EQ(server.calls.size(), before);
}

TEST(TTemplate, LoadJoinsTheServersLines)
{
    RecordingRpc server;
    server.replies[QStringLiteral("XANQMCFG GETTEMPL")] = {QStringLiteral("<Template NAME=\"%A\">"), QStringLiteral("</Template>")};
    TTemplate t(server.procedure());
    EXPECT_TRUE(t.Load(QStringLiteral("%A")));
    EXPECT_EQ(server.calls[0].values, QStringList{QStringLiteral("%A")});
    EXPECT_EQ(t.Text(), QStringLiteral("<Template NAME=\"%A\">\r\n</Template>\r\n"));
    // With the table empty the reply has no lines, and Load reports that as a failure.
    server.replies.clear();
    EXPECT_FALSE(t.Load(QStringLiteral("%GONE")));
}

TEST(TTemplate, FilesComeBackByteForByteAndNamesWithPercentAreUsedAsTheyAre)
{
    QTemporaryDir dir;
    // The rows differ in encoding, line ends and final line break: the accented letter is two
    // bytes in the first and one in the second, and the second ends without a break. Decoding and
    // re-encoding, or tidying line ends, would change the bytes.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } rows[] = {
        {"UTF-8 with markup and blanks", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Template NAME=\"%A\">\n\t<!-- caf\xC3\xA9 -->"
                                         "  <![CDATA[ <raw> ]]>\n</Template>\n"},
        {"the Windows code page", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Template NAME=\"%B\">caf\xE9</Template>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The name holds "%25" and "%d", so treating it as a URL or a format string would lead to
        // a different file.
        const QString source = dir.filePath(QStringLiteral("100%25 %d.ztr"));
        const QString target = dir.filePath(QStringLiteral("copy%20%.ztr"));
        writeFile(source, row.bytes);
        TTemplate t;
        ASSERT_TRUE(t.LoadFromFile(source));
        EXPECT_FALSE(t.Attribute(TTemplate::atName).isEmpty());
        ASSERT_TRUE(t.SaveToFile(target));
        EXPECT_EQ(readFile(target), row.bytes);
        // This is the name that percent-encoding "copy%20%.ztr" would produce; finding it would
        // mean the path had been encoded on the way to disk.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("copy%2520%25.ztr"))));
    }
    TTemplate t;
    EXPECT_FALSE(t.LoadFromFile(dir.filePath(QStringLiteral("missing.ztr"))));
    writeFile(dir.filePath(QStringLiteral("broken.ztr")), "<Template NAME=\"%A\">");
    EXPECT_FALSE(t.LoadFromFile(dir.filePath(QStringLiteral("broken.ztr"))));
    // After the failed loads there is no document to write, and saving says so.
    EXPECT_FALSE(t.SaveToFile(dir.filePath(QStringLiteral("none.ztr"))));
}

} // namespace
} // namespace zvManager::test
