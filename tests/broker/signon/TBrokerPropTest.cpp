/*
 * Checks how sign-on preferences travel between the settings file, the preference objects in
 * memory and the properties form. Two tests work on the text directly, parsing single keys and
 * then writing a full set and reading it back. The other two drive the form through scripted
 * prompts, which must be set up before EditPreferences is called, and then look at what was
 * stored. SignonPrefs is shared by the whole process, so the fixture resets it before each test.
 */
#include "broker/signon/TBrokerProp.h"

#include "SignonFixture.h"
#include "broker/signon/TfrmProperties.h"
#include "platform/ui/MessageFlags.h"

#include <QCheckBox>
#include <QComboBox>

using namespace zv;

namespace {

class BrokerPropTest : public signontest::SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        for (const char *key : {"SignonPosition", "SignonSize", "SignonColor", "SignonFont", "SignonAlign"})
            DeleteSetting(ssPreferences, QString::fromLatin1(key));
        // Comes last, once the file and the five preference keys are gone, so that values left by
        // an earlier test cannot return.
        ResetPreferences();
    }
};

} // namespace

// Each row stores one key and checks the fields read from it. A semicolon or a comma parts the
// pieces, and a bad piece spoils only itself: "x,5" gives mode 0 but still Top 5. Alignment is
// held to 0 to 2, so 7 becomes 2 and -1 becomes 0. Hex colours run blue, green, red, which makes
// "$0000FF" red.
TEST_F(BrokerPropTest, KeysAreReadPieceByPiece)
{
    struct Row
    {
        const char *key;
        const char *value;
        std::function<void(const TBrokerProp &)> check;
    };
    const TBrokerProp builtIn;
    const Row rows[] = {
        {"SignonPosition", "2;10,20", [](const TBrokerProp &p) { EXPECT_EQ(p.PositionMode, 2); EXPECT_EQ(p.Top, 10); EXPECT_EQ(p.Left, 20); }},
        {"SignonPosition", "x,5", [](const TBrokerProp &p) { EXPECT_EQ(p.PositionMode, 0); EXPECT_EQ(p.Top, 5); EXPECT_EQ(p.Left, 0); }},
        {"SignonSize", "3,640,480", [](const TBrokerProp &p) { EXPECT_EQ(p.SizeMode, 3); EXPECT_EQ(p.Width, 640); EXPECT_EQ(p.Height, 480); }},
        {"SignonFont", "Arial,x,1", [](const TBrokerProp &p) { EXPECT_EQ(p.FontName, QStringLiteral("Arial")); EXPECT_EQ(p.FontSize, 12); EXPECT_EQ(p.FontStyle, unsigned(fsBold)); }},
        {"SignonAlign", "7", [](const TBrokerProp &p) { EXPECT_EQ(p.Alignment, 2); }},
        {"SignonAlign", "-1", [](const TBrokerProp &p) { EXPECT_EQ(p.Alignment, 0); }},
        {"SignonColor", "Red", [](const TBrokerProp &p) { EXPECT_EQ(p.Color, QColor(255, 0, 0)); }},
        {"SignonColor", "clNavy", [](const TBrokerProp &p) { EXPECT_EQ(p.Color, QColor(0, 0, 128)); }},
        {"SignonColor", "$0000FF", [](const TBrokerProp &p) { EXPECT_EQ(p.Color, QColor(255, 0, 0)); }},
        {"SignonColor", "Nonsense", [builtIn](const TBrokerProp &p) { EXPECT_EQ(p.Color, builtIn.Color); }},
        {"SignonAlign", "", [builtIn](const TBrokerProp &p) { EXPECT_EQ(p, builtIn); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.value);
        WriteSetting(ssPreferences, QString::fromLatin1(row.key), QString::fromLatin1(row.value));
        TBrokerProp prefs;
        ReadPreferences(prefs, ssPreferences);
        row.check(prefs);
        // Rows must not see each other's keys: the last one expects every field to equal the
        // built-in value.
        DeleteSetting(ssPreferences, QString::fromLatin1(row.key));
    }
}

TEST_F(BrokerPropTest, WrittenPreferencesReadBackAlike)
{
    // A reference to the shared object, which is what WritePreferences saves, as it is passed only
    // a section.
    TBrokerProp &p = SignonPrefs();
    p.PositionMode = 2;
    p.Left = 33;
    p.Top = 44;
    p.SizeMode = 1;
    p.FontName = QStringLiteral("Sans");
    p.FontSize = 14;
    p.FontStyle = fsItalic | fsUnderline;
    p.Color = QColor(0x11, 0x22, 0x33);
    p.Alignment = 1;
    WritePreferences(ssPreferences);
    // Red 0x11, green 0x22 and blue 0x33 are written with blue first.
    EXPECT_EQ(ReadSetting(ssPreferences, QStringLiteral("SignonColor")), QStringLiteral("$332211"));
    TBrokerProp read;
    ReadPreferences(read, ssPreferences);
    EXPECT_EQ(read.PositionMode, 2);
    EXPECT_EQ(read.Left, 33);
    EXPECT_EQ(read.FontStyle, p.FontStyle);
    EXPECT_EQ(read.Color, p.Color);
    EXPECT_EQ(read.Alignment, 1);
    EXPECT_EQ(ColorToText(DefaultPrefs().Color), QStringLiteral("SkyBlue")); // named colours by name
}

TEST_F(BrokerPropTest, DefaultsThenOkClearsTheUsersPreferences)
{
    WriteSetting(ssPreferences, QStringLiteral("SignonAlign"), QStringLiteral("0"));
    testkit::ScriptedPrompts prompts;
    prompts.answer(ui::IDYES, QStringLiteral("reset all settings"));
    prompts.onForm(QStringLiteral("frmProperties"), [](QDialog &d) {
        // With the settings file emptied and ServerEdit unset, the global choice stays hidden.
        // isVisibleTo asks about the box relative to the form, so the answer does not depend on
        // the form being on screen.
        EXPECT_FALSE(d.findChild<QCheckBox *>(QStringLiteral("chkGlobal"))->isVisibleTo(&d)); // level 0
        click(d, "btnDefaults");
        click(d, "btnOK");
    });
    EXPECT_TRUE(EditPreferences(nullptr));
    // The stored "0" must read back empty, not be replaced by the default's number.
    EXPECT_TRUE(ReadSetting(ssPreferences, QStringLiteral("SignonAlign")).isEmpty());
}

// With the global box ticked, OK stores the alignment in the settings section, and DefaultPrefs
// then returns it.
TEST_F(BrokerPropTest, GlobalDefaultIsOfferedAtEditLevelTwo)
{
    WriteSetting(ssSettings, QStringLiteral("ServerEdit"), QStringLiteral("2"));
    testkit::ScriptedPrompts prompts;
    prompts.onForm(QStringLiteral("frmProperties"), [](QDialog &d) {
        auto *global = d.findChild<QCheckBox *>(QStringLiteral("chkGlobal"));
        EXPECT_TRUE(global->isVisibleTo(&d));
        global->setChecked(true);
        d.findChild<QComboBox *>(QStringLiteral("cboAlignment"))->setCurrentIndex(0);
        click(d, "btnOK");
    });
    EXPECT_TRUE(EditPreferences(nullptr));
    EXPECT_EQ(ReadSetting(ssSettings, QStringLiteral("SignonAlign")), QStringLiteral("0"));
    EXPECT_EQ(DefaultPrefs().Alignment, 0);
}
