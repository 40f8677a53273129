/*
 * Fetches records through a TFMGets from the broker server of the shared fixture and checks both
 * the request it sends and where the reply ends up. Controls bound with SetFMGets supply the field
 * list and SetIENS names the record; both come before the fetch, because the request is built from
 * them. FetchData then fills the controls as well as the values kept in the TFMGets itself. One
 * test replaces the server's answer with fixed lines to pin down the reply format.
 */
#include "broker/fileman/TFMGets.h"

#include "broker/fileman/TFMCheckBox.h"
#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMHelp.h"
#include "broker/fileman/TFMMemo.h"
#include "tests/broker/fileman/FileManFixture.h"

#include <QLabel>
#include <QWidget>

namespace zv::fmtest {
namespace {

class TFMGetsTest : public FileManTest
{
protected:
    void SetUp() override
    {
        FileManTest::SetUp();
        // The form is the Qt parent and deletes the object, so no test frees it.
        gets = new TFMGets(&form);
        gets->setObjectName(QStringLiteral("FMGets"));
        gets->RPCBroker = broker.get();
        gets->FileNumber = kFile;
    }

    QWidget form;
    TFMGets *gets = nullptr;
};

TEST_F(TFMGetsTest, LoadsARecordWithAWordProcessingFieldIntoBoundControls)
{
    auto *name = new TFMEdit(&form);
    name->FMField = QStringLiteral(".01");
    // Binding does two jobs before a fetch has run: it gives the control the file number, and it
    // adds the control's field to FieldNumbers, which no line of this test fills.
    name->SetFMGets(gets);
    auto *active = new TFMCheckBox(&form);
    active->FMField = QStringLiteral("2");
    active->FMValueChecked = QStringLiteral("1");
    active->FMValueUnchecked = QStringLiteral("0");
    active->SetFMGets(gets);
    auto *notes = new TFMMemo(&form);
    notes->FMField = QStringLiteral("99");
    notes->FMMemoStyle = msByLines;
    notes->SetFMGets(gets);
    EXPECT_EQ(name->FMFile, kFile);

    gets->SetIENS(QStringLiteral("2"));
    gets->FetchData();

    EXPECT_TRUE(gets->Errors.empty());
    EXPECT_EQ(name->text(), QStringLiteral("BRAVO"));
    EXPECT_EQ(name->InternalValue, QStringLiteral("BRAVO"));
    EXPECT_EQ(name->RecordIENS, QStringLiteral("2,"));
    EXPECT_FALSE(name->FMModified());
    // The internal 0 in the reply matches FMValueUnchecked, so the box stays clear while NO is
    // kept as the external text.
    EXPECT_FALSE(active->isChecked());
    EXPECT_EQ(active->InternalValue, QStringLiteral("0"));
    EXPECT_EQ(active->ExternalValue, QStringLiteral("NO"));
    // Server text stays plain text, markup and all.
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("First line\nsecond <b>line</b>"));
    const TFMFieldObj *wp = gets->FieldValue(QStringLiteral("99"));
    ASSERT_NE(wp, nullptr);
    EXPECT_EQ(wp->WPText.size(), 2);

    const auto request = lastRequest(QStringLiteral("DDR GETS ENTRY DATA"));
    // Bound fields go out in binding order, each closed by a semicolon, and the plain 2 given to
    // SetIENS has gained its comma.
    EXPECT_EQ(named(request, QStringLiteral("FIELDS")), QStringLiteral(".01;2;99;"));
    EXPECT_EQ(named(request, QStringLiteral("IENS")), QStringLiteral("2,"));
    EXPECT_EQ(named(request, QStringLiteral("FLAGS")), QStringLiteral("IE"));
    EXPECT_EQ(named(request, QStringLiteral("OPTIONS")), QStringLiteral("U"));

    // A new record: emptied controls pointing at the placeholder.
    gets->ResetControls(QStringLiteral("+1,"));
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(name->RecordIENS, QStringLiteral("+1,"));
    EXPECT_EQ(notes->toPlainText(), QString());
    EXPECT_EQ(notes->RecordIENS, QStringLiteral("+1,"));

    name->SetFMGets(nullptr);
    EXPECT_EQ(gets->FieldNumbers, (QStringList{QStringLiteral("2"), QStringLiteral("99")}));
}

TEST_F(TFMGetsTest, GivesEachControlItsHelpLineWhenItIsEntered)
{
    auto *count = new TFMEdit(&form);
    count->FMField = QStringLiteral("1");
    count->SetFMGets(gets);
    auto *panel = new QLabel(&form);
    auto *help = new TFMHelp(&form);
    help->DisplayPanel = panel;
    count->SetFMHelp(help);
    // This option adds the ? after the U in OPTIONS, and the help in the reply is handed to the
    // bound control.
    gets->GetsOptions = goDDHelp;
    gets->SetIENS(QStringLiteral("1,"));
    gets->FetchData();

    EXPECT_EQ(named(lastRequest(QStringLiteral("DDR GETS ENTRY DATA")), QStringLiteral("OPTIONS")), QStringLiteral("U?"));
    EXPECT_TRUE(gets->HelpAvailable);
    ASSERT_TRUE(count->HelpEntry.has_value());
    EXPECT_EQ(count->HelpEntry->HelpLines.size(), 2);
    count->DoEnter();
    // The entry holds two help lines, yet the panel shows this one sentence; leaving the control
    // empties it again.
    EXPECT_EQ(panel->text(), QStringLiteral("Type a number from 0 to 99."));
    EXPECT_EQ(panel->textFormat(), Qt::PlainText);
    count->DoExit();
    EXPECT_EQ(panel->text(), QString());
}

TEST_F(TFMGetsTest, ReadsEachKindOfValueHeader)
{
    server->setHandler(QStringLiteral("DDR GETS ENTRY DATA"), [](const testkit::RpcContext &) {
        return testkit::RpcReply::lines({QStringLiteral("[BEGIN_diDATA]"), QStringLiteral("1^7^.01^E^1"),
                                         QStringLiteral("ext"), QStringLiteral("1^7^1^I^1"), QStringLiteral("int"),
                                         QStringLiteral("1^7^2^B^2"), QStringLiteral("YES"), QStringLiteral("1"),
                                         QStringLiteral("1^7^99^W^3"), QStringLiteral("a"), QStringLiteral("b"),
                                         QStringLiteral("c"), QStringLiteral("1^7^98^W^0"),
                                         QStringLiteral("[END_diDATA]")});
    });
    // The flag changes the request alone: the fixed reply still mixes the kinds, and each value is
    // stored by its own header.
    gets->GetsFlags = gfInternal;
    gets->SetIENS(QStringLiteral("7"));
    gets->RunGets();
    EXPECT_EQ(named(lastRequest(QStringLiteral("DDR GETS ENTRY DATA")), QStringLiteral("FLAGS")), QStringLiteral("I"));
    ASSERT_EQ(gets->Values.size(), 5u);
    EXPECT_EQ(gets->FieldValue(QStringLiteral(".01"))->ExternalValue, QStringLiteral("ext"));
    EXPECT_EQ(gets->FieldValue(QStringLiteral("1"))->InternalValue, QStringLiteral("int"));
    EXPECT_EQ(gets->FieldValue(QStringLiteral("2"))->ExternalValue, QStringLiteral("YES"));
    EXPECT_EQ(gets->FieldValue(QStringLiteral("2"))->InternalValue, QStringLiteral("1"));
    EXPECT_EQ(gets->FieldValue(QStringLiteral("99"))->WPText, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(gets->FieldValue(QStringLiteral("99"))->IENS(), QStringLiteral("7,"));
    EXPECT_TRUE(gets->FieldValue(QStringLiteral("98"))->WPText.isEmpty());
}

} // namespace
} // namespace zv::fmtest
