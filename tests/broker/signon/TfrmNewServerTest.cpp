/*
 * Checks the form that defines a server by address, port and optional UCI, and the entry text that
 * NewServerEntry builds from it. The first two tests work on forms that are constructed but not
 * shown, so they look at field rules and button states directly. The last one runs the dialog
 * through a queued handler and checks the returned entry and the stored server list.
 */
#include "broker/signon/TfrmNewServer.h"

#include "SignonFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

using namespace zv;

namespace {

class NewServerTest : public signontest::SettingsTest
{
};

} // namespace

TEST_F(NewServerTest, FieldsKeepToTheirCharactersAndLengths)
{
    TfrmNewServer form(1);
    // Unwanted characters are dropped and the rest kept in order: "9a0-0x0" leaves 9, 0, 0 and 0,
    // so the port reads 9000.
    struct Row
    {
        const char *name;
        QLineEdit *edit;
        QString typed;
        QString expected;
    } rows[] = {
        {"address: no hyphen or blanks", form.edtAddress, "my-host.ex_1 !", "myhost.ex_1"},
        {"port: digits only", form.edtPort, "9a0-0x0", "9000"},
        {"port: five at most", form.edtPort, "1234567", "12345"},
        {"UCI: no dot", form.edtUCI, "PR.D_2", "PRD_2"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.edit->clear();
        // Keys arrive one at a time, so a refused character is lost without affecting those around
        // it.
        QTest::keyClicks(row.edit, row.typed);
        EXPECT_EQ(row.edit->text(), row.expected);
        // Pasted text is held to the same characters.
        row.edit->clear();
        // Inserting passes the whole text at once, like a paste. The check is merely that the raw
        // text does not get in, not what remains of it.
        row.edit->insert(row.typed);
        EXPECT_NE(row.edit->text(), row.typed);
    }
    EXPECT_EQ(form.edtAddress->maxLength(), 100);
    EXPECT_EQ(form.edtUCI->maxLength(), 20);
    EXPECT_EQ(form.edtAddress->toolTip(), QStringLiteral("Enter IP address or logical name of host."));
}

TEST_F(NewServerTest, OkNeedsAddressAndPortAndSavingNeedsLevelTwo)
{
    TfrmNewServer form(1);
    EXPECT_FALSE(form.cmdOK->isEnabled());
    form.edtAddress->setText(QStringLiteral("host"));
    EXPECT_FALSE(form.cmdOK->isEnabled());
    form.edtPort->setText(QStringLiteral("9000"));
    EXPECT_TRUE(form.cmdOK->isEnabled());
    form.edtAddress->clear();
    EXPECT_FALSE(form.cmdOK->isEnabled());

    // isHidden tells whether the box itself was hidden; isVisible would be false at both levels,
    // because neither form is shown.
    EXPECT_TRUE(form.chkSave->isHidden());
    TfrmNewServer level2(2);
    EXPECT_FALSE(level2.chkSave->isHidden());
}

TEST_F(NewServerTest, EntryNamesItselfWhenNotSaved)
{
    struct Row
    {
        const char *name;
        QString uci;
        QString entry;
    } rows[] = {
        {"without UCI", "", "host:9100=host:9100"},
        {"with UCI", "PRD", "host:9100:PRD=host:9100:PRD"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        testkit::ScriptedPrompts prompts;
        prompts.onForm(QStringLiteral("frmNewServer"), [&](QDialog &d) {
            auto &form = static_cast<TfrmNewServer &>(d);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Define Server Parameters"));
            form.edtAddress->setText(QStringLiteral("host"));
            form.edtPort->setText(QStringLiteral("9100"));
            form.edtUCI->setText(row.uci);
            form.cmdOK->click();
        });
        // With no name given, the address, port and UCI serve as both name and value: host and
        // 9100 give "host:9100=host:9100".
        EXPECT_EQ(NewServerEntry(2), row.entry);
        // Level 2 offers saving, but the box was left alone, so the stored section must still be
        // empty.
        QStringList servers;
        ReadSection(ssServers, servers);
        EXPECT_TRUE(servers.isEmpty());
    }
}
