/*
 * Feeds keys, focus changes and hand-made events to the date box and checks its text, caret,
 * beeps, tips and error boxes. The box checks at two moments: while typing it completes only a
 * date that looks finished, and on Enter, on leaving or on an access key it judges the whole text
 * and replaces a refused one. Tests about real focus call showWindow first, and most of them host
 * a second control for the focus to go to. The focus returns to a refused box through the event
 * loop, so those tests wait for it before they look.
 */
#include "DateControlFixture.h"

#include "controls/tips/TzvxBalloon.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

namespace {

// Typing, keys and focus in the date box.
class tavZvDatEntry : public DateControlFixture
{
protected:
    void type(const QString &keys) { QTest::keyClicks(date->txtDate, keys); }
    void sendFocusIn(QLineEdit *box)
    {
        // Gives the box the event without moving the real focus, so the window need not be shown.
        // The reason is neither Tab, Backtab nor a shortcut, since those select the whole date
        // instead of one field.
        QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(box, &in);
    }
    // Shows the window for real focus changes.
    void showWindow()
    {
        window.show();
        window.activateWindow();
        // Focus changes take effect only in an active window. A failed ASSERT here ends this
        // helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

TEST_F(tavZvDatEntry, ATypedDateIsCompletedAndAnnouncedOnce)
{
    type(QStringLiteral("1/5/2024"));
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("01/05/2024"));
    // The rewrite turns 8 characters into 10, and the caret goes to the new end.
    EXPECT_EQ(date->txtDate->cursorPosition(), 10);
    EXPECT_EQ(newDates(), QStringList{QStringLiteral("NewDateEntered 01/05/2024")});
    EXPECT_EQ(events.count(QStringLiteral("Change")), 9) << "8 keys and the rewrite";
}

TEST_F(tavZvDatEntry, AYearStillBeingTypedIsLeftAlone)
{
    // 19 and 20 may be the start of 1985 or 2024, and a year of one or three digits may also go
    // on. Completing any of these would change the text under the user's fingers.
    for (const char *typed : {"01/05/19", "01/05/20", "1/5/202", "1/5/2"}) {
        SCOPED_TRACE(typed);
        date->txtDate->clear();
        // Cleared after the box is emptied, so the log holds only what the typed keys raise.
        events.clear();
        type(QString::fromLatin1(typed));
        EXPECT_EQ(date->txtDate->text(), QString::fromLatin1(typed));
        EXPECT_TRUE(newDates().isEmpty());
    }
    // Other two-digit years are complete.
    date->txtDate->clear();
    // 24 does not lie after the clock's year, so it is read as 2024 and not as 1924.
    type(QStringLiteral("1/5/24"));
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("01/05/2024"));
    // The separator is completed for the check only, never shown.
    date->txtDate->clear();
    type(QStringLiteral("01"));
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("01"));
}

TEST_F(tavZvDatEntry, EnterValidatesWhatIsStillBeingTyped)
{
    for (const auto &[typed, expected] : {std::pair{"01/05/19", "01/05/2019"}, std::pair{"01/05/20", "01/05/2020"}}) {
        SCOPED_TRACE(typed);
        date->txtDate->clear();
        type(QString::fromLatin1(typed));
        // Enter says that typing is over. 19 and 20 are now taken as whole two-digit years, and as
        // neither lies after 2024 they become 2019 and 2020.
        QTest::keyClick(date->txtDate, Qt::Key_Return);
        EXPECT_EQ(date->txtDate->text(), QString::fromLatin1(expected));
        EXPECT_TRUE(date->control->Validated());
    }
}

TEST_F(tavZvDatEntry, TheKeyFilterTakesDigitsSeparatorsAndLetters)
{
    struct Row
    {
        const char *typed;
        const char *shown;
        int beeps; // one for each key left out
    } rows[] = {
        {"/1", "1", 1},         // no separator first
        {"1//5", "1/5", 1},     // nor twice
        {"1--5", "1-5", 1},
        {"1 b.5", "1b5", 2},    // blanks and other signs are dropped
        {"T+3", "T3", 1},
        {"T-3", "T-3", 0},      // letters stay, to be refused as no date
        {"12/3", "12/3", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        date->txtDate->clear();
        // The beep counter runs on through the rows, so each row compares it with its own starting
        // value.
        const int before = prompts.beeps();
        type(QString::fromLatin1(row.typed));
        EXPECT_EQ(date->txtDate->text(), QString::fromLatin1(row.shown));
        EXPECT_EQ(prompts.beeps() - before, row.beeps);
    }
    // Works on the "12/3" of the last row. It shows that the filter lets an editing key through,
    // and that the separator left at the end stays as it is.
    QTest::keyClick(date->txtDate, Qt::Key_Backspace);
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("12/"));
}

TEST_F(tavZvDatEntry, ARelativeDateIsRefusedNotReadAsTheDigitsInIt)
{
    prompts.answerAnyWith(zv::ui::IDOK);
    date->control->SetExactOnly(false); // where "3" alone would be the year 2003
    // The accepted text that must come back after each refusal. It is a partial date, so it passes
    // only while ExactOnly is off.
    date->control->SetValue(QStringLiteral("05/2024"));
    // The key filter lets all four through, so they stand in the box as typed until Enter. 121026
    // is digits only, but no year has that many.
    for (const char *typed : {"T-3", "t-30", "NOW", "121026"}) {
        SCOPED_TRACE(typed);
        // With the whole text selected, the first key replaces the old date instead of adding to
        // it.
        date->txtDate->selectAll();
        type(QString::fromLatin1(typed));
        EXPECT_EQ(date->txtDate->text(), QString::fromLatin1(typed));
        QTest::keyClick(date->txtDate, Qt::Key_Return);
        // The boxes of earlier rows stay in the list, so only the last one belongs to this row.
        EXPECT_EQ(boxes().last(), invalidDate(false)) << "the refusal names the forms the box reads";
        EXPECT_EQ(date->txtDate->text(), QStringLiteral("05/2024"));
        EXPECT_FALSE(date->control->Validated());
    }
    // "-" still separates month and year.
    date->txtDate->selectAll();
    // The accepted text is written in the box's own form: two digits for the month, and a slash
    // for the dash.
    type(QStringLiteral("6-2024"));
    QTest::keyClick(date->txtDate, Qt::Key_Return);
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("06/2024"));
    EXPECT_TRUE(date->control->Validated());
}

TEST_F(tavZvDatEntry, AKeyLeftOutShowsATipOnHowADateIsTyped)
{
    // Somewhere for the focus to go later on, and a box in which no key was ever refused.
    auto other = host();
    showWindow();
    date->control->SetExactOnly(false);
    date->txtDate->setFocus();
    // "T" is a letter and stays, "+" is left out and gives the tip its caption, and "3" is taken
    // without putting the tip away.
    type(QStringLiteral("T+3"));
    auto *tip = date->txtDate->findChild<zv::TzvxBalloon *>(QStringLiteral("keyTip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible()) << "still there after the keys that followed";
    EXPECT_EQ(tip->Caption(), QStringLiteral("\"+\" is not taken here"));
    EXPECT_EQ(tip->Text(), QStringLiteral("Type the date as month/day/year (12/25/2024), month/year (12/2024) or a year (2024), "
                                          "or pick it with the \"...\" button."));

    // A whole date typed puts it away, and so does an emptied box.
    date->txtDate->clear();
    EXPECT_FALSE(tip->isVisible());
    // Only the "+" is left out. "1/5/" stays in the box, and the tip stays up because the date is
    // not whole yet; the 2024 typed next completes it.
    type(QStringLiteral("+1/5/"));
    EXPECT_TRUE(tip->isVisible());
    type(QStringLiteral("2024"));
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("01/05/2024"));
    EXPECT_FALSE(tip->isVisible());

    // So does leaving the box; no other box shows one.
    type(QStringLiteral("."));
    // The full stop is left out, so the tip returns although the box still holds a good date. That
    // date passes when the box is left, so no error box gets in the way.
    EXPECT_TRUE(tip->isVisible());
    other->txtDate->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(tip->isVisible());
    // The tip belongs to one box and does not exist until that box first needs it.
    EXPECT_EQ(other->txtDate->findChild<zv::TzvxBalloon *>(QStringLiteral("keyTip")), nullptr);
}

// A letter stays in the box, to be refused with the whole text when the box is left, and the
// tip says at once how a date is typed, without a beep (nothing was left out). The AM or PM of
// a time is edited without one.
TEST_F(tavZvDatEntry, ALetterTypedShowsTheTipAtOnce)
{
    showWindow();
    date->txtDate->setFocus();
    const struct
    {
        const char *name;
        const char *before; // the box's text, the caret at its end
        const char *typed;
        bool tip;
    } rows[] = {
        {"a relative date", "", "T", true},
        {"a word", "", "now", true},
        {"after digits", "12/", "x", true},
        {"the AM or PM of a time", "01/05/2024 10:00 AM", "P", false},
        {"digits", "", "1/5", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        date->txtDate->setText(QString::fromLatin1(row.before));
        // The key under test must land behind the text, because the row expects the old text
        // followed by the typed one.
        date->txtDate->setCursorPosition(int(date->txtDate->text().size()));
        const int beeps = prompts.beeps();
        type(QString::fromLatin1(row.typed));
        // Nothing is left out, not even the "P" behind "AM", which makes "AMP" until the user goes
        // on editing.
        EXPECT_EQ(date->txtDate->text(), QString::fromLatin1(row.before) + QString::fromLatin1(row.typed));
        EXPECT_EQ(prompts.beeps(), beeps);
        // Looked up anew for each row and allowed to be null, since a box that has not needed a
        // tip has none. Once a tip exists, its visibility decides.
        auto *tip = date->txtDate->findChild<zv::TzvxBalloon *>(QStringLiteral("keyTip"));
        EXPECT_EQ(tip && tip->isVisible(), row.tip);
        if (row.tip) {
            EXPECT_EQ(tip->Caption(), QStringLiteral("Letters are not read in a date"));
            EXPECT_EQ(tip->Text(), QStringLiteral("Type the date as month/day/year, such as 12/25/2024, or pick it with the \"...\" "
                                                  "button."));
        }
        // Emptying the box puts the tip away, so the next row cannot pass or fail on a tip left
        // from this one.
        date->txtDate->clear();
    }
}

TEST_F(tavZvDatEntry, ArrowKeysStepTheFieldUnderTheCaret)
{
    // Several rows carry a time, which DateOnly would not permit.
    date->control->SetDateOnly(false);
    struct Row
    {
        const char *name;
        const char *text;
        // A caret just behind a field still steps that field: in 01/05/2024, 2 steps the month, 5
        // the day and 10 the year. The hour starts at 11.
        int caret;
        Qt::Key key;
        // A step wraps inside its field and never carries into the next: 12/05/2024 goes up to
        // 01/05/2024 in the same year, and 10:59 up to 10:00, not 11:00. The day wraps at the
        // length of its month, so 03/01 goes down to 03/31 and 04/30 up to 04/01. The year wraps
        // from 1850 down to 2049.
        const char *after;
    } rows[] = {
        {"month up", "01/05/2024", 1, Qt::Key_Up, "02/05/2024"},
        {"month wraps up", "12/05/2024", 0, Qt::Key_Up, "01/05/2024"},
        {"month wraps down", "01/05/2024", 2, Qt::Key_Down, "12/05/2024"},
        {"day past February's 29th", "02/29/2023", 4, Qt::Key_Up, "02/01/2023"},
        {"day below 1", "03/01/2024", 3, Qt::Key_Down, "03/31/2024"},
        {"day of a 30-day month", "04/30/2024", 5, Qt::Key_Up, "04/01/2024"},
        {"year up", "01/05/2024", 8, Qt::Key_Up, "01/05/2025"},
        {"year below 1850", "01/05/1850", 10, Qt::Key_Down, "01/05/2049"},
        {"hour wraps", "01/05/2024 12:05 PM", 11, Qt::Key_Up, "01/05/2024 1:05 PM"},
        {"hour down", "01/05/2024 1:05 PM", 11, Qt::Key_Down, "01/05/2024 12:05 PM"},
        {"minute wraps", "01/05/2024 10:59 AM", 15, Qt::Key_Up, "01/05/2024 10:00 AM"},
        {"minute down", "01/05/2024 10:00 AM", 14, Qt::Key_Down, "01/05/2024 10:59 AM"},
        {"PM becomes AM", "01/05/2024 10:00 PM", 18, Qt::Key_Up, "01/05/2024 10:00 AM"},
        {"AM becomes PM", "01/05/2024 10:00 AM", 17, Qt::Key_Down, "01/05/2024 10:00 PM"},
        {"no time, nothing beyond the year", "01/05/2024 ", 11, Qt::Key_Up, "01/05/2024 "},
        {"too short for fields", "1/5/2024", 0, Qt::Key_Up, "1/5/2024"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        date->txtDate->blockSignals(true); // the text as it stands, uncompleted
        date->txtDate->setText(QString::fromLatin1(row.text));
        date->txtDate->blockSignals(false);
        // Comes after setText, which moves the caret to the end.
        date->txtDate->setCursorPosition(row.caret);
        QTest::keyClick(date->txtDate, row.key);
        EXPECT_EQ(date->txtDate->text(), QString::fromLatin1(row.after));
        // Holds also where the step changes the length of the text, as from 12:05 PM to 1:05 PM.
        EXPECT_EQ(date->txtDate->cursorPosition(), row.caret) << "the caret goes back";
    }
}

TEST_F(tavZvDatEntry, EnteringTheBoxSelectsTheFieldUnderTheCaret)
{
    date->control->SetDateOnly(false);
    date->control->SetValue(QStringLiteral("01/05/2024 10:30 AM"));
    struct Row
    {
        // In 01/05/2024 10:30 AM the fields start at 0, 3, 6, 11, 14 and 17. A caret inside a
        // field selects it, and so does one at the very end (19 selects AM). A caret right before
        // the first digit of the day (3) or the year (6) selects nothing.
        int caret;
        int start; // -1: nothing selected
        int length;
    } rows[] = {{1, 0, 2}, {4, 3, 2}, {3, -1, 0}, {6, -1, 0}, {9, 6, 4}, {12, 11, 2}, {15, 14, 2}, {19, 17, 2}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.caret);
        // Moving the caret also drops the selection made by the row before, so a row that expects
        // none starts without one.
        date->txtDate->setCursorPosition(row.caret);
        sendFocusIn(date->txtDate);
        if (row.start < 0) {
            EXPECT_FALSE(date->txtDate->hasSelectedText());
        } else {
            EXPECT_EQ(date->txtDate->selectionStart(), row.start);
            EXPECT_EQ(date->txtDate->selectedText().size(), row.length);
        }
    }
}

TEST_F(tavZvDatEntry, ADateTypedIntoAFullBoxReachedByTheKeyboardReplacesIt)
{
    // Reached by Tab or an access key, the whole date is selected: typing one replaces it,
    // rather than its month alone with the rest typed on after the year.
    auto other = host();
    showWindow();
    date->control->SetValue(QStringLiteral("10/30/2019"));
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::ShortcutFocusReason}) {
        SCOPED_TRACE(reason);
        // The focus must first be elsewhere, or setFocus on the date box would change nothing and
        // its reason would not be seen.
        other->txtDate->setFocus(Qt::TabFocusReason);
        date->txtDate->setFocus(reason);
        EXPECT_EQ(date->txtDate->selectedText(), QStringLiteral("10/30/2019"));
        // The first key replaces the selected date and the following ones complete the new date.
        // With only the month selected, the rest would be typed into the old text.
        type(QStringLiteral("1/5/2024"));
        EXPECT_EQ(date->txtDate->text(), QStringLiteral("01/05/2024"));
        date->control->SetValue(QStringLiteral("10/30/2019"));
    }
}

TEST_F(tavZvDatEntry, LeavingARefusedBoxBringsTheFocusBackOnce)
{
    prompts.answerAnyWith(zv::ui::IDOK);
    auto other = host();
    showWindow();
    date->control->SetValue(QStringLiteral("01/05/2024"));
    date->txtDate->setFocus();
    date->txtDate->selectAll();
    // The day and month are impossible, so typing does not complete it and the text waits for the
    // check on leaving.
    type(QStringLiteral("13/45/2024"));
    other->txtDate->setFocus(Qt::TabFocusReason);
    // The check runs while the focus is leaving, so the box has already been shown when setFocus
    // returns.
    EXPECT_EQ(boxes(), QStringList{invalidDate()});
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("01/05/2024"));
    // The focus comes back later, from the event loop. The further turn below shows that it stays,
    // and that the restored date does not bring up a second box.
    EXPECT_TRUE(zv::testkit::waitFor([&] { return date->txtDate->hasFocus(); }));
    QTest::qWait(0);
    EXPECT_TRUE(date->txtDate->hasFocus());
    EXPECT_EQ(boxes().size(), 1);
}

TEST_F(tavZvDatEntry, AnAccessKeyPressedInTheBoxActsOnTheCheckedText)
{
    // An access key leaves the focus where it is: the host's Save would read the text unchecked.
    auto *save = new QPushButton(QStringLiteral("&Save"), &window);
    layout->addWidget(save);
    QStringList savedWith;
    // Reads the value at the moment of the click, so savedWith tells whether the check came before
    // the save.
    QObject::connect(save, &QPushButton::clicked, [&] { savedWith << date->control->Value(); });
    prompts.answerAnyWith(zv::ui::IDOK);
    showWindow();
    struct Row
    {
        const char *typed;
        const char *saved; // nullptr: the key does not act
        const char *shown;
    } rows[] = {
        {"01/05/19", "01/05/2019", "01/05/2019"}, // a year still being typed is completed first
        {"T-3", nullptr, "01/05/2024"},           // refused: the last date is back, nothing saved
        {"121026", nullptr, "01/05/2024"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.typed);
        date->control->SetValue(QStringLiteral("01/05/2024"));
        date->txtDate->setFocus(Qt::TabFocusReason);
        date->txtDate->selectAll();
        type(QString::fromLatin1(row.typed));
        // Boxes add up over the rows, so a row looks only at those behind this count.
        const qsizetype before = boxes().size();
        savedWith.clear();
        QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::AltModifier);
        if (row.saved) {
            // The button's click comes by way of the event loop, not straight from the key press.
            ASSERT_TRUE(zv::testkit::waitFor([&] { return !savedWith.isEmpty(); }));
            EXPECT_EQ(savedWith, QStringList{QString::fromLatin1(row.saved)});
            EXPECT_EQ(boxes().size(), before);
        } else {
            EXPECT_EQ(boxes().mid(before), QStringList{invalidDate()});
            QTest::qWait(0);
            EXPECT_TRUE(savedWith.isEmpty());
            EXPECT_TRUE(date->txtDate->hasFocus());
        }
        EXPECT_EQ(date->txtDate->text(), QString::fromLatin1(row.shown));
    }
}

TEST_F(tavZvDatEntry, TwoRefusedBoxesNeverPullTheFocusBackAndForth)
{
    prompts.answerAnyWith(zv::ui::IDOK);
    auto other = host();
    showWindow();
    // Both boxes hold text that fails, put there without a check.
    other->txtDate->setText(QStringLiteral("99/99/9999"));
    date->txtDate->setFocus();
    date->txtDate->setText(QStringLiteral("88/88/8888"));
    // The date box loses the focus, refuses 88/88/8888 and asks for the focus back. When it gets
    // it, the other box is left in turn and refuses 99/99/9999. If that one also took the focus
    // back, the two would go on for ever.
    other->txtDate->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return date->txtDate->hasFocus(); }));
    // Taking the focus back made the other box check its text: one box each, then quiet.
    for (int i = 0; i < 5; ++i)
        QTest::qWait(0);
    EXPECT_EQ(boxes().size(), 2);
    EXPECT_TRUE(date->txtDate->hasFocus());
    // Neither box ever held an accepted date, so there is nothing but the empty text to go back
    // to.
    EXPECT_EQ(date->txtDate->text(), QString());
    EXPECT_EQ(other->txtDate->text(), QString());
}

TEST_F(tavZvDatEntry, RequireTimeSetAfterADateMeansOneBoxWhenLeaving)
{
    prompts.answerAnyWith(zv::ui::IDOK);
    auto other = host();
    showWindow();
    date->control->SetValue(QStringLiteral("01/05/2024"));
    // Set after the date was accepted under the old rules; the date stays in the box until
    // something checks it again.
    date->control->SetRequireTime(true);
    date->txtDate->setFocus();
    other->txtDate->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(zv::testkit::waitFor([&] { return date->txtDate->hasFocus(); }));
    QTest::qWait(0);
    // The last accepted text is the same 01/05/2024 and lacks a time too. Putting it back would
    // fail again, so the box is emptied and only one message appears.
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("Missing Time: Time is required.")});
    EXPECT_EQ(date->txtDate->text(), QString());
    EXPECT_FALSE(date->control->Validated());
}

TEST_F(tavZvDatEntry, EnterOnARefusedTextStaysInTheBox)
{
    prompts.answerAnyWith(zv::ui::IDOK);
    date->control->SetValue(QStringLiteral("01/05/2024"));
    date->txtDate->setText(QStringLiteral("02/30/2024"));
    // Built by hand, because the test must ask this very event afterwards whether the box accepted
    // it.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(date->txtDate, &enter);
    EXPECT_TRUE(enter.isAccepted()) << "kept from the form's default button";
    EXPECT_EQ(boxes().size(), 1);
    EXPECT_EQ(date->txtDate->text(), QStringLiteral("01/05/2024"));
}
