/*
 * Drives the site parameters page and the default source path dialog against a test server, and
 * checks both what they show and what the server holds afterwards. A test first shapes the
 * server's data, handlers and faults, starts the program on the page, then queues answers for the
 * boxes and forms before the click that raises them, because those run inside the click. Three
 * views are compared: the controls, the values on file, and the log of calls, which tells a value
 * sent again from one already stored. The later tests lose replies on purpose, so that a write
 * must be read back before its outcome is told. Loops put the stored values back at the top of a
 * round, since the server keeps them from one round to the next.
 */
#include "LostReplyFixture.h"
#include "ManagerFixture.h"

#include "common/dialogs/ModelessDialog.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/LostReply.h"
#include "common/update/UpdateTrust.h"
#include "manager/PieceTextValidator.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/FakeClock.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QToolTip>

namespace zvManager::test {
namespace {

using zv::ui::IDOK;

// Holds the page and its three usual controls for the test in hand. The pointers are borrowed from
// the main form: they are null until startOnSitePage has run, and must be looked up again once the
// page may have been built anew, as the test of the unknown outcome does after a sign-on.
class SiteParametersTest : public ManagerTest
{
protected:
    // Signs on with the site page as the opening tab and looks the controls up by object name,
    // which is the parameter's name. All three must exist, so a test whose template leaves one of
    // them out calls start itself. Data that shapes the page has to be set before this call, since
    // the page is built and filled during it.
    void startOnSitePage()
    {
        start(hostArguments() << QStringLiteral("-tab=3"));
        ASSERT_TRUE(signedOn());
        frame = siteFrame();
        ASSERT_TRUE(frame && frame->isBuilt());
        text = frame->findChild<QLineEdit *>(kSiteName);
        number = frame->findChild<QLineEdit *>(kTimeout);
        check = frame->findChild<QCheckBox *>(kBroadcast);
        ASSERT_TRUE(text && number && check);
    }

    // Reads the value on the server's side, for the entity SYS, and not the page's field. That is
    // what lets a test tell an entry that is merely shown from one that was written.
    QString stored(const QString &name) const { return site.value(name, QStringLiteral("SYS")); }

    TfrSiteParameters *frame = nullptr;
    QLineEdit *text = nullptr;
    QLineEdit *number = nullptr;
    QCheckBox *check = nullptr;
};

// The expected texts are the fixture's starting values: North Clinic, 600 and a checked box. Other
// tests rely on them too, for instance where a click on the box is expected to store 0.
TEST_F(SiteParametersTest, BuildsOneControlPerShownTypeAndReadsTheValues)
{
    startOnSitePage();
    EXPECT_EQ(frame->TemplateEntity(), QStringLiteral("SYS"));
    EXPECT_EQ(text->text(), QStringLiteral("North Clinic"));
    EXPECT_EQ(number->text(), QStringLiteral("600"));
    EXPECT_TRUE(check->isChecked());

    // The tags 2, 3 and 5 leave a gap, so they are no running count of the controls that were
    // built.
    EXPECT_EQ(text->property("tag").toInt(), 2);
    EXPECT_EQ(number->property("tag").toInt(), 3);
    EXPECT_EQ(check->property("tag").toInt(), 5);
    EXPECT_EQ(text->property("helpKeyword").toString(), kSiteName);
    EXPECT_EQ(text->toolTip(), QStringLiteral("The site's name"));
    // The limit of 20 characters is carried by the field's validator. The test of texts past their
    // length works its rows out from this number, so the two have to change together.
    const auto *limit = qobject_cast<const PieceTextValidator *>(text->validator());
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->maxLength(), 20);
    EXPECT_EQ(check->text(), QStringLiteral("Allow &broadcasts"));
    EXPECT_EQ(check->width(), 255);
    EXPECT_EQ(number->width(), 50);

    // Date and word-processing lines take no control and no space.
    EXPECT_EQ(frame->findChild<QWidget *>(QStringLiteral("XANQM START DATE")), nullptr);
    EXPECT_EQ(frame->findChild<QWidget *>(QStringLiteral("XANQM NOTES")), nullptr);
    auto *label = frame->findChild<QLabel *>(QStringLiteral("lbl") + kSiteName);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->property("tag").toInt(), 0);
    // The offsets are exact. The text field starts 2 pixels under its label, and the number field
    // and the check box each start 5 pixels under the bottom of the control above. A skipped line
    // that still took room between them, or a row of its own for the number's label, would break
    // these sums.
    EXPECT_EQ(text->y(), label->y() + label->height() + 2);
    EXPECT_EQ(number->y(), text->y() + text->height() + 5);
    EXPECT_EQ(check->y(), number->y() + number->height() + 5);

    EXPECT_TRUE(frame->pnlButtons->isVisible());
    EXPECT_FALSE(frame->cmdApply->isEnabled());
    EXPECT_FALSE(frame->cmdCancel->isEnabled());
}

// One Apply covers all three kinds of field. The box starts checked, so one click makes it
// unchecked and 0 is what must be stored. Both buttons going grey afterwards shows that the page
// has taken the new values as its starting point.
TEST_F(SiteParametersTest, ChangedValuesAreWrittenBackAndReadAgain)
{
    startOnSitePage();
    // setText raises textChanged but not textEdited, so the buttons wake here only if the page
    // also notices changes made by code. Most tests below enter their values this way and depend
    // on it.
    text->setText(QStringLiteral("South Clinic"));
    EXPECT_TRUE(frame->cmdApply->isEnabled());
    EXPECT_TRUE(frame->cmdCancel->isEnabled());
    number->setText(QStringLiteral("1200"));
    check->click();

    frame->cmdApply->click();
    EXPECT_EQ(stored(kSiteName), QStringLiteral("South Clinic"));
    EXPECT_EQ(stored(kTimeout), QStringLiteral("1200"));
    EXPECT_EQ(stored(kBroadcast), QStringLiteral("0"));
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(frame->cmdApply->isEnabled());
    EXPECT_FALSE(frame->cmdCancel->isEnabled());
}

TEST_F(SiteParametersTest, CancelShowsTheServersValuesAgain)
{
    startOnSitePage();
    text->setText(QStringLiteral("Typed"));
    check->click();
    // Changed behind the page's back, in a field the user did not touch. If Cancel merely put back
    // the values remembered from the first load, the number would still read 600; seeing 900
    // proves that it asks the server again.
    site.setValue(kTimeout, QStringLiteral("SYS"), QStringLiteral("900"));
    frame->cmdCancel->click();
    EXPECT_EQ(text->text(), QStringLiteral("North Clinic"));
    EXPECT_EQ(number->text(), QStringLiteral("900"));
    EXPECT_TRUE(check->isChecked());
    EXPECT_FALSE(frame->cmdApply->isEnabled());
    EXPECT_FALSE(frame->cmdCancel->isEnabled());
}

// A reply of the form 1^text refuses one value and does not hold up the others: three changed
// fields give three boxes. The page then falls back to the server's values, whereas a call that
// fails outright leaves the entries as typed, as the test of failing writes checks.
TEST_F(SiteParametersTest, EachRefusedValueIsReportedAndTheServersValuesAreShown)
{
    startOnSitePage();
    // The handler stands in for the real one until the test ends and stores nothing. It puts the
    // call's first parameter, the name of the value, into the refusal, so each queued answer
    // matches the box of its own field.
    server.setHandler(QStringLiteral("XANQMRPC SETPAR"), [](const zv::testkit::RpcContext &call) {
        return zv::testkit::RpcReply::text(QStringLiteral("1^Refused ") + call.request.paramText(1));
    });
    text->setText(QStringLiteral("Typed"));
    number->setText(QStringLiteral("1200"));
    check->click();
    prompts.answer(IDOK, QStringLiteral("Refused ") + kSiteName);
    prompts.answer(IDOK, QStringLiteral("Refused ") + kTimeout);
    prompts.answer(IDOK, QStringLiteral("Refused ") + kBroadcast);
    frame->cmdApply->click();
    EXPECT_EQ(prompts.messages().size(), 3);
    EXPECT_EQ(text->text(), QStringLiteral("North Clinic"));
    EXPECT_EQ(number->text(), QStringLiteral("600"));
    EXPECT_TRUE(check->isChecked());
}

TEST_F(SiteParametersTest, KeyFiltersKeepOutCaretsSignsAndPointsWithAHint)
{
    startOnSitePage();
    const QString hint = QStringLiteral("The character \"^\" cannot be used here.");
    text->clear();
    QToolTip::hideText();
    // Typed keys are judged one at a time, so the caret is dropped and the letters on both sides
    // of it stay. A paste is judged as one piece, which is why x^y below adds nothing at all.
    QTest::keyClicks(text, QStringLiteral("a^b"));
    EXPECT_EQ(text->text(), QStringLiteral("ab"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), hint);

    // Pasted, the whole text is refused, with the same hint.
    QToolTip::hideText();
    QGuiApplication::clipboard()->setText(QStringLiteral("x^y"));
    text->paste();
    EXPECT_EQ(text->text(), QStringLiteral("ab"));
    EXPECT_EQ(QToolTip::text(), hint);
    QGuiApplication::clipboard()->setText(QStringLiteral("two\nlines"));
    text->paste();
    EXPECT_EQ(text->text(), QStringLiteral("ab"));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Line breaks cannot be used here."));

    number->clear();
    // The minus sign and the point are dropped key by key while the digits pass, so -4.5 ends as
    // 45. This field takes whole numbers; the test of decimals uses a parameter defined with a
    // different range.
    QTest::keyClicks(number, QStringLiteral("-4.5"));
    EXPECT_EQ(number->text(), QStringLiteral("45"));
    // Leaving the field keeps what was typed; the range is checked at Apply.
    Q_EMIT number->editingFinished();
    EXPECT_EQ(number->text(), QStringLiteral("45"));
    number->clear();
    // An empty number stays empty when the field is left, and is not turned into 0. Apply is where
    // it is refused, as the test of missing and out of range numbers shows.
    Q_EMIT number->editingFinished();
    EXPECT_EQ(number->text(), QString());
}

// A text past its length is left out as it is typed or pasted, with a word under the box; the
// text around a paste stays as it was.
TEST_F(SiteParametersTest, ATextPastItsLengthIsLeftOutWithAWordAsItIsTypedOrPasted)
{
    startOnSitePage();
    // Room is 20 minus the length already there. In the last row 12 characters leave room for 8,
    // so of the 13 in "Valley Ridge " only "Valley R" goes in at position 6 and 5 are left out. In
    // the third row the 29 characters lose their last 9, the space before Medicine included. In
    // the second, 19 are there, X fits and Y does not.
    const struct
    {
        const char *name;
        const char *before;
        int cursor; // where the typing or the paste goes
        const char *typed;
        bool paste;
        const char *after;
        const char *told; // "" for no word
    } rows[] = {
        {"typed up to the limit", "North Clinic", 12, " Eight", false, "North Clinic Eight", ""},
        {"typed past the limit", "North Clinic Center", 19, "XY", false, "North Clinic CenterX",
         "20 of 20 characters: no more fit, 1 left out"},
        {"pasted past the limit", "", 0, "Mountain View Family Medicine", true, "Mountain View Family",
         "20 of 20 characters: no more fit, 9 left out"},
        {"pasted into the middle", "North Clinic", 6, "Valley Ridge ", true, "North Valley RClinic",
         "20 of 20 characters: no more fit, 5 left out"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        text->setText(QString::fromLatin1(row.before));
        // This has to follow setText, which moves the cursor to the end. Without it the row that
        // pastes into the middle would append its text instead.
        text->setCursorPosition(row.cursor);
        QToolTip::hideText();
        if (row.paste) {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(row.typed));
            text->paste();
        } else {
            QTest::keyClicks(text, QString::fromLatin1(row.typed));
        }
        EXPECT_EQ(text->text(), QString::fromLatin1(row.after));
        EXPECT_LE(text->text().size(), 20);
        if (*row.told) {
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), QString::fromLatin1(row.told));
        } else {
            // Only a message about left out characters counts against the row. Some other tooltip
            // may be on show without meaning that the text was cut.
            EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text().contains(QStringLiteral("left out")))
                << qPrintable(QToolTip::text());
        }
    }
}

// The bounds in the hint are the ones Apply enforces in the next test. A text field has no range,
// so its hint is the help text alone.
TEST_F(SiteParametersTest, ANumberFieldsHintStatesItsRange)
{
    startOnSitePage();
    EXPECT_EQ(number->toolTip(), QStringLiteral("Seconds (30 to 3600)."));
    EXPECT_EQ(text->toolTip(), QStringLiteral("The site's name"));
}

// One bad number holds back the whole Apply. The site name is changed in every row, so that a
// refused row can show that a valid neighbour was not written either. This check is made before
// any call, unlike a refusal by the server, which comes value by value.
TEST_F(SiteParametersTest, AMissingOrOutOfRangeNumberIsRefusedAndNothingIsApplied)
{
    const QString refused = QStringLiteral("Time-out: enter a whole number from 30 to 3600. Nothing was applied.");
    startOnSitePage();
    // The rows sit on both sides of each bound: 29 and 30, 3600 and 3601. 99999999999 does not fit
    // a 32-bit int and must be refused, not wrapped into some number in range. 0045 passes as 45.
    const struct
    {
        const char *typed;
        bool accepted;
    } rows[] = {{"", false},   {"0", false},    {"29", false},  {"3601", false}, {"99999999999", false},
                {"30", true},  {"3600", true},  {"0045", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        // An accepted row leaves South Clinic on file, so the name is put back and the page loaded
        // again. Otherwise typing South Clinic would be no change in the next row, and the checks
        // on the name would prove nothing.
        site.setValue(kSiteName, QStringLiteral("SYS"), QStringLiteral("North Clinic"));
        frame->LoadParameterValues();
        text->setText(QStringLiteral("South Clinic"));
        number->setText(QString::fromLatin1(row.typed));
        prompts.clearShown();
        if (!row.accepted)
            prompts.answer(IDOK, refused);
        frame->cmdApply->click();
        if (row.accepted) {
            EXPECT_TRUE(prompts.messages().isEmpty());
            // The number is stored in its plain form, not as typed: 0045 is on file as 45.
            EXPECT_EQ(stored(kTimeout), QString::number(QString::fromLatin1(row.typed).toInt()));
            EXPECT_EQ(stored(kSiteName), QStringLiteral("South Clinic"));
            continue;
        }
        ASSERT_EQ(prompts.messages(), QStringList{refused});
        EXPECT_EQ(prompts.shown().first().caption, QStringLiteral("Site Parameters"));
        // Nothing was written, and the entries stay for the user to correct.
        EXPECT_EQ(stored(kSiteName), QStringLiteral("North Clinic"));
        EXPECT_EQ(text->text(), QStringLiteral("South Clinic"));
        EXPECT_EQ(number->text(), QString::fromLatin1(row.typed));
        EXPECT_TRUE(frame->cmdApply->isEnabled());
    }
}

// The range is checked for changed numbers only. The 0 shown here lies under the minimum of 30,
// yet the user did not enter it, so it neither blocks the new site name nor raises a box.
TEST_F(SiteParametersTest, AnUntouchedNumberOutsideItsRangeDoesNotStopAnApply)
{
    site.setValue(kTimeout, QStringLiteral("SYS"), QString()); // the server holds none: shown as 0
    startOnSitePage();
    EXPECT_EQ(number->text(), QStringLiteral("0"));
    text->setText(QStringLiteral("South Clinic"));
    frame->cmdApply->click();
    EXPECT_TRUE(prompts.messages().isEmpty());
    EXPECT_EQ(stored(kSiteName), QStringLiteral("South Clinic"));
}

TEST_F(SiteParametersTest, EveryLabelAndButtonHasItsOwnMnemonic)
{
    // The two extra prompts are chosen to run short of letters. They and the longer template must
    // be in place before the start, because the page is built from them there.
    site.defineParameter({QStringLiteral("XANQM A"), QLatin1Char('F'), QString(), QStringLiteral("Site & area"), {}});
    site.defineParameter({QStringLiteral("XANQM B"), QLatin1Char('F'), QString(), QStringLiteral("Fax"), {}});
    site.defineTemplate({QStringLiteral("XANQM SITE PARAMETERS"), QStringLiteral("SYS"),
                         {kSiteName, kTimeout, kBroadcast, QStringLiteral("XANQM A"), QStringLiteral("XANQM B")}});
    startOnSitePage();
    const auto labelOf = [&](const QString &name) {
        return frame->findChild<QLabel *>(QStringLiteral("lbl") + name)->text();
    };
    // Apply, Cancel and the menus keep their letters; each prompt takes a free one, and an
    // "&" of the server's prompt shows as it stands.
    EXPECT_EQ(frame->cmdApply->text(), QStringLiteral("&Apply"));
    EXPECT_EQ(frame->cmdCancel->text(), QStringLiteral("&Cancel"));
    // S is free for the site name. T belongs to Tools, so Time-out takes O, the start of its next
    // word, although i is still unused at that point. Allow broadcasts cannot have the A of Apply
    // and moves on to b in the same way.
    EXPECT_EQ(labelOf(kSiteName), QStringLiteral("&Site name"));
    EXPECT_EQ(labelOf(kTimeout), QStringLiteral("Time-&out"));
    EXPECT_EQ(check->text(), QStringLiteral("Allow &broadcasts"));
    // S and A are both gone by now, so the first free letter inside the prompt is used: i. The
    // doubled ampersand is how Qt writes a literal one. Fax goes the same way, past F of File and
    // A of Apply, to x.
    EXPECT_EQ(labelOf(QStringLiteral("XANQM A")), QStringLiteral("S&ite && area"));
    EXPECT_EQ(labelOf(QStringLiteral("XANQM B")), QStringLiteral("Fa&x"));
    // The buddy link is what carries Alt and the label's letter on to the field, since a label
    // takes no focus itself. The key press at the end of this test relies on it.
    EXPECT_EQ(frame->findChild<QLabel *>(QStringLiteral("lbl") + kTimeout)->buddy(), number);

    QStringList menuItems;
    // Letters of the menu bar's own titles are kept from the prompts, but those of the items
    // inside a menu are not: Site name shares S with Default Source Path, and Fax shares x with
    // Exit. The list runs straight from Tools to Help because the Tools menu has no items here.
    for (QAction *menu : main->menuBar()->actions()) {
        menuItems << menu->text();
        for (QAction *item : menu->menu()->actions()) {
            if (!item->isSeparator())
                menuItems << item->text();
        }
    }
    EXPECT_EQ(menuItems, (QStringList{QStringLiteral("&File"), QStringLiteral("&New..."),
                                      QStringLiteral("Default &Source Path..."), QStringLiteral("Default &Target Path..."),
                                      QStringLiteral("&Import..."), QStringLiteral("&Export..."),
                                      QStringLiteral("&Logout..."), QStringLiteral("E&xit"), QStringLiteral("&Tools"),
                                      QStringLiteral("&Help"), QStringLiteral("&Contents..."), QStringLiteral("&About...")}));

    // Alt and the label's letter go to its field.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), number);
}

// The keys are sent to the focused text field, so this covers the page's shortcuts and not the
// buttons' own handling. Both the main Return key and the keypad's Enter are tried.
TEST_F(SiteParametersTest, EnterAppliesAndEscapeCancels)
{
    startOnSitePage();
    // Shortcuts work in the active window, as the user's keys do.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral(" East"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(stored(kSiteName), QStringLiteral("North Clinic East"));
    EXPECT_FALSE(frame->cmdApply->isEnabled());

    // North Clinic East has 17 characters, so only the first three of " Wing" fit under the limit
    // of 20. That is enough to make a change pending, which Escape then throws away without a
    // write.
    QTest::keyClicks(text, QStringLiteral(" Wing"));
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_EQ(text->text(), QStringLiteral("North Clinic East"));
    EXPECT_EQ(stored(kSiteName), QStringLiteral("North Clinic East"));
    EXPECT_FALSE(frame->cmdCancel->isEnabled());

    // Enter on the Cancel button presses Cancel, not Apply.
    text->setText(QStringLiteral("Typed"));
    frame->cmdCancel->setFocus();
    QTest::keyClick(frame->cmdCancel, Qt::Key_Enter);
    EXPECT_EQ(text->text(), QStringLiteral("North Clinic East"));
    EXPECT_EQ(stored(kSiteName), QStringLiteral("North Clinic East"));
}

// Closing with pending changes asks whether to apply them, whichever way the program is
// closed or signed off.
TEST_F(SiteParametersTest, ClosingWithPendingChangesAsksToApplyThem)
{
    const QString question = QStringLiteral("Apply the pending changes?");
    // Yes stores the entry and closes, No closes without storing, and Cancel stops the closing
    // with everything left as it was. Logout is listed with Cancel alone, because after a Yes it
    // leads to a new sign-on, which the next test covers.
    const struct
    {
        const char *name;
        int answer;
        void (*close)(TfrmMain &);
        bool closes;
        const char *stored;
    } rows[] = {
        {"Yes by File > Exit", zv::ui::IDYES, [](TfrmMain &m) { m.mnuFileExit->trigger(); }, true, "South Clinic"},
        {"No by the title bar", zv::ui::IDNO, [](TfrmMain &m) { m.close(); }, true, "North Clinic"},
        {"Cancel by File > Exit", zv::ui::IDCANCEL, [](TfrmMain &m) { m.mnuFileExit->trigger(); }, false, "North Clinic"},
        {"Cancel by the title bar", zv::ui::IDCANCEL, [](TfrmMain &m) { m.close(); }, false, "North Clinic"},
        {"Cancel by Logout", zv::ui::IDCANCEL, [](TfrmMain &m) { m.mnuFileLogout->trigger(); }, false, "North Clinic"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The Yes row leaves South Clinic on file. Without this reset the next row would start
        // from that value, and typing it again would leave nothing pending to ask about.
        site.setValue(kSiteName, QStringLiteral("SYS"), QStringLiteral("North Clinic"));
        startOnSitePage();
        text->setText(QStringLiteral("South Clinic"));
        prompts.clearShown();
        prompts.answer(row.answer, question);
        row.close(*main);
        ASSERT_EQ(prompts.messages(), QStringList{question});
        EXPECT_EQ(prompts.shown().first().caption, QStringLiteral("Site Parameters"));
        EXPECT_EQ(prompts.shown().first().flags, unsigned(zv::ui::MB_YESNOCANCEL | zv::ui::MB_ICONQUESTION));
        EXPECT_EQ(stored(kSiteName), QString::fromLatin1(row.stored));
        EXPECT_EQ(main->isVisible(), !row.closes);
        EXPECT_EQ(signedOn(), !row.closes);
        if (!row.closes) {
            // Still signed on, with the entry and the buttons as they were.
            EXPECT_EQ(text->text(), QStringLiteral("South Clinic"));
            EXPECT_TRUE(frame->cmdApply->isEnabled());
            EXPECT_TRUE(frame->isBuilt());
        }
    }
}

// Unlike Exit, Logout ends signed on: the pending change is written first, under the old sign-on,
// and then the sign-on form opens. The question and the form both run inside the trigger, so their
// answers are queued before it.
TEST_F(SiteParametersTest, LogoutAfterApplyingThePendingChangesSignsOnAgain)
{
    startOnSitePage();
    check->click();
    prompts.answer(zv::ui::IDYES, QStringLiteral("Apply the pending changes?"));
    expectSignonDialog();
    main->mnuFileLogout->trigger();
    EXPECT_EQ(stored(kBroadcast), QStringLiteral("0"));
    EXPECT_TRUE(signedOn());
}

// Answering Yes closes the program only if the Apply succeeds. With the value refused, the closing
// is given up, so the user is not signed off with an entry that was lost.
TEST_F(SiteParametersTest, ARefusedValueWhileClosingKeepsTheProgramOpen)
{
    startOnSitePage();
    server.setHandler(QStringLiteral("XANQMRPC SETPAR"), [](const zv::testkit::RpcContext &) {
        return zv::testkit::RpcReply::text(QStringLiteral("1^Refused"));
    });
    text->setText(QStringLiteral("South Clinic"));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Apply the pending changes?"));
    prompts.answer(IDOK, QStringLiteral("Refused"));
    main->mnuFileExit->trigger();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(signedOn());
}

TEST_F(SiteParametersTest, NothingPendingClosesWithoutAQuestion)
{
    startOnSitePage();
    text->setText(QStringLiteral("Typed"));
    // Pending means different from the value last loaded, not touched. Typing a change and then
    // undoing it by hand therefore leaves nothing to ask about.
    text->setText(QStringLiteral("North Clinic")); // back to the server's value
    main->close();
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(prompts.messages().isEmpty());
}

// The rate is left alone while another field is applied. It must come through as 12.5, neither cut
// to a whole number nor padded to 12.50. The template has no Time-out or check box, which
// startOnSitePage insists on, so the test starts the program itself.
TEST_F(SiteParametersTest, ANumberWithDecimalsSurvivesAnApply)
{
    const QString rate = QStringLiteral("XANQM RATE");
    site.defineParameter({rate, QLatin1Char('N'), QStringLiteral("0:100:2"), QStringLiteral("Rate"), {}});
    site.defineTemplate({QStringLiteral("XANQM SITE PARAMETERS"), QStringLiteral("SYS"), {kSiteName, rate}});
    site.setValue(rate, QStringLiteral("SYS"), QStringLiteral("12.5"));
    start(hostArguments() << QStringLiteral("-tab=3"));
    auto *edit = siteFrame()->findChild<QLineEdit *>(rate);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("12.5"));
    siteFrame()->findChild<QLineEdit *>(kSiteName)->setText(QStringLiteral("Changed"));
    siteFrame()->cmdApply->click();
    EXPECT_EQ(site.value(rate, QStringLiteral("SYS")), QStringLiteral("12.5"));
}

// With no entity there is nothing to read or write the values for, so the page counts as built but
// has no fields, and the row of buttons is hidden.
TEST_F(SiteParametersTest, ATemplateWithoutEntityGivesAnEmptyPage)
{
    site.defineTemplate({QStringLiteral("XANQM SITE PARAMETERS"), QString(), {kSiteName}});
    start(hostArguments() << QStringLiteral("-tab=3"));
    ASSERT_TRUE(siteFrame()->isBuilt());
    EXPECT_EQ(siteFrame()->findChild<QLineEdit *>(kSiteName), nullptr);
    EXPECT_FALSE(siteFrame()->pnlButtons->isVisible());
}

TEST_F(SiteParametersTest, AFailedTemplateCallStillMarksThePageBuilt)
{
    // Without its handler the call for the template fails. The queued answer names no text and so
    // fits whatever the box says; the count at the end makes sure that there was just one box. The
    // page still counts as built and the sign-on is unharmed.
    server.removeHandler(QStringLiteral("XANQUTPR GETTPL"));
    prompts.answer(IDOK);
    start(hostArguments() << QStringLiteral("-tab=3"));
    EXPECT_TRUE(signedOn());
    EXPECT_TRUE(siteFrame()->isBuilt());
    EXPECT_TRUE(siteFrame()->pnlMain->isVisible());
    EXPECT_EQ(prompts.messages().size(), 1);
}

TEST_F(SiteParametersTest, DefaultSourcePathShowsTheServersValueAndIsSavedAndReadBack)
{
    startOnSitePage();
    // A starting text that is not empty, so that the check for an empty field below fails if the
    // dialog never opens.
    QString shownFirst = QStringLiteral("not shown");
    QString afterUpdate;
    prompts.onForm(QStringLiteral("TfrmDefaultSourcePath"), [&](QDialog &form) {
        auto &dialog = static_cast<TfrmDefaultSourcePath &>(form);
        shownFirst = dialog.edtDefaultSource->text();
        QTest::keyClicks(dialog.edtDefaultSource, QStringLiteral("/srv/^objects"));
        EXPECT_EQ(QToolTip::text(), QStringLiteral("The character \"^\" cannot be used here."));
        dialog.cmdUpdate->click();
    });
    main->mnuFileDefaultSource->trigger();
    EXPECT_TRUE(shownFirst.isEmpty()); // the server holds none yet
    EXPECT_EQ(stored(kDefaultSource), QStringLiteral("/srv/objects"));
    EXPECT_EQ(sourcePath->result(), QDialog::Accepted);
    // Updates trust the new path from now on.
    EXPECT_EQ(zv::CurrentUpdateSources().defaultSource, QStringLiteral("/srv/objects"));

    // Each showing starts from what the server holds, which may be in its own form; an
    // Update shows what was read back.
    site.setValue(kDefaultSource, QStringLiteral("SYS"), QStringLiteral("/SRV/OBJECTS/"));
    prompts.onForm(QStringLiteral("TfrmDefaultSourcePath"), [&](QDialog &form) {
        auto &dialog = static_cast<TfrmDefaultSourcePath &>(form);
        shownFirst = dialog.edtDefaultSource->text();
        dialog.edtDefaultSource->setText(QStringLiteral("/srv/next"));
        // Set inside the dialog, after it has loaded its value, so that only the reading that
        // follows Update gets this answer. The typed /srv/next and the answered /SRV/NEXT/ differ
        // on purpose: both the field and the update sources must take the server's form, not the
        // typed one.
        server.setHandler(QStringLiteral("XANQMRPC GETPAR"), [](const zv::testkit::RpcContext &) {
            return zv::testkit::RpcReply::text(QStringLiteral("/SRV/NEXT/"));
        });
        dialog.cmdUpdate->click();
        afterUpdate = dialog.edtDefaultSource->text();
    });
    main->mnuFileDefaultSource->trigger();
    EXPECT_EQ(shownFirst, QStringLiteral("/SRV/OBJECTS/"));
    EXPECT_EQ(afterUpdate, QStringLiteral("/SRV/NEXT/"));
    EXPECT_EQ(zv::CurrentUpdateSources().defaultSource, QStringLiteral("/SRV/NEXT/"));
}

// The dialog and the page can show the same parameter. A save in the dialog must become the page's
// loaded value as well as its shown one; otherwise the page would take the path for a pending
// change, or send the old path back at the next Apply.
TEST_F(SiteParametersTest, APathSavedInTheDialogIsNotWrittenBackByTheSitePage)
{
    site.defineTemplate({QStringLiteral("XANQM SITE PARAMETERS"), QStringLiteral("SYS"),
                         {kSiteName, kDefaultSource, kTimeout, kBroadcast}});
    site.setValue(kDefaultSource, QStringLiteral("SYS"), QStringLiteral("/srv/old"));
    startOnSitePage();
    auto *source = frame->findChild<QLineEdit *>(kDefaultSource);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->text(), QStringLiteral("/srv/old"));
    text->setText(QStringLiteral("South Clinic")); // pending here while the dialog saves

    QString shown;
    prompts.onForm(QStringLiteral("TfrmDefaultSourcePath"), [&](QDialog &form) {
        auto &dialog = static_cast<TfrmDefaultSourcePath &>(form);
        shown = dialog.edtDefaultSource->text();
        dialog.edtDefaultSource->setText(QStringLiteral("/srv/new"));
        dialog.cmdUpdate->click();
    });
    main->mnuFileDefaultSource->trigger();
    EXPECT_EQ(shown, QStringLiteral("/srv/old"));
    EXPECT_EQ(stored(kDefaultSource), QStringLiteral("/srv/new"));
    // The page shows the saved path and keeps its own pending change.
    EXPECT_EQ(source->text(), QStringLiteral("/srv/new"));
    EXPECT_EQ(text->text(), QStringLiteral("South Clinic"));
    EXPECT_TRUE(frame->cmdApply->isEnabled());

    // Cleared so that the dialog's own write is not counted. Two fields now differ from what the
    // page loaded at the start, but the path was saved already, so the Apply may send the site
    // name alone.
    server.clearLog();
    frame->cmdApply->click();
    EXPECT_EQ(stored(kSiteName), QStringLiteral("South Clinic"));
    EXPECT_EQ(stored(kDefaultSource), QStringLiteral("/srv/new"));
    int writes = 0;
    for (const auto &logged : server.requests())
        writes += logged.request.rpcName() == QLatin1String("XANQMRPC SETPAR");
    EXPECT_EQ(writes, 1); // only the field changed here

    // Saved on the page, the path is what the dialog shows next.
    source->setText(QStringLiteral("/srv/page"));
    frame->cmdApply->click();
    EXPECT_EQ(zv::CurrentUpdateSources().defaultSource, QStringLiteral("/srv/page"));
    prompts.onForm(QStringLiteral("TfrmDefaultSourcePath"), [&](QDialog &form) {
        shown = static_cast<TfrmDefaultSourcePath &>(form).edtDefaultSource->text();
        form.reject();
    });
    main->mnuFileDefaultSource->trigger();
    EXPECT_EQ(shown, QStringLiteral("/srv/page"));
}

TEST_F(SiteParametersTest, ARefusedSourcePathKeepsTheDialogOpen)
{
    startOnSitePage();
    // The reply depends on whether a third parameter came with the call. A write that names its
    // entity gets 0, which means stored; the dialog's write has none and is refused.
    server.setHandler(QStringLiteral("XANQMRPC SETPAR"), [](const zv::testkit::RpcContext &call) {
        // The path goes without an entity.
        return zv::testkit::RpcReply::text(call.request.param(3) ? QStringLiteral("0")
                                                                 : QStringLiteral("1^No such folder"));
    });
    bool stayedOpen = false;
    prompts.answer(IDOK, QStringLiteral("No such folder"));
    prompts.onForm(QStringLiteral("TfrmDefaultSourcePath"), [&](QDialog &form) {
        auto &dialog = static_cast<TfrmDefaultSourcePath &>(form);
        dialog.edtDefaultSource->setText(QStringLiteral("/nowhere"));
        dialog.cmdUpdate->click();
        // Noted while the form is still running, since afterwards it is closed either way. The
        // reject that follows ends the dialog, which would otherwise keep waiting for the user and
        // hold up the test.
        stayedOpen = dialog.isVisible() && dialog.edtDefaultSource->text() == QLatin1String("/nowhere");
        dialog.reject();
    });
    main->mnuFileDefaultSource->trigger();
    EXPECT_TRUE(stayedOpen);
}

} // namespace
} // namespace zvManager::test

namespace zvManager::test {
namespace {

// The server went away while it stored a value: the user reconnects, signs on with the
// "Reconnecting" notice gone, and is told plainly what became of the request.
TEST_F(SiteParametersTest, AfterAReconnectionTheLostReplyIsReadBackAndTold)
{
    startOnSitePage();
    const zv::testkit::FakeClock clock; // the broker's pauses between reads pass at once
    text->setText(QStringLiteral("South Clinic"));
    // The server reads the request and carries it out, then resets the connection, so the value is
    // on file although no reply arrives. The page can learn this only by reading the value back
    // after the new sign-on.
    server.injectFault({'R', QStringLiteral("XANQMRPC SETPAR")},
                       zv::testkit::Fault::dropping(zv::testkit::Fault::Drop::ResetAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"));
    int notices = 0;
    // The form is filled in by hand here because the test has to look around while it is open: it
    // counts the visible modeless notices at that moment, and there must be none over the sign-on.
    prompts.onForm(QStringLiteral("frmSignon"), [&](QDialog &form) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *notice = qobject_cast<zv::TfrmModelessDialog *>(window);
            notices += notice && notice->isVisible();
        }
        form.findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(kAccessCode);
        form.findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(kVerifyCode);
        form.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    const QString told = QStringLiteral("The server did not answer, but the new value of Site name is on file.");
    prompts.answer(IDOK, told, QStringLiteral("No Reply from the Server"));
    frame->cmdApply->click();

    EXPECT_EQ(notices, 0);
    // The two boxes are the question about reconnecting and the outcome. The sign-on is a form and
    // does not count as a message.
    ASSERT_EQ(prompts.messages().size(), 2) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(prompts.messages().first(),
              QStringLiteral("The connection to the host has been terminated.\r\n\r\nDo you wish to reconnect? "));
    for (const QString &message : prompts.messages())
        EXPECT_FALSE(message.contains(QLatin1String("TCP Read"))) << message.toStdString();
    ASSERT_TRUE(signedOn());
    EXPECT_TRUE(frame->isBuilt());
    EXPECT_EQ(stored(kSiteName), QStringLiteral("South Clinic"));
    EXPECT_EQ(text->text(), QStringLiteral("South Clinic"));
    // Nothing is left to send: the value is on file.
    EXPECT_FALSE(frame->cmdApply->isEnabled());
}

// Each of the three writes of an Apply fails in turn, in each way a call fails: the server
// holds every value that went through, the user is told what stands (a refusal without a word
// names the field), and a second Apply sends only the values that did not.
TEST_F(SiteParametersTest, EachFailingWriteIsToldAndOnlyWhatDidNotGoThroughIsSentAgain)
{
    startOnSitePage();
    const zv::testkit::FakeClock clock;
    // Listed in the order in which the page writes them, since the step number picks the field
    // that fails. The before values have to match what the page loads, or the single click on the
    // check box would not turn 1 into 0.
    const struct
    {
        QString name;
        QString prompt;
        QString before;
        QString after;
    } fields[] = {
        {kSiteName, QStringLiteral("Site name"), QStringLiteral("North Clinic"), QStringLiteral("South Clinic")},
        {kTimeout, QStringLiteral("Time-out"), QStringLiteral("600"), QStringLiteral("900")},
        {kBroadcast, QStringLiteral("Allow broadcasts"), QStringLiteral("1"), QStringLiteral("0")},
    };
    for (int step = 1; step <= 3; ++step) {
        for (const StepFailure how : {StepFailure::ErrorReply, StepFailure::WordlessErrorReply, StepFailure::RanReplyLost,
                                      StepFailure::NeverRead}) {
            SCOPED_TRACE(QStringLiteral("write %1, %2").arg(step).arg(QString::fromLatin1(failureName(how))).toStdString());
            for (const auto &field : fields)
                site.setValue(field.name, QStringLiteral("SYS"), field.before);
            frame->LoadParameterValues();
            text->setText(fields[0].after);
            number->setText(fields[1].after);
            check->click();
            ASSERT_TRUE(frame->cmdApply->isEnabled());

            // Arms the failure of one write out of three, with the sign-on that a lost connection
            // calls for. The other writes are answered as usual.
            failNthCall(server, prompts, QStringLiteral("XANQMRPC SETPAR"), step, how, [this] { expectSignonDialog(); });
            const QString &failing = fields[step - 1].prompt;
            switch (how) {
            case StepFailure::ErrorReply:
                prompts.answer(IDOK, QStringLiteral("The test refuses this call."));
                break;
            case StepFailure::WordlessErrorReply:
                prompts.answer(IDOK, wordlessRefusal(QStringLiteral("store the new value of ") + failing,
                                                     QStringLiteral("XANQMRPC SETPAR")));
                break;
            case StepFailure::RanReplyLost:
                prompts.answer(IDOK, QStringLiteral("The server did not answer, but the new value of %1 is on file.").arg(failing));
                break;
            case StepFailure::NeverRead:
                prompts.answer(IDOK, QStringLiteral("The server did not answer, and the new value of %1 is not on file: "
                                                    "nothing was stored. You can save it again.")
                                         .arg(failing));
                break;
            }
            frame->cmdApply->click();
            ASSERT_TRUE(signedOn());
            int unstored = 0;
            for (int i = 1; i <= 3; ++i) {
                // With step 2 failing, a refusal stops the Apply: only the first value is stored
                // and two are left. If the call ran and its reply was lost, it is found on file
                // and the third follows, so none is left. If the call was never read, the first
                // and third are stored and one is left. The second Apply must then send 2, 0 or 1
                // values.
                const bool expected = i < step || (i == step && how == StepFailure::RanReplyLost)
                    || (i > step && !isRefusal(how));
                EXPECT_EQ(stored(fields[i - 1].name) == fields[i - 1].after, expected) << fields[i - 1].name.toStdString();
                unstored += !expected;
            }
            // What was not stored stays as entered.
            EXPECT_EQ(text->text(), fields[0].after);
            EXPECT_EQ(number->text(), fields[1].after);
            EXPECT_FALSE(check->isChecked());
            EXPECT_EQ(frame->cmdApply->isEnabled(), unstored > 0);

            server.clearLog();
            if (unstored > 0)
                frame->cmdApply->click();
            // Exact counts matter here: a value already on file that was sent again would leave
            // the stored data looking right and show up in this number alone.
            EXPECT_EQ(callCount(server, QStringLiteral("XANQMRPC SETPAR")), unstored);
            for (const auto &field : fields)
                EXPECT_EQ(stored(field.name), field.after) << field.name.toStdString();
            EXPECT_FALSE(frame->cmdApply->isEnabled());
        }
    }
}

// Three values applied, the first one's outcome unknown and not to be known now: the user
// declines to reconnect, or the read-back's reply is lost too. The later values are not sent,
// the box names them, the page keeps every entry (across the sign-on that follows a connection
// given up) and the next Apply, or that sign-on, reads the first value before it sends only
// what is not on file. Signed on from the box itself, the page is kept and reads the first
// value back at once, saying what it found and which entries it keeps.
TEST_F(SiteParametersTest, AValueWhoseOutcomeCannotBeToldStopsTheLaterOnesAndTheyAreNamedAndKept)
{
    const QString notSent = QStringLiteral("Not sent until that is known: the new value of Time-out and the new value of "
                                           "Allow broadcasts.");
    const QString what = QStringLiteral("the new value of Site name");
    const QString kept = QStringLiteral("\r\n\r\nNot on file, and kept as you entered them: the new value of Time-out "
                                        "and the new value of Allow broadcasts. Apply sends them.");
    // The three ways in which the first value stays unknown. Declined ends in a sign-on asked for
    // by the main form, the second signs on from the box that tells of the loss, and the third
    // reconnects but loses the reply to the read-back as well.
    enum class Then { Declined, SignOnAgainFromTheBox, ReadBackLostToo };
    const struct
    {
        const char *name;
        Then then;
        Drop drop; // how the first value's reply was lost
    } rows[] = {
        {"no reconnection, the value stored", Then::Declined, Drop::CloseAfterRead},
        {"no reconnection, the value never read", Then::Declined, Drop::CloseBeforeRead},
        {"no reconnection, then Sign On Again, the value stored", Then::SignOnAgainFromTheBox, Drop::CloseAfterRead},
        {"no reconnection, then Sign On Again, the value never read", Then::SignOnAgainFromTheBox, Drop::CloseBeforeRead},
        {"two replies lost in a row, the value stored", Then::ReadBackLostToo, Drop::CloseAfterRead},
        {"two replies lost in a row, the value never read", Then::ReadBackLostToo, Drop::CloseBeforeRead},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        site.setValue(kSiteName, QStringLiteral("SYS"), QStringLiteral("North Clinic"));
        site.setValue(kTimeout, QStringLiteral("SYS"), QStringLiteral("600"));
        site.setValue(kBroadcast, QStringLiteral("SYS"), QStringLiteral("1"));
        startOnSitePage();
        const zv::testkit::FakeClock clock;
        // CloseAfterRead means that the server carried the write out before the connection went;
        // CloseBeforeRead means that it never saw it. The user is told the same in both cases
        // until a read-back succeeds, but what is on file differs.
        const bool ran = row.drop == Drop::CloseAfterRead;
        const bool fromTheBox = row.then == Then::SignOnAgainFromTheBox;
        text->setText(QStringLiteral("South Clinic"));
        number->setText(QStringLiteral("900"));
        check->click();
        server.injectFault({'R', QStringLiteral("XANQMRPC SETPAR")}, zv::testkit::Fault::dropping(row.drop));
        // Taken after the first sign-on, so that the waits and checks below see only the sign-ons
        // that follow the loss.
        const int auths = signon.authCount();
        const QString readBackWords = (ran ? zv::LostReplyStored(what) : zv::LostReplyNotStored(what)) + kept;
        if (row.then == Then::ReadBackLostToo) {
            // The reconnection's sign-on makes the next read, the read-back, lose its reply too.
            prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"));
            expectSignonDialog([this] {
                server.injectFault({'R', QStringLiteral("XANQMRPC GETPAR")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
            });
            prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"));
            expectSignonDialog();
            prompts.answer(IDOK, QStringLiteral("cannot be told whether the new value of Site name was stored.") , kLostTitle);
        } else {
            declineReconnecting(prompts,
                                notSent + QStringLiteral(" The page keeps your entries; after the next sign-on it shows "
                                                         "again those that are not on file."),
                                fromTheBox ? readBackWords : QString(), [this] { expectSignonDialog(); });
        }
        // Comes after the answers were queued and must leave them in place; it forgets only what
        // has been shown so far.
        prompts.clearShown();
        server.clearLog();
        frame->cmdApply->click();
        ASSERT_TRUE(zv::testkit::waitFor([&] { return signon.authCount() > auths && signedOn(); }, 15000));
        ASSERT_TRUE(zv::testkit::waitFor([&] { return siteFrame()->isBuilt(); }));
        // Only the first value was sent (the log holds only what the server read); the later
        // ones are named.
        EXPECT_EQ(callCount(server, QStringLiteral("XANQMRPC SETPAR")), ran ? 1 : 0);
        const QStringList told = prompts.messages().filter(QStringLiteral("The server did not answer"));
        ASSERT_EQ(told.size(), fromTheBox ? 2 : 1) << prompts.messages().join(u'|').toStdString();
        EXPECT_TRUE(told.first().contains(notSent)) << told.first().toStdString();
        if (fromTheBox) {
            // Nothing else signs on again or tells the loss, and the page is the one kept.
            EXPECT_EQ(told.last(), readBackWords);
            EXPECT_EQ(signon.authCount(), auths + 2) << "the box's sign-on (the form's two calls), and no other";
            EXPECT_TRUE(prompts.messages().filter(QStringLiteral("you chose not to reconnect")).isEmpty());
            EXPECT_EQ(siteFrame(), frame);
        }
        EXPECT_EQ(stored(kSiteName), ran ? QStringLiteral("South Clinic") : QStringLiteral("North Clinic"));
        EXPECT_EQ(stored(kTimeout), QStringLiteral("600"));
        EXPECT_EQ(stored(kBroadcast), QStringLiteral("1"));

        // The page, built again after a sign-on or not, shows the entries.
        frame = siteFrame();
        // The old pointers may belong to a page that went with the lost sign-on, so all four are
        // looked up again. From here on the three ways share their checks: whichever page is on
        // show must hold the user's entries, not the server's values.
        text = frame->findChild<QLineEdit *>(kSiteName);
        number = frame->findChild<QLineEdit *>(kTimeout);
        check = frame->findChild<QCheckBox *>(kBroadcast);
        ASSERT_TRUE(text && number && check);
        EXPECT_EQ(text->text(), QStringLiteral("South Clinic"));
        EXPECT_EQ(number->text(), QStringLiteral("900"));
        EXPECT_FALSE(check->isChecked());
        EXPECT_TRUE(frame->cmdApply->isEnabled());

        // Apply sends what is not on file, once.
        server.clearLog();
        prompts.clearShown();
        // Called directly instead of through the button, to see its result as well. The first
        // value is read before anything is sent. If it is on file, the two later ones go out; if
        // not, all three do. No box appears, as nothing is in doubt any more.
        EXPECT_TRUE(frame->ApplyParameterValues());
        EXPECT_EQ(callCount(server, QStringLiteral("XANQMRPC SETPAR")), ran ? 2 : 3);
        EXPECT_EQ(stored(kSiteName), QStringLiteral("South Clinic"));
        EXPECT_EQ(stored(kTimeout), QStringLiteral("900"));
        EXPECT_EQ(stored(kBroadcast), QStringLiteral("0"));
        EXPECT_FALSE(frame->cmdApply->isEnabled());
        EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(u'|').toStdString();
        main->close();
    }
}

// A value found on file after its reply was lost is stored: the Apply counts it so (closing
// with it pending closes), and no later Apply sends it again, even when the page cannot be
// read again after the command.
TEST_F(SiteParametersTest, AValueFoundOnFileAfterALostReplyCountsAsStored)
{
    startOnSitePage();
    const zv::testkit::FakeClock clock;
    // Closing with the entry pending applies it; its reply is lost, it is found, and the
    // program closes.
    text->setText(QStringLiteral("South Clinic"));
    server.injectFault({'R', QStringLiteral("XANQMRPC SETPAR")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Apply the pending changes?"));
    prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"));
    expectSignonDialog();
    prompts.answer(IDOK, QStringLiteral("The server did not answer, but the new value of Site name is on file."));
    // One trigger runs the whole chain: the question about pending changes, the write, the loss,
    // the reconnection, the read-back and the closing. The program would stay open if the Apply
    // reported failure, as it does for a refused value.
    main->mnuFileExit->trigger();
    EXPECT_FALSE(main->isVisible()) << "the value found on file counts as stored";
    EXPECT_EQ(stored(kSiteName), QStringLiteral("South Clinic"));

    // Two values: the first found on file after its lost reply, the second's outcome not to be
    // told (its read-back's reply lost too), and the page not to be read after the command.
    site.setValue(kSiteName, QStringLiteral("SYS"), QStringLiteral("North Clinic"));
    startOnSitePage();
    text->setText(QStringLiteral("South Clinic"));
    number->setText(QStringLiteral("900"));
    // The real handler is kept so that the replacement can pass calls on to it, and so that it can
    // be put back for the last Apply.
    const zv::testkit::RpcHandler getPar = server.handler(QStringLiteral("XANQMRPC GETPAR"));
    auto reads = std::make_shared<int>(0);
    // The first read is the read-back of Site name, and it is answered. While handling it the
    // server is set to lose the reply to the second, the read-back of Time-out. The third is the
    // page reading its values again after the command, and it is refused. The count sits behind a
    // shared pointer because the server keeps its own hold on the handler.
    server.setHandler(QStringLiteral("XANQMRPC GETPAR"), [this, getPar, reads](const zv::testkit::RpcContext &call) {
        const int k = ++*reads;
        if (k == 1) // the first read-back is answered; the second one's reply is lost
            server.injectFault({'R', QStringLiteral("XANQMRPC GETPAR")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
        if (k >= 3)
            return zv::testkit::RpcReply::error(1, QStringLiteral("The test refuses this read."));
        return getPar(call);
    });
    const zv::testkit::RpcHandler setPar = server.handler(QStringLiteral("XANQMRPC SETPAR"));
    auto writes = std::make_shared<int>(0);
    // The first write already loses its reply through the fault set below. While it runs, the same
    // fault is armed for the second write, so both values are stored and neither reply arrives.
    server.setHandler(QStringLiteral("XANQMRPC SETPAR"), [this, setPar, writes](const zv::testkit::RpcContext &call) {
        if (++*writes == 1)
            server.injectFault({'R', QStringLiteral("XANQMRPC SETPAR")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
        return setPar(call);
    });
    server.injectFault({'R', QStringLiteral("XANQMRPC SETPAR")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
    // One round for each lost connection: the write of Site name, the write of Time-out and the
    // read-back of Time-out.
    for (int i = 0; i < 3; ++i) {
        prompts.answer(zv::ui::IDYES, QStringLiteral("Do you wish to reconnect"));
        expectSignonDialog();
    }
    prompts.answer(IDOK, QStringLiteral("The test refuses this read."));
    prompts.answer(IDOK, QStringLiteral("The server did not answer, but the new value of Site name is on file."), kLostTitle);
    // False because the outcome of Time-out is still open, although both values are in fact on
    // file. Since the page could not be read afterwards, it has to remember by itself that Site
    // name was stored.
    EXPECT_FALSE(frame->ApplyParameterValues());
    EXPECT_EQ(*reads, 3);
    EXPECT_EQ(stored(kSiteName), QStringLiteral("South Clinic"));
    EXPECT_EQ(stored(kTimeout), QStringLiteral("900"));

    server.setHandler(QStringLiteral("XANQMRPC GETPAR"), getPar);
    server.setHandler(QStringLiteral("XANQMRPC SETPAR"), setPar);
    server.clearLog();
    EXPECT_TRUE(frame->ApplyParameterValues());
    // The Time-out is read first and found; Site name was stored already: nothing is sent.
    EXPECT_EQ(callCount(server, QStringLiteral("XANQMRPC SETPAR")), 0);
    EXPECT_FALSE(frame->cmdApply->isEnabled());
}

// Update in the source path dialog whose reply is lost: the path the server holds decides
// whether the dialog closes; nothing is written twice.
TEST_F(SiteParametersTest, ADefaultSourcePathWhoseReplyIsLostIsReadBack)
{
    startOnSitePage();
    const zv::testkit::FakeClock clock;
    for (const StepFailure how : {StepFailure::RanReplyLost, StepFailure::NeverRead}) {
        SCOPED_TRACE(failureName(how));
        site.setValue(kDefaultSource, QStringLiteral("SYS"), QStringLiteral("/srv/old"));
        const bool ran = how == StepFailure::RanReplyLost;
        failNthCall(server, prompts, QStringLiteral("XANQMRPC SETPAR"), 1, how, [this] { expectSignonDialog(); });
        prompts.answer(IDOK, ran ? QStringLiteral("The server did not answer, but the default source path /srv/new is on file.")
                                 : QStringLiteral("The server did not answer, and the default source path /srv/new is not on "
                                                  "file: nothing was stored. You can save it again."));
        bool openAfterFirst = false;
        // Stays at -1 if the dialog closed after the first Update, which sets "no second Update
        // was made" apart from "a second Update sent nothing".
        int writes = -1;
        prompts.onForm(QStringLiteral("TfrmDefaultSourcePath"), [&](QDialog &form) {
            auto &dialog = static_cast<TfrmDefaultSourcePath &>(form);
            dialog.edtDefaultSource->setText(QStringLiteral("/srv/new"));
            dialog.cmdUpdate->click();
            openAfterFirst = dialog.isVisible();
            if (openAfterFirst) {
                EXPECT_EQ(dialog.edtDefaultSource->text(), QStringLiteral("/srv/new"));
                server.clearLog();
                // This also ends the form: the second Update is stored and closes the dialog, so
                // no reject is needed in either round.
                dialog.cmdUpdate->click(); // sent once more, and stored
                writes = callCount(server, QStringLiteral("XANQMRPC SETPAR"));
            }
        });
        main->mnuFileDefaultSource->trigger();
        EXPECT_EQ(openAfterFirst, !ran);
        EXPECT_EQ(writes, ran ? -1 : 1);
        EXPECT_EQ(stored(kDefaultSource), QStringLiteral("/srv/new"));
        EXPECT_EQ(zv::CurrentUpdateSources().defaultSource, QStringLiteral("/srv/new"));
    }
}

// The same, the user declining to reconnect and signing on from the box: the path is read back
// once after that sign-on (besides the sign-on's own reading of it), and that answer is told
// and decides whether the dialog closes.
TEST_F(SiteParametersTest, SignOnAgainFromALostSourcePathsBoxReadsItBackOnce)
{
    const QString what = QStringLiteral("the default source path /srv/new");
    for (const Drop drop : {Drop::CloseAfterRead, Drop::CloseBeforeRead}) {
        const bool ran = drop == Drop::CloseAfterRead;
        SCOPED_TRACE(ran ? "stored" : "never read");
        site.setValue(kDefaultSource, QStringLiteral("SYS"), QStringLiteral("/srv/old"));
        startOnSitePage();
        const zv::testkit::FakeClock clock;
        server.injectFault({'R', QStringLiteral("XANQMRPC SETPAR")}, zv::testkit::Fault::dropping(drop));
        // The log is cleared while the sign-on form is being answered. The reads counted below are
        // therefore those made from that sign-on on, without the ones from the start of the
        // program.
        declineReconnecting(prompts, QStringLiteral("cannot be told now whether ") + what + QStringLiteral(" was stored"),
                            ran ? zv::LostReplyStored(what) : zv::LostReplyNotStored(what),
                            [this] { expectSignonDialog([this] { server.clearLog(); }); });
        bool openAfter = false;
        prompts.onForm(QStringLiteral("TfrmDefaultSourcePath"), [&](QDialog &form) {
            auto &dialog = static_cast<TfrmDefaultSourcePath &>(form);
            dialog.edtDefaultSource->setText(QStringLiteral("/srv/new"));
            dialog.cmdUpdate->click();
            openAfter = dialog.isVisible() && dialog.edtDefaultSource->text() == QLatin1String("/srv/new");
            if (dialog.isVisible())
                dialog.reject();
        });
        main->mnuFileDefaultSource->trigger();
        ASSERT_TRUE(signedOn());
        int reads = 0;
        for (const auto &logged : server.requests()) {
            const zv::testkit::RpcParameter *name = logged.request.param(1);
            // Counts only reads of this one parameter. The page reads others through the same
            // call, so the name in the first parameter has to match as well.
            reads += logged.request.rpcName() == QLatin1String("XANQMRPC GETPAR") && name && name->literal() == kDefaultSource;
        }
        EXPECT_EQ(reads, 2) << "the sign-on's reading and the box's read-back";
        EXPECT_EQ(openAfter, !ran);
        EXPECT_EQ(stored(kDefaultSource), ran ? QStringLiteral("/srv/new") : QStringLiteral("/srv/old"));
        // The update sources follow what is on file, not what was typed: /srv/new if the write
        // ran, and still /srv/old if the server never read it.
        EXPECT_EQ(zv::CurrentUpdateSources().defaultSource, stored(kDefaultSource));
        main->close();
    }
}

} // namespace
} // namespace zvManager::test
