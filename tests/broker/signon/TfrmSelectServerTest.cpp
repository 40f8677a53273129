/*
 * Checks how SelectServer turns stored entries of the form name=address:port:UCI into an address,
 * port and UCI. The level passed to setServers decides the path: 0 offers the stored servers, 1
 * adds an entry for typing one in, and 2 can also save it under a name. Handlers for nested
 * dialogs are queued before the step that opens them, since that step returns only after they have
 * closed. Most tests then compare the returned choice with what the settings hold.
 */
#include "broker/signon/TfrmSelectServer.h"

#include "SignonFixture.h"
#include "broker/signon/TfrmNewServer.h"
#include "platform/ui/MessageFlags.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace zv;

namespace {

class SelectServerTest : public signontest::SettingsTest
{
protected:
    struct Choice
    {
        bool ok = false;
        QString address, uci;
        int port = 0;
    };

    static Choice choose()
    {
        // A new Choice starts with ok false, empty texts and port 0, so what a test sees
        // afterwards was put there by SelectServer.
        Choice c;
        c.ok = SelectServer(c.address, c.uci, c.port);
        return c;
    }

    static TfrmSelectServer &selectForm(QDialog &form) { return static_cast<TfrmSelectServer &>(form); }

    // Picks the add entry and defines address:port in the new-server form.
    void addServer(TfrmSelectServer &form, const QString &address, const QString &port, bool save = false)
    {
        // This must be queued before SelectEntry below, which opens the new-server form and waits
        // for it. The values are captured by copy, so the handler does not depend on the caller's
        // arguments.
        prompts.onForm(QStringLiteral("frmNewServer"), [=](QDialog &d) {
            auto &nf = static_cast<TfrmNewServer &>(d);
            nf.edtAddress->setText(address);
            nf.edtPort->setText(port);
            nf.chkSave->setChecked(save);
            nf.cmdOK->click();
        });
        // The add entry is the last one in the box, so its index is the count less one. This holds
        // at levels 1 and 2; at level 0 the last entry is an ordinary server.
        form.SelectEntry(form.cboServer->count() - 1);
    }

    testkit::ScriptedPrompts prompts;
};

} // namespace

TEST_F(SelectServerTest, SingleEntryAtLevelZeroIsTakenWithoutAsking)
{
    // A port that is not a number falls back to 9000, while the address and UCI on either side of
    // it are still used.
    setServers({QStringLiteral("Test=10.0.0.9:abc:TST")}, 0);
    const Choice c = choose();
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.address, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(c.port, 9000); // not a number
    EXPECT_EQ(c.uci, QStringLiteral("TST"));
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(SelectServerTest, DialogSelectsTheDefaultServerAndShowsItsValues)
{
    // The default is given as beta and the entry is called Beta, so the lookup has to ignore case.
    setServers({QStringLiteral("Alpha=10.0.0.1:9001:A"), QStringLiteral("Beta=10.0.0.2:9002:B")}, 0,
               QStringLiteral("beta"));
    prompts.onForm(QStringLiteral("frmSelectServer"), [](QDialog &d) {
        TfrmSelectServer &form = selectForm(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Connect To"));
        EXPECT_EQ(form.cboServer->count(), 2); // no add entry at level 0
        EXPECT_EQ(form.cboServer->currentText(), QStringLiteral("Beta"));
        EXPECT_EQ(form.pnlAddress->text(), QStringLiteral("10.0.0.2"));
        EXPECT_EQ(form.pnlPort->text(), QStringLiteral("9002"));
        EXPECT_EQ(form.pnlUCI->text(), QStringLiteral("B"));
        EXPECT_EQ(form.pnlAddress->toolTip(), QStringLiteral("10.0.0.2"));
        EXPECT_TRUE(form.cmdOK->isEnabled());
        form.cboServer->setCurrentIndex(0);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal
        // is sent by hand to make the panels follow.
        Q_EMIT form.cboServer->activated(0);
        EXPECT_EQ(form.pnlAddress->text(), QStringLiteral("10.0.0.1"));
        form.cmdOK->click();
    });
    const Choice c = choose();
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.address, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(c.port, 9001);
    EXPECT_EQ(c.uci, QStringLiteral("A"));
}

TEST_F(SelectServerTest, CancelAndHelp)
{
    // The sentence about adding a server may appear in the help only where the list has that
    // entry, which it lacks at level 0 and has at level 1.
    struct Row
    {
        const char *name;
        int level;
        bool mentionsAdding;
    } rows[] = {{"level 0", 0, false}, {"level 1", 1, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        setServers({QStringLiteral("Alpha=10.0.0.1:9001"), QStringLiteral("Beta=10.0.0.2:9002")}, row.level);
        prompts.answer(ui::IDOK, QStringLiteral("Select a server from this list to establish a connection."));
        prompts.onForm(QStringLiteral("frmSelectServer"), [](QDialog &d) {
            click(d, "cmdHelp");
            click(d, "cmdCancel");
        });
        EXPECT_FALSE(choose().ok);
        // The help text is the latest message, as Cancel follows it without a question.
        const QString help = prompts.messages().last();
        EXPECT_EQ(help.contains(QStringLiteral("\r\nYou may also select \"Add a server...\" and manually enter a server destination.")),
                  row.mentionsAdding);
        EXPECT_TRUE(help.endsWith(QStringLiteral("\r\n\r\nPress Cancel to abort.")));
        // The prompts object serves both rows, so its record is emptied to keep the first row's
        // help out of the second.
        prompts.clearShown();
    }
}

TEST_F(SelectServerTest, LevelOneOffersAddingEvenForOneEntryAndNeverSavesIt)
{
    // At level 0 a single entry would be taken without a dialog. At level 1 the user could still
    // want another server, so the list opens with two items: Alpha and the add entry.
    setServers({QStringLiteral("Alpha=10.0.0.1:9001")}, 1);
    prompts.onForm(QStringLiteral("frmSelectServer"), [this](QDialog &d) {
        TfrmSelectServer &form = selectForm(d);
        ASSERT_EQ(form.cboServer->count(), 2);
        EXPECT_EQ(form.cboServer->itemText(1), QStringLiteral(" Add a server..."));
        addServer(form, QStringLiteral("adhoc.host"), QStringLiteral("9500"));
        EXPECT_FALSE(form.isVisible()); // closed with OK at once
    });
    const Choice c = choose();
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.address, QStringLiteral("adhoc.host"));
    EXPECT_EQ(c.port, 9500);
    // The typed server is used for this connection only; the stored section must still hold Alpha
    // alone.
    QStringList servers;
    ReadSection(ssServers, servers);
    EXPECT_EQ(servers, QStringList({QStringLiteral("Alpha=10.0.0.1:9001")}));
}

TEST_F(SelectServerTest, CancelledAddReturnsToTheFirstSelection)
{
    // Beta is made the default because it stands at index 1: falling back to the top of the list
    // would show Alpha and be noticed.
    setServers({QStringLiteral("Alpha=10.0.0.1:9001"), QStringLiteral("Beta=10.0.0.2:9002")}, 1, QStringLiteral("Beta"));
    prompts.onForm(QStringLiteral("frmSelectServer"), [this](QDialog &d) {
        TfrmSelectServer &form = selectForm(d);
        prompts.onForm(QStringLiteral("frmNewServer"), [](QDialog &nf) { click(nf, "cmdCancel"); });
        // With two servers at indexes 0 and 1, index 2 is the add entry.
        form.SelectEntry(2);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.cboServer->currentText(), QStringLiteral("Beta"));
        EXPECT_EQ(form.pnlAddress->text(), QStringLiteral("10.0.0.2"));
        // OK after the cancelled add must return Beta's values, not a half-defined server.
        form.cmdOK->click();
    });
    const Choice c = choose();
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.address, QStringLiteral("10.0.0.2"));
}

TEST_F(SelectServerTest, EmptyListWithAdHocServersAsksForOneAtOnce)
{
    // The setting is written directly, which gives level 1 with no server stored.
    WriteSetting(ssSettings, QStringLiteral("ServerEdit"), QStringLiteral("1"));
    // Cancelling the only way to name a server cancels the choice.
    prompts.onForm(QStringLiteral("frmNewServer"), [](QDialog &nf) { click(nf, "cmdCancel"); });
    EXPECT_FALSE(choose().ok);
    // The new-server form is the one thing shown.
    EXPECT_EQ(prompts.shown().size(), 1); // the server list itself never opened

    prompts.onForm(QStringLiteral("frmNewServer"), [](QDialog &d) {
        auto &nf = static_cast<TfrmNewServer &>(d);
        nf.edtAddress->setText(QStringLiteral("127.0.0.1"));
        nf.edtPort->setText(QStringLiteral("9300"));
        nf.edtUCI->setText(QStringLiteral("TST"));
        nf.cmdOK->click();
    });
    const Choice c = choose();
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(c.port, 9300);
    EXPECT_EQ(c.uci, QStringLiteral("TST"));
}

TEST_F(SelectServerTest, LevelTwoSavesANamedServerAfterAskingForAUsableName)
{
    setServers({QStringLiteral("Alpha=10.0.0.1:9001")}, 2);
    // Each call queues one handler for one opening of the name dialog, so three calls answer three
    // successive openings in that order.
    auto answerName = [this](const QString &name) {
        prompts.onForm(QStringLiteral("frmInputDialog"), [name](QDialog &d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Server Name"));
            d.findChild<QLineEdit *>(QStringLiteral("edtValue"))->setText(name);
            click(d, "btnOK");
        });
    };
    prompts.onForm(QStringLiteral("frmSelectServer"), [&](QDialog &d) {
        TfrmSelectServer &form = selectForm(d);
        // Caret, equals sign and outer blanks are removed from a name, so nothing remains of this
        // one and the user is asked again.
        answerName(QStringLiteral(" ^= "));
        prompts.answer(ui::IDOK, QStringLiteral("Null names are not allowed."));
        answerName(QStringLiteral("alpha"));
        // The typed alpha matches the stored Alpha ignoring case. Answering No must leave that
        // entry alone and lead back to the name dialog.
        prompts.answer(ui::IDNO, QStringLiteral("This name already exists.  Do you wish to replace it"), QStringLiteral("alpha"));
        // Opening bracket, equals sign and caret are dropped here, so the server is stored as
        // NewLab.
        answerName(QStringLiteral("[New=Lab^"));
        // The name answers above have to be queued already, because the form's OK leads straight
        // into the questions about the name.
        addServer(form, QStringLiteral("lab.host"), QStringLiteral("9700"), true);
        EXPECT_FALSE(form.isVisible());
    });
    const Choice c = choose();
    EXPECT_TRUE(c.ok);
    EXPECT_EQ(c.address, QStringLiteral("lab.host"));
    EXPECT_EQ(c.port, 9700);
    // No UCI was entered, so the stored value ends after the port, without a trailing colon.
    EXPECT_EQ(ReadSetting(ssServers, QStringLiteral("NewLab")), QStringLiteral("lab.host:9700"));
    EXPECT_EQ(ReadSetting(ssServers, QStringLiteral("Alpha")), QStringLiteral("10.0.0.1:9001"));
    // An empty rest proves that both rejected names led to their messages and that the third was
    // asked for.
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u',').toStdString();
}

TEST_F(SelectServerTest, CancelledNameEndsTheChoiceWithoutAnAddress)
{
    setServers({QStringLiteral("Alpha=10.0.0.1:9001")}, 2);
    prompts.onForm(QStringLiteral("frmSelectServer"), [&](QDialog &d) {
        // Cancelling the name gives up the whole choice, not just the saving: the call returns
        // false although an address and port were entered.
        prompts.onForm(QStringLiteral("frmInputDialog"), [](QDialog &in) { click(in, "btnCancel"); });
        addServer(selectForm(d), QStringLiteral("lab.host"), QStringLiteral("9700"), true);
    });
    EXPECT_FALSE(choose().ok);
    QStringList servers;
    ReadSection(ssServers, servers);
    // Alpha is still the one stored server, so the unnamed one left no entry behind.
    EXPECT_EQ(servers.size(), 1);
}
