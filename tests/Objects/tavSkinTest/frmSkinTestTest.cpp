/*
 * Opens the skin test entry form against a fake host and server, works its controls as a user
 * would, and checks the caret-separated text it sends for saving. A test queues its answers first:
 * one for the lookup an add begins with, a script for the form and one for each message box
 * expected, because they are needed while Execute is still running. Skin tests go out through
 * TAVVSK SET and refusals through TAVREF SET, and both are judged from the fake visit's call log.
 * Later tests lose the connection or the reply, or change the patient, and check what the user is
 * told and how often the save was sent. Tests with a table of rows share one fixture, so they
 * reset logs, handlers and states between rows.
 */
#include "SkinFixture.h"

#include "../FailingStep.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/UpDown.h"
#include "Objects/tavSkinTest/frmSkinTest.h"
#include "testkit/Ink.h"
#include "testkit/Mnemonics.h"
#include "testkit/UserInput.h"

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace zv;
using KepTavSkinTest::frmSkinTest;
using testkit::FakeReply;

// Helpers shared by the tests below. The order in a test matters: records and handlers first, then
// pickTest for an add or editOf for an edit, then execute, and last the checks on what was sent.
class SkinTestForm : public SkinFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it gives the host, the visit and the standard
        // records; the lookup answers are then registered on that visit.
        SkinFixture::SetUp();
        answerLookups();
    }
    // The skin test lookup of an add picks its first row (PPD), or is cancelled.
    void pickTest(bool pick = true)
    {
        // The handler runs later, when Execute opens the lookup, so it holds its own copy of pick;
        // a reference would point at a parameter that is gone by then.
        prompts.onForm(QStringLiteral("frmLookup"), [pick](QDialog &lookup) {
            auto *grid = lookup.findChild<grid::Grid *>(QStringLiteral("fgLookup"));
            // Row 0 is the heading, so a row can be picked only when there are at least two. Row 1
            // is the first line that answerLookups returns for skin tests, "3^^PPD", which is why
            // the saves below carry 3 as the test.
            if (pick && grid && grid->rows() > 1)
                grid->setRow(1);
            click(lookup, pick ? "cmdSelect" : "cmdCancel");
        });
    }
    // Runs Execute with the form's script.
    void execute(frmSkinTest &form, std::function<void(frmSkinTest &)> script)
    {
        // The script has to be registered before Execute, which does not return until the form is
        // done with. The cast relies on the object name: the dialog that answers to "frmSkinTest"
        // is the form itself, so the script can reach its members.
        prompts.onForm(QStringLiteral("frmSkinTest"), [script](QDialog &dialog) { script(static_cast<frmSkinTest &>(dialog)); });
        form.Execute();
    }
    // Gives one character for each event type, in the order current, historical, refusal: "*"
    // enabled and chosen, "1" enabled, "0" disabled. "0*1" thus means that a current test is
    // barred, historical is chosen and a refusal may still be picked. A disabled button reads "0"
    // even if it is checked.
    static QString enabledTypes(const frmSkinTest &f)
    {
        QString out;
        for (QRadioButton *b : f.optType)
            out += b->isEnabled() ? (b->isChecked() ? u'*' : u'1') : u'0';
        return out;
    }
    // The texts keep the order of the box, so a comparison also checks the order, and an empty
    // first entry shows up as "".
    static QStringList results(const frmSkinTest &f)
    {
        QStringList out;
        for (int i = 0; i < f.cboResults->count(); ++i)
            out << f.cboResults->itemText(i);
        return out;
    }
    // A text that is not in the list gives index -1, which leaves the box with no choice instead
    // of failing here; the text must match the entry exactly, in capitals.
    static void selectResult(frmSkinTest &f, const char *text) { f.cboResults->setCurrentIndex(f.cboResults->findText(QString::fromLatin1(text))); }
    // Pieces of a skin test save, counted from 1: 1 visit, 2 historical flag, 4 test, 5 entry, 6
    // event date, 7 place by number, 8 place as text, 9 result letter, 10 reading, 11 date as a
    // number, 12 reader, 13 provider. A refusal goes through the other call and has a layout of
    // its own.
    QString saved(const char *rpc = "TAVVSK SET") const { return visit.lastArgument(QString::fromLatin1(rpc)); }
    // A frmSkinTest of an entry, as the control fills it for an edit.
    static void editOf(frmSkinTest &f, const char *vfile, const char *visit, const char *category, const char *result,
                       const char *reading = "", const char *read = "")
    {
        // A filled entry number makes the form an edit, and an empty one leaves it an add. The
        // reader is not set here, so a test of an entry that was read must fill its name and
        // number itself. The visit date is fixed at 01/10/2024 unless the test overwrites it.
        f.m_sVFileIEN = QString::fromLatin1(vfile);
        f.m_sVisitIEN = QString::fromLatin1(visit);
        f.m_sVisitCat = QString::fromLatin1(category);
        f.m_sResults = QString::fromLatin1(result);
        f.m_sReading = QString::fromLatin1(reading);
        f.m_sDateRead = QString::fromLatin1(read);
        f.m_sVisitDate = QStringLiteral("01/10/2024");
        f.m_sTestIEN = QStringLiteral("3");
        f.m_sTestName = QStringLiteral("PPD");
        f.m_sProvName = QStringLiteral("DR X");
        f.m_sProvIEN = QStringLiteral("30");
    }
};

// With a visit at hand the form offers the three types and starts on a current, pending test,
// which can be saved as it stands because a pending test needs neither reading nor reader.
TEST_F(SkinTestForm, AddingAtTheVisitSavesAPendingTest)
{
    frmSkinTest form;
    pickTest();
    execute(form, [&](frmSkinTest &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Add Skin Test"));
        EXPECT_EQ(enabledTypes(f), QStringLiteral("*11"));
        EXPECT_EQ(results(f), (QStringList{"PENDING", "POSITIVE", "NEGATIVE", "DOUBTFUL", "NO TAKE"}));
        EXPECT_EQ(f.cboResults->currentText(), QStringLiteral("PENDING"));
        EXPECT_TRUE(f.fraCurrent->isHidden());
        EXPECT_TRUE(f.fraHistorical->isHidden());
        EXPECT_EQ(f.txtTest->text(), QStringLiteral("PPD"));
        EXPECT_EQ(f.txtPrv->text(), QStringLiteral("DEMO,USER"));
        EXPECT_EQ(f.lblAdminBy->text(), QStringLiteral("&Administered By"));
        EXPECT_TRUE(f.cmdAdd->isEnabled());
        EXPECT_TRUE(f.cmdAdd->isDefault());
        testkit::clickWithMouse(f.cmdAdd);
    });
    EXPECT_EQ(host.encounter()->prepareCalls(), QList<int>{12});
    // Visit 123, not historical, test 3 and provider 12. The two "@" stand where a result and a
    // reading would go, the entry piece is empty because the test is new, and the date read and
    // the reader are empty too.
    EXPECT_EQ(saved(), QStringLiteral("123^0^7^3^^^^^@^@^^^12"));
}

// The lookup comes before the visit is prepared, so cancelling it must leave the host unasked and
// the server without a save. No script for the form is queued, since none should open.
TEST_F(SkinTestForm, ACancelledTestLookupShowsNoForm)
{
    frmSkinTest form;
    pickTest(false);
    form.Execute();
    EXPECT_TRUE(host.encounter()->prepareCalls().isEmpty());
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVSK SET")), 0);
}

TEST_F(SkinTestForm, WithoutAVisitTheEventIsHistoricalAndNeedsItsResultPlaceAndDate)
{
    // The refused answer to request 12 is what leaves the form without a visit. It then bars the
    // current type and falls back to historical, whose result list starts with an empty entry in
    // place of PENDING, so that Save waits for a real choice.
    host.encounter()->setPrepareResult(12, false);
    frmSkinTest form;
    pickTest();
    execute(form, [&](frmSkinTest &f) {
        EXPECT_EQ(enabledTypes(f), QStringLiteral("0*1"));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Add Historical Skin Test"));
        EXPECT_EQ(f.lblAdminBy->text(), QStringLiteral("&Documented By"));
        EXPECT_EQ(results(f), (QStringList{"", "POSITIVE", "NEGATIVE", "DOUBTFUL", "NO TAKE"}));
        EXPECT_FALSE(f.cmdAdd->isEnabled());
        EXPECT_TRUE(f.opt[1]->isChecked());
        // An outside place: typed and pasted "^", CR and LF never reach the argument.
        QApplication::clipboard()->setText(QStringLiteral("^SCHOOL\r\nNURSE^"));
        // The focus is needed before pasting and typing, so that the text takes the same way into
        // the box as a user's would.
        f.txtLocation->setFocus();
        f.txtLocation->paste();
        QTest::keyClicks(f.txtLocation, QStringLiteral("^"));
        selectResult(f, "POSITIVE");
        // Result and place are filled in by now, but the event date is still missing, so Save must
        // stay off.
        EXPECT_FALSE(f.cmdAdd->isEnabled());
        // A partial date: its month as piece 11.
        f.zvDatEvent->setValue(QStringLiteral("05/2023"));
        // Focus changes reach the boxes only in an active window. Going into the date box and on
        // to the provider makes the form treat the date as entered and left.
        ASSERT_TRUE(testkit::activate(&f));
        f.zvDatEvent->setFocus();
        f.txtPrv->setFocus();
        EXPECT_TRUE(f.cmdAdd->isEnabled());
        click(f, "cmdAdd");
    });
    // Splitting keeps empty pieces, so the count of 13 holds however many fields are blank. The
    // indexes below start at 0: pieces[10] is piece 11.
    const QStringList pieces = saved().split(QLatin1Char('^'));
    ASSERT_EQ(pieces.size(), 13);
    EXPECT_EQ(pieces[0], QString());
    EXPECT_EQ(pieces[1], QStringLiteral("1"));
    EXPECT_EQ(pieces[5], QStringLiteral("05/2023"));
    EXPECT_EQ(pieces[6], QString());
    // Two spaces are right here: both carets of the pasted text and the typed one are dropped,
    // while the CR and the LF each turn into a space.
    EXPECT_EQ(pieces[7], QStringLiteral("SCHOOL  NURSE"));
    EXPECT_EQ(pieces[8], QStringLiteral("P"));
    EXPECT_EQ(pieces[9], QStringLiteral("0"));
    // The year is counted from 1700 and a missing day is 00: 2023 - 1700 = 323, then 05, then 00.
    // Piece 6 carries the same date as the text "05/2023".
    EXPECT_EQ(pieces[10], QStringLiteral("3230500"));
}

// The outside place is the visit's outside location: what does not fit, typed or pasted, is
// named in a tip under the box, and so is a "^" it cannot hold; nothing is cut unseen at save.
TEST_F(SkinTestForm, TheOutsidePlaceTellsItsLimitAndACaretAsTheyAreTyped)
{
    host.encounter()->setPrepareResult(12, false);
    frmSkinTest form;
    pickTest();
    execute(form, [&](frmSkinTest &f) {
        ASSERT_TRUE(testkit::activate(&f));
        ASSERT_TRUE(f.opt[1]->isChecked());
        f.txtLocation->setFocus();
        ASSERT_TRUE(f.txtLocation->hasFocus());
        const QString fifty(50, u'x');
        QTest::keyClicks(f.txtLocation, fifty);
        // A known tip is put up first, so the text read after the next keys must come from the box
        // and cannot be left from the fifty characters before.
        QToolTip::showText(QPoint(0, 0), QStringLiteral("before"), &f);
        QTest::keyClicks(f.txtLocation, QStringLiteral("yz"));
        EXPECT_EQ(f.txtLocation->text(), fifty);
        // The count belongs to the last input, not to the sum: "y" and "z" arrive as two keys, and
        // each of them leaves out 1. The paste below arrives as one input of 60, so its tip says
        // 10.
        EXPECT_EQ(QToolTip::text(), QStringLiteral("50 of 50 characters: no more fit, 1 left out"));
        f.txtLocation->clear();
        QApplication::clipboard()->setText(QString(60, u'p'));
        f.txtLocation->paste();
        EXPECT_EQ(f.txtLocation->text(), QString(50, u'p'));
        EXPECT_EQ(QToolTip::text(), QStringLiteral("50 of 50 characters: no more fit, 10 left out"));
        f.txtLocation->clear();
        QTest::keyClicks(f.txtLocation, QStringLiteral("Clinic^A"));
        EXPECT_EQ(f.txtLocation->text(), QStringLiteral("ClinicA"));
        // The "A" typed after the caret fits, yet the tip about the caret must still stand, or a
        // quick typist would miss it.
        EXPECT_EQ(QToolTip::text(), QStringLiteral("The character \"^\" cannot be used here and was removed."));
        QToolTip::hideText();
        selectResult(f, "POSITIVE");
        f.zvDatEvent->setValue(QStringLiteral("06/2020"));
        f.txtPrv->setFocus();
        ASSERT_TRUE(f.cmdAdd->isEnabled());
        click(f, "cmdAdd");
    });
    // Sections count from 0, so 7 is piece 8, the place as text.
    EXPECT_EQ(saved().section(u'^', 7, 7), QStringLiteral("ClinicA"));
}

// Letters typed into a refusal's event date are no date: Save stays off, and leaving the box
// says why and empties it.
TEST_F(SkinTestForm, ARefusalsEventDateOfLettersIsNoDateToSave)
{
    frmSkinTest form;
    pickTest();
    execute(form, [&](frmSkinTest &f) {
        ASSERT_TRUE(testkit::activate(&f));
        f.optType[2]->setChecked(true);
        ASSERT_EQ(f.windowTitle(), QStringLiteral("Add Skin Test Refusal"));
        // The date control wraps a line edit. The test types into that inner box, because setting
        // a value on the control would pass by the keys and the leaving of the box, which are what
        // is tested.
        auto *box = f.zvDatEvent->findChild<QLineEdit *>();
        ASSERT_TRUE(box);
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClicks(box, QStringLiteral("nandonandon"));
        EXPECT_FALSE(f.cmdAdd->isEnabled()) << "no date, no Save";
        // The answer is queued only after the typing, so the box about the invalid date belongs to
        // leaving the field and not to a key. That no answer is left unused afterwards shows that
        // the box did come.
        prompts.answer(ui::IDOK, QStringLiteral("Date entered is invalid"), QStringLiteral("Invalid Date"));
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_TRUE(prompts.unused().isEmpty()) << "leaving the box checks it";
        EXPECT_EQ(box->text(), QString());
        EXPECT_TRUE(f.isVisible());
        // Leaving the box has emptied it, so the form is back to a refusal without a date and Save
        // is still off.
        EXPECT_FALSE(f.cmdAdd->isEnabled());
        click(f, "cmdCancel");
    });
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVREF SET")), 0);
}

TEST_F(SkinTestForm, AHistoricalVisitGivesItsDateAndTheFacility)
{
    // Category "E" makes the visit itself historical. The form then locks the type to historical
    // and takes the date and the place from the visit and the facility, so only the result is left
    // to choose.
    host.encounter()->setVisitCategory(QStringLiteral("E"));
    host.encounter()->setVisitDate(com::toOleDate(QDateTime(QDate(2020, 6, 1), QTime(8, 0))));
    frmSkinTest form;
    pickTest();
    execute(form, [&](frmSkinTest &f) {
        EXPECT_EQ(enabledTypes(f), QStringLiteral("0*0"));
        EXPECT_EQ(f.zvDatEvent->value(), QStringLiteral("06/01/2020"));
        EXPECT_EQ(f.txtLocation->text(), QStringLiteral("DEMO HOSPITAL"));
        EXPECT_TRUE(f.opt[0]->isChecked());
        selectResult(f, "NO TAKE");
        EXPECT_TRUE(f.fraReading->isHidden());
        click(f, "cmdAdd");
    });
    // The facility goes out by its number 500 in piece 7, and piece 8 stays empty; an outside
    // place does the reverse. NO TAKE is sent as "O" with reading 0, and the date appears twice,
    // as 06/01/2020 and as 3200601 (2020 - 1700 = 320).
    EXPECT_EQ(saved(), QStringLiteral("123^1^7^3^^06/01/2020^500^^O^0^3200601^^12"));
}

// The rows run in order on one open form, so each starts from the reading the row before left.
// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. A value over the top, such as 55,
// comes down to 40 without a box, while a negative result stops at 14 and says so.
TEST_F(SkinTestForm, TheReadingIsAWholeNumberWithinItsRange)
{
    struct Case
    {
        const char *result;
        const char *entered; // typed over the box's text, or set whole (with a ".")
        const char *box;     // the message part, "" none
        const char *title;
        const char *shown;
    } cases[] = {
        {"POSITIVE", "-", "The reading must be between 0 and 14 millimeters.", "Invalid Reading - [-]", "0"},
        {"POSITIVE", "55", "", "", "40"},
        {"NEGATIVE", "14", "", "", "14"}, // the largest negative reading
        {"NEGATIVE", "15", "If the result is negative, the reading must be less than 15 mm.", "Invalid Reading", "14"},
        {"POSITIVE", "2.5", "", "", "2"},
        {"POSITIVE", "3.5", "", "", "4"},
        {"DOUBTFUL", "7", "", "", "7"},
    };
    frmSkinTest form;
    pickTest();
    execute(form, [&](frmSkinTest &f) {
        for (const Case &row : cases) {
            SCOPED_TRACE(row.entered);
            selectResult(f, row.result);
            // An answer is queued only for rows that expect a box. The clock moves on while that
            // box is open, so a timer that fires behind it must not disturb the reading being
            // corrected.
            if (*row.box)
                prompts.answer(ui::IDOK, QString::fromLatin1(row.box), QString::fromLatin1(row.title))
                    .during([&] { clock.advance(1000); });
            // Typed keys change the box one at a time, so the form would see "2." before "2.5".
            // Setting the text whole hands it the fraction in a single change.
            if (QByteArray(row.entered).contains('.')) {
                f.txtNumRead->setText(QString::fromLatin1(row.entered));
            } else {
                // Selecting the old text lets the first key replace it; otherwise "14" would be
                // added to what the last row left.
                f.txtNumRead->selectAll();
                QTest::keyClicks(f.txtNumRead, QString::fromLatin1(row.entered));
            }
            EXPECT_EQ(f.txtNumRead->text(), QString::fromLatin1(row.shown));
            // The box and the up-down hold the same number in two places and must agree after a
            // correction too, or the next arrow click would step from a stale value.
            EXPECT_EQ(f.udNumRead->value(), QString::fromLatin1(row.shown).toInt());
        }
        // The first reading filled the date read and the reader.
        EXPECT_EQ(f.zvDatRead->value(), QStringLiteral("01/15/2024"));
        EXPECT_EQ(f.txtReader->text(), QStringLiteral("DEMO,USER"));
        // The up-down writes its value into the box.
        f.udNumRead->upArrow()->click();
        EXPECT_EQ(f.txtNumRead->text(), QStringLiteral("8"));
        click(f, "cmdAdd");
    });
    // The last row left 7 and the arrow made it 8, which is what is sent with "D" for DOUBTFUL.
    // The date read 01/15/2024 becomes 3240115, and both reader and provider are 12, the user who
    // was filled in.
    EXPECT_EQ(saved(), QStringLiteral("123^0^7^3^^^^^D^8^3240115^12^12"));
}

// Asks EnableSave directly for sets of fields. A pending test needs nothing more, while a test
// with a result needs a reader, and this holds for NO TAKE as well, although it has no reading.
TEST_F(SkinTestForm, SaveFollowsTheTypeAndTheResult)
{
    frmSkinTest form;
    pickTest();
    execute(form, [&](frmSkinTest &f) {
        struct Case
        {
            const char *result;
            const char *reader;
            const char *reading;
            bool on;
        } cases[] = {
            {"PENDING", "", "", true},       {"POSITIVE", "", "5", false}, {"POSITIVE", "DR READER", "5", true},
            {"NO TAKE", "DR READER", "", true}, {"NO TAKE", "", "", false},
        };
        for (const Case &row : cases) {
            SCOPED_TRACE(row.result);
            selectResult(f, row.result);
            // Blocking the box's signals keeps the reading from setting off the form's own work,
            // such as filling in the reader, so that EnableSave judges the fields as the row gives
            // them.
            const QSignalBlocker block(f.txtNumRead);
            f.txtNumRead->setText(QString::fromLatin1(row.reading));
            f.txtReader->setText(QString::fromLatin1(row.reader));
            EXPECT_EQ(f.EnableSave(), row.on);
        }
        // A refusal needs only its date.
        f.optType[2]->setChecked(true);
        // Choosing the refusal type replaces the result list, so there is a single result and the
        // date becomes the one thing Save waits for.
        EXPECT_EQ(results(f), QStringList{"REFUSED"});
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Add Skin Test Refusal"));
        EXPECT_FALSE(f.EnableSave());
        f.zvDatEvent->setValue(QStringLiteral("01/14/2024"));
        EXPECT_TRUE(f.EnableSave());
        click(f, "cmdAdd");
    });
    // A refusal has its own layout: entry (empty for a new one), kind, test, patient, date, an
    // empty piece, provider and "R". Its date goes out as the text that was entered, not as a
    // number.
    EXPECT_EQ(saved("TAVREF SET"), QStringLiteral("^SKIN TEST^3^7^01/14/2024^^12^R"));
}

TEST_F(SkinTestForm, OnlyADateTheUserEntersIsHeldAgainstTheBirthDate)
{
    frmSkinTest form;
    editOf(form, "81", "", "", "REFUSED");
    // This date lies before the patient's birth on purpose. It comes from the entry and not from
    // the user, so opening the form must neither refuse nor clear it.
    form.m_sVisitDate = QStringLiteral("01/01/1970");
    execute(form, [&](frmSkinTest &f) {
        // Set-up's date stands.
        EXPECT_EQ(f.zvDatEvent->value(), QStringLiteral("01/01/1970"));
        EXPECT_EQ(enabledTypes(f), QStringLiteral("00*"));
        EXPECT_FALSE(f.fraHistorical->isEnabled());
        // The frame of an edited refusal starts disabled, and a disabled box cannot take the
        // focus; the test opens the frame to enter dates as a user would.
        f.fraHistorical->setEnabled(true);
        // A server event and a tick come while the box is open.
        prompts.answer(ui::IDOK, QStringLiteral("The date cannot be before the patient's birth date."), QStringLiteral("Invalid Before DOB"))
            .during([&] {
                session().fireServerEvent(QStringLiteral("TKC.7.SK"));
                clock.advance(3000);
            });
        // A full date before the birth is refused: the box comes up once, and after it the field
        // is empty, not back at the date before.
        f.zvDatEvent->setValue(QStringLiteral("02/01/1980"));
        EXPECT_EQ(f.zvDatEvent->value(), QString());
        // A month that holds the birth, and a year alone, are not refused.
        f.zvDatEvent->setValue(QStringLiteral("03/1980"));
        EXPECT_EQ(f.zvDatEvent->value(), QStringLiteral("03/1980"));
        // A year alone passes even when it is earlier than the birth: 1979 stays, though
        // 02/01/1980 was refused above.
        f.zvDatEvent->setValue(QStringLiteral("1979"));
        EXPECT_EQ(f.zvDatEvent->value(), QStringLiteral("1979"));
        ASSERT_TRUE(testkit::activate(&f));
        f.zvDatEvent->setFocus();
        f.txtPrv->setFocus();
        click(f, "cmdAdd");
    });
    EXPECT_EQ(saved("TAVREF SET"), QStringLiteral("81^SKIN TEST^3^7^1979^^30^R"));
}

TEST_F(SkinTestForm, EditingKeepsTheTypeAndReadsTheEntry)
{
    frmSkinTest form;
    // The result is given in mixed case and the reading with a fraction, as an entry may hold
    // them. The form finds NEGATIVE whatever the case and cuts 4.7 to 4; it does not round it to
    // 5.
    editOf(form, "72", "99", "A", "Negative", "4.7", "06/03/2023");
    form.m_sReaderName = QStringLiteral("DR READER");
    form.m_sReaderIEN = QStringLiteral("41");
    execute(form, [&](frmSkinTest &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Edit Skin Test"));
        EXPECT_EQ(enabledTypes(f), QStringLiteral("*00"));
        EXPECT_EQ(f.cboResults->currentText(), QStringLiteral("NEGATIVE"));
        EXPECT_EQ(f.txtNumRead->text(), QStringLiteral("4"));
        EXPECT_EQ(f.zvDatRead->value(), QStringLiteral("06/03/2023"));
        EXPECT_TRUE(f.cmdAdd->isEnabled());
        click(f, "cmdAdd");
    });
    // An edit keeps what it was opened with: its own visit 99 and not the 123 an add gets, entry
    // 72 in piece 5, reader 41 and provider 30.
    EXPECT_EQ(saved(), QStringLiteral("99^0^7^3^72^^^^N^4^3230603^41^30"));
}

TEST_F(SkinTestForm, AFailedOrRefusedSaveKeepsTheFormOpenAndEscDoesNothing)
{
    frmSkinTest form;
    pickTest();
    execute(form, [&](frmSkinTest &f) {
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
        // The two ways a save can go wrong: first the call itself fails, then the call succeeds
        // but its reply begins with -1 and gives the reason in the second piece. Both must leave
        // the form open with Save enabled, so the user can try again.
        visit.onFailure(QStringLiteral("TAVVSK SET"), QStringLiteral("link down"));
        prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVSK SET"));
        click(f, "cmdAdd");
        EXPECT_TRUE(f.isVisible());
        visit.onText(QStringLiteral("TAVVSK SET"), QStringLiteral("-1^Visit is locked"));
        prompts.answer(ui::IDOK, QStringLiteral("Visit is locked"), QStringLiteral("Cannot Save Record"));
        click(f, "cmdAdd");
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.cmdAdd->isEnabled());
        click(f, "cmdCancel");
    });
    // One call for each press of Save: the form does not repeat a failed save by itself.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVSK SET")), 2);
}

// The connection given up before the save went out (the user declined to reconnect during the
// call), or before Save was pressed: nothing was stored, and the form says so once, naming the
// way back, and stays open with its entries for Save once signed on; no second call is tried.
TEST_F(SkinTestForm, ASaveNotSentWhileSignedOffSaysSoOnceAndKeepsTheForm)
{
    // The session tells the form where its sign-on command is found; the message must quote this
    // text as the way back.
    session().SetProperty(zv::SignOnAgainKey(), QStringLiteral("Session > Sign On Again..."));
    const QString told = QStringLiteral("The connection to the server is gone, so the PPD skin test was not sent: nothing was "
                                        "stored. Cancel this form, sign on again (Session > Sign On Again...), then add it "
                                        "again.");
    // The boxes are listed in the order they appear. A connection lost during the call brings the
    // failed call's own box first and then the explanation; one already gone when Save is pressed
    // brings the explanation alone, and no call goes out.
    const struct
    {
        const char *name;
        bool goneBefore; // signed off before Save, else during the call
        QStringList boxes;
        int sent;
    } rows[] = {
        {"lost during the call", false, {"Error in remote procedure call: TAVVSK SET", told}, 1},
        {"lost before Save", true, {told}, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().setConnectionState(1);
        // The state drops inside the call, so the form still sees a live connection when it starts
        // the save and a dead one when it handles the failure.
        visit.on(QStringLiteral("TAVVSK SET"), [this](const testkit::FakeCall &) {
            session().setConnectionState(0);
            return FakeReply::failure(QStringLiteral("not connected, nothing was sent"));
        });
        visit.clearLog();
        prompts.clearShown();
        for (const QString &box : row.boxes)
            prompts.answer(ui::IDOK, box);
        frmSkinTest form;
        pickTest();
        bool open = false;
        execute(form, [&](frmSkinTest &f) {
            if (row.goneBefore)
                session().setConnectionState(0);
            click(f, "cmdAdd");
            open = f.isVisible();
            if (f.isVisible())
                click(f, "cmdCancel");
        });
        EXPECT_TRUE(open);
        EXPECT_EQ(prompts.messages().size(), row.boxes.size()) << prompts.messages().join(u'|').toStdString();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVSK SET")), row.sent);
        // The list is not read back, because a save that was not sent cannot have been stored and
        // there is nothing to look for.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVSK GET")), 0);
    }
    session().setConnectionState(1);
}

// A save whose reply was lost may have been done: the form reads the patient's skin tests again.
// On file, it closes; known not to be there, it stays for Save to send it again; when the read
// fails too, Save looks first and sends only what is not there.
TEST_F(SkinTestForm, ASaveWhoseReplyIsLostIsLookedForAndNeverSentTwice)
{
    enum Type { Current, Historical, Refusal, Edit, Reading };
    const QString unclear = QStringLiteral("cannot be told whether the PPD skin test was stored");
    // The field ran tells whether the server stored the first save although its reply was lost,
    // readFailures how many reads of the list fail after it, told the boxes in order, and sent how
    // many saves may go out in all. Where the entry is stored, sent must be 1.
    const struct
    {
        const char *name;
        Type type;
        bool ran;
        int readFailures;
        QStringList told;
        int sent;
    } rows[] = {
        {"a new one, stored", Current, true, 0, {"The server did not answer, but the PPD skin test is on file."}, 1},
        {"a new one, not stored", Current, false, 0,
         {"The server did not answer, and the PPD skin test is not on file: nothing was stored. You can save it again."}, 2},
        {"a new one, stored, read at the second Save", Current, true, 1, {unclear, "but the PPD skin test is on file."}, 1},
        {"a new one, the server unread twice", Current, true, 2, {unclear, unclear}, 1},
        {"a historical one, stored", Historical, true, 0, {"but the PPD skin test is on file."}, 1},
        {"a historical one, not stored", Historical, false, 0, {"the PPD skin test is not on file"}, 2},
        {"a refusal, stored", Refusal, true, 0, {"but the refusal of the PPD skin test is on file."}, 1},
        {"a refusal, not stored", Refusal, false, 0, {"the refusal of the PPD skin test is not on file"}, 2},
        {"a reading, stored", Edit, true, 0, {"but the PPD skin test is on file."}, 1},
        {"a reading, not stored", Edit, false, 0, {"the PPD skin test is not on file"}, 2},
        // The result as it was: the reading alone tells the change from the entry before.
        {"a reading changed alone, stored", Reading, true, 0, {"but the PPD skin test is on file."}, 1},
        {"a reading changed alone, not stored", Reading, false, 0, {"the PPD skin test is not on file"}, 2},
    };
    // The server keeps what the form stores, as the list gives it back.
    int next = 8001;
    // Plays the server's part: turns the pieces of a save into a row of the list. Without it the
    // form would look for its entry in a list that does not change, and a stored save could not be
    // found.
    const auto keep = [&](const QString &rpc, const QStringList &a) {
        if (rpc == QLatin1String("TAVREF SET")) {
            imm.skinTests << refusal({{2, QString::number(next++)}, {5, a.value(2)}, {6, "PPD"}, {7, a.value(6)}, {9, a.value(4)},
                                      {11, "REFUSED"}});
            return;
        }
        // A pending test sends "@", which is not in this table, so its result comes back empty, as
        // in the standard pending record.
        const QString result = QHash<QString, QString>{{"P", "POSITIVE"}, {"N", "NEGATIVE"}, {"D", "DOUBTFUL"}, {"O", "NO TAKE"}}
                                   .value(a.value(8));
        const bool historical = a.value(1) == QLatin1String("1");
        const QString entry = a.value(4).isEmpty() ? QString::number(next++) : a.value(4);
        // An edit replaces its row: the pattern skips the date piece and matches the entry number
        // after it. If the old row stayed, the server would hold entry 72 twice and the count at
        // the end would be off.
        for (const QString &old : imm.skinTests.filter(QRegularExpression(QStringLiteral("^S\\^[^^]*\\^") + entry + QStringLiteral("\\^"))))
            imm.skinTests.removeAll(old);
        // The day read as a date text; a historical event's own date in its place.
        const QString day = a.value(10);
        // Turns 3230603 back into 06/03/2023: 323 + 1700 gives the year, then come two digits each
        // for month and day. An empty date is not 7 long and stays empty.
        const QString read = day.size() == 7 ? day.mid(3, 2) + u'/' + day.mid(5, 2) + u'/' + QString::number(day.left(3).toInt() + 1700)
                                             : QString();
        const QString reading = a.value(9) == QLatin1String("@") ? QString() : a.value(9);
        imm.skinTests << skinTest({{2, historical ? a.value(5) : QStringLiteral("01/15/2024")}, {3, entry}, {4, a.value(7)}, {5, result},
                                   {6, reading}, {7, historical ? a.value(5) : read}, {8, "PPD"}, {9, a.value(3)},
                                   {11, a.value(12) + QStringLiteral("~DR")}, {12, a.value(11).isEmpty() ? QString() : a.value(11) + QStringLiteral("~DR READER")},
                                   {13, historical ? QStringLiteral("98") : a.value(0)}, {14, historical ? "E" : "A"},
                                   {15, a.value(6).isEmpty() ? QString() : a.value(6) + QStringLiteral("~CLINIC")}});
    };
    // The list's usual handler is taken once, before the loop. Taken inside, it would be the
    // wrapper of the row before, whose failure counter no longer exists.
    const auto records = visit.handler(QStringLiteral("TAVVSK GET"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imm.skinTests = standardRecords();
        const QString rpc = row.type == Refusal ? QStringLiteral("TAVREF SET") : QStringLiteral("TAVVSK SET");
        const auto answer = visit.handler(rpc);
        // The counter starts at 0 for each row. The first save loses its reply and is stored only
        // if the row says it ran; a second one is stored and answered with "1". A row that did not
        // run therefore ends with two calls but one stored entry.
        visit.on(rpc, [&, calls = 0](const testkit::FakeCall &call) mutable {
            const QStringList a = testkit::VisitFixture::argumentText(call.params).split(u'^');
            if (++calls > 1 || row.ran)
                keep(rpc, a);
            return calls > 1 ? FakeReply::text(QStringLiteral("1")) : FakeReply::lost();
        });
        int failures = 0;
        visit.on(QStringLiteral("TAVVSK GET"), [&](const testkit::FakeCall &call) {
            if (failures > 0) {
                --failures;
                return FakeReply::failure(QStringLiteral("connection lost"));
            }
            return records(call);
        });
        host.encounter()->setVisitCategory(row.type == Historical ? QStringLiteral("E") : QStringLiteral("A"));
        visit.clearLog();
        prompts.clearShown();
        answerTold(prompts, row.told);
        frmSkinTest form;
        // The control's list: a pending PPD at the same visit is another entry, not the new one.
        form.setKnownEntries({"S^71", "S^72", "S^73", "R^81"});
        if (row.type == Edit || row.type == Reading) {
            editOf(form, "72", "99", "A", "NEGATIVE", "4", "06/03/2023");
            form.m_sReaderName = QStringLiteral("DR READER");
            form.m_sReaderIEN = QStringLiteral("41");
        } else {
            pickTest();
        }
        execute(form, [&](frmSkinTest &f) {
            // The failures are armed only once the form is open, so they hit the reads that follow
            // the lost save and not an earlier one.
            failures = row.readFailures;
            if (row.type == Historical)
                selectResult(f, "NEGATIVE");
            if (row.type == Edit)
                selectResult(f, "POSITIVE"); // read since: the change shows in the list
            if (row.type == Reading)
                f.txtNumRead->setText(QStringLiteral("12"));
            if (row.type == Refusal) {
                f.optType[2]->setChecked(true);
                f.zvDatEvent->setValue(QStringLiteral("01/14/2024"));
            }
            ASSERT_TRUE(f.cmdAdd->isEnabled());
            click(f, "cmdAdd");
            // A form still open means that the save was not confirmed, so Save is pressed again.
            // In the row read at the second Save, this press finds the entry on file and closes
            // the form without sending. With the server unread twice the form stays open, and
            // Cancel ends the row.
            if (f.isVisible())
                click(f, "cmdAdd");
            if (f.isVisible())
                click(f, "cmdCancel");
        });
        EXPECT_EQ(prompts.messages().size(), row.told.size()) << prompts.messages().join(u'|').toStdString();
        EXPECT_EQ(visit.countOf(rpc), row.sent);
        // The server holds the entry once, whatever was lost.
        const QString kind = row.type == Refusal ? QStringLiteral("R^") : QStringLiteral("S^");
        // The standard records hold three skin tests and one refusal. An edit must leave three, a
        // new skin test makes four, and a new refusal makes two; one more would mean the entry was
        // stored twice.
        EXPECT_EQ(imm.skinTests.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(kind))).size(),
                  row.type == Edit || row.type == Reading ? 3 : row.type == Refusal ? 2 : 4);
        // Gives the save call its usual handler back, as the one set above refers to this row's
        // variables.
        visit.on(rpc, answer);
    }
    host.encounter()->setVisitCategory(QStringLiteral("A"));
}

TEST_F(SkinTestForm, AnErrorReplyWithoutAMessageNamesWhatWasRefused)
{
    const struct
    {
        const char *name;
        const char *rpc;
        bool refusal;
        const char *told;
    } rows[] = {
        {"a skin test", "TAVVSK SET", false, "The PPD skin test was refused by the server (error 1), which gave no reason."},
        {"a refusal", "TAVREF SET", true, "Saving the refusal of the PPD skin test was refused by the server (error 1)"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A bare "-1" has no second piece to show as the reason, so the form has to word the
        // message itself: what was refused, and the error number without its sign.
        visit.onText(QString::fromLatin1(row.rpc), QStringLiteral("-1"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("Cannot Save Record"));
        frmSkinTest form;
        pickTest();
        execute(form, [&](frmSkinTest &f) {
            if (row.refusal) {
                f.optType[2]->setChecked(true);
                f.zvDatEvent->setValue(QStringLiteral("01/14/2024"));
            }
            click(f, "cmdAdd");
            EXPECT_TRUE(f.isVisible()) << "nothing was saved: the form stays";
            click(f, "cmdCancel");
        });
    }
}

TEST_F(SkinTestForm, ACurrentEventWithoutAVisitAsksForOne)
{
    frmSkinTest form;
    editOf(form, "72", "", "A", "PENDING");
    // With the visit and the entry number empty the form is an add, so it starts with the lookup
    // that pickTest answers below.
    form.m_sVisitIEN.clear();
    form.m_sVFileIEN.clear();
    pickTest();
    // Request 40 is the one the form makes at Save when the entry has no visit; 12 is the one made
    // at set-up and still succeeds here.
    host.encounter()->setPrepareResult(40, false);
    execute(form, [&](frmSkinTest &f) {
        // The host prepared a visit at set-up, but the entry names none: Save asks for one.
        f.m_sVisitIEN.clear();
        prompts.answer(ui::IDOK, QStringLiteral("active visit has not been selected"), QStringLiteral("Active Visit Not Selected"));
        click(f, "cmdAdd");
        EXPECT_TRUE(f.isVisible());
        host.encounter()->setPrepareResult(40, true);
        click(f, "cmdAdd");
    });
    // One request at set-up, then one for each press of Save. The first press is refused and sends
    // nothing; the second gets visit 123, which the save then carries.
    EXPECT_EQ(host.encounter()->prepareCalls(), (QList<int>{12, 40, 40}));
    EXPECT_EQ(saved().section(QLatin1Char('^'), 0, 0), QStringLiteral("123"));
}

TEST_F(SkinTestForm, EachAccessKeyReachesOneControlWhateverTheEventType)
{
    frmSkinTest form;
    pickTest();
    execute(form, [&](frmSkinTest &f) {
        // The event type changes which frames and captions are shown, so a letter that is free
        // under one type may clash under another; hence the check after each switch.
        for (int type = 0; type < 3; ++type) {
            SCOPED_TRACE(type);
            f.optType[type]->click();
            EXPECT_EQ(testkit::duplicateMnemonics(f), QStringList());
        }
        EXPECT_EQ(f.cmdAdd->text(), QStringLiteral("&Save")) << "Alt+S saves";
        f.cmdCancel->click();
    });
    // An edit of a test that was read shows its reading too.
    frmSkinTest edit;
    // An add at its start hides the reading, so a clash with its captions would go unseen above.
    // An entry with a result opens with the reading shown.
    editOf(edit, "72", "99", "A", "Negative", "4.7", "06/03/2023");
    execute(edit, [&](frmSkinTest &f) {
        EXPECT_TRUE(f.fraCurrent->isVisibleTo(&f));
        EXPECT_EQ(testkit::duplicateMnemonics(f), QStringList());
        f.cmdCancel->click();
    });
}

// Every caption shows whole, whichever event type lays the form out, in the form the control's
// Add opens: each label draws as much ink as its caption drawn with room to spare. (Drawn as Qt
// draws an access key, "Skin &Test" lost its kerning and the right half of its last "t".)
TEST_F(SkinTestForm, EachLabelShowsItsWholeCaptionWhateverTheEventType)
{
    keptavSK &c = makeControl();
    c.resize(900, 400);
    c.show();
    pickTest();
    QStringList cut;
    // The form is opened by the control and not by the test, so the script is queued by name
    // before Add is chosen below. What it finds is gathered in cut and checked once the form has
    // closed.
    prompts.onForm(QStringLiteral("frmSkinTest"), [&](QDialog &dialog) {
        auto &f = static_cast<frmSkinTest &>(dialog);
        for (int type = 0; type < 3; ++type) {
            f.optType[type]->click();
            QCoreApplication::processEvents(); // the new layout takes its size
            for (QLabel *label : f.findChildren<QLabel *>()) {
                // A hidden label has not been laid out for this type, and one without text has
                // nothing to cut.
                if (!label->isVisibleTo(&f) || label->text().isEmpty())
                    continue;
                // The copy has the same text, font, alignment and height but 40 pixels more width.
                // If the caption is clipped in the form, the label draws less ink than the copy.
                QLabel roomy(label->text());
                roomy.setFont(label->font());
                roomy.setAlignment(label->alignment());
                roomy.setBuddy(label->buddy()); // the access key drawn as in the form
                roomy.resize(label->width() + 40, label->height());
                if (testkit::inkOf(*label) < testkit::inkOf(roomy))
                    cut << QString::number(type) + QLatin1Char(' ') + label->text();
            }
        }
        f.cmdCancel->click();
    });
    c.mnuCmd_Click(0);
    EXPECT_EQ(cut, QStringList());
}

// A save that reached the server and was never run: the skin tests read back hold what they held.
// Every field the save sends is compared, so an edit of any one of them alone (the date read
// among them) is known not to be on file, and the form stays for Save; unchanged, it is on file.
TEST_F(SkinTestForm, ANeverRunEditOfAnyOneFieldIsNotTakenForOnFile)
{
    enum Kind { Read, Historical, Refused };
    // Typing into a name box opens the lookup, whose one provider is DR READER, number 41. The
    // entries below use 30 as provider and 42 as reader, so picking 41 is a real change in both
    // boxes.
    const auto lookUp = [this](QLineEdit *box) {
        prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &lookup) { click(lookup, "cmdSelect"); });
        testkit::typeInto(box, QStringLiteral("dr"));
    };
    // With nothing changed the list already holds what the save would have stored, so the form may
    // report it as on file although the call did not run. Each other row changes one field, and
    // that field alone must tell the two apart.
    const struct
    {
        const char *name;
        Kind kind;
        std::function<void(frmSkinTest &)> change;
        bool onFile;
    } rows[] = {
        {"a reading, nothing changed", Read, [](frmSkinTest &) {}, true},
        {"the result", Read, [](frmSkinTest &f) { selectResult(f, "POSITIVE"); }, false},
        {"the reading", Read, [](frmSkinTest &f) { f.txtNumRead->setText(QStringLiteral("5")); }, false},
        {"the date read", Read, [](frmSkinTest &f) { f.zvDatRead->setValue(QStringLiteral("06/04/2023")); }, false},
        {"the reader", Read, [&](frmSkinTest &f) { lookUp(f.txtReader); }, false},
        {"the provider", Read, [&](frmSkinTest &f) { lookUp(f.txtPrv); }, false},
        {"a historical one, nothing changed", Historical, [](frmSkinTest &) {}, true},
        {"a historical one's event date", Historical, [](frmSkinTest &f) { f.zvDatEvent->setValue(QStringLiteral("06/2000")); }, false},
        {"a historical one's place", Historical, [](frmSkinTest &f) { f.txtLocation->setText(QStringLiteral("TOWN CLINIC")); }, false},
        {"a refusal, nothing changed", Refused, [](frmSkinTest &) {}, true},
        {"a refusal's date", Refused, [](frmSkinTest &f) { f.zvDatEvent->setValue(QStringLiteral("01/14/2024")); }, false},
        {"a refusal's provider", Refused, [&](frmSkinTest &f) { lookUp(f.txtPrv); }, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // These rows must match the forms filled in below field by field, or a difference of the
        // set-up would hide the one that is tested.
        imm.skinTests = {
            skinTest({{2, "06/01/2023"}, {3, "72"}, {5, "NEGATIVE"}, {6, "4"}, {7, "06/03/2023"}, {8, "PPD"}, {9, "3"},
                      {11, "30~DR X"}, {12, "42~DR OTHER"}, {13, "99"}, {14, "A"}, {15, "5~CLINIC"}}),
            skinTest({{2, "05/2000"}, {3, "73"}, {4, "SCHOOL CLINIC"}, {5, "POSITIVE"}, {6, "0"}, {8, "TINE"}, {9, "4"},
                      {11, "30~DR X"}, {13, "98"}, {14, "E"}}),
            refusal({{2, "81"}, {5, "3"}, {6, "PPD"}, {7, "30"}, {8, "DR X"}, {9, "01/15/2024"}, {11, "REFUSED"}}),
        };
        const QStringList before = imm.skinTests;
        const QString rpc = row.kind == Refused ? QStringLiteral("TAVREF SET") : QStringLiteral("TAVVSK SET");
        // The save fails as one whose reply is lost, while the server does nothing with it, so the
        // list read back is the old one.
        session().neverRun(rpc);
        visit.clearLog();
        prompts.clearShown();
        const QString what = row.kind == Refused ? QStringLiteral("the refusal of the PPD skin test")
            : row.kind == Historical             ? QStringLiteral("the TINE skin test")
                                                 : QStringLiteral("the PPD skin test");
        prompts.answer(ui::IDOK, row.onFile ? LostReplyStored(what) : LostReplyNotStored(what), modShared::LostReplyTitle());
        frmSkinTest form;
        if (row.kind == Read) {
            editOf(form, "72", "99", "A", "NEGATIVE", "4", "06/03/2023");
            form.m_sReaderName = QStringLiteral("DR OTHER");
            form.m_sReaderIEN = QStringLiteral("42");
        } else if (row.kind == Historical) {
            // The date of a historical event, 05/2000, is handed over as the date read, since
            // editOf leaves the visit date at 01/10/2024.
            editOf(form, "73", "98", "E", "POSITIVE", "", "05/2000");
            form.m_sTestIEN = QStringLiteral("4");
            form.m_sTestName = QStringLiteral("TINE");
            form.m_sLocName = QStringLiteral("SCHOOL CLINIC");
            form.m_sOtherLocation = QStringLiteral("SCHOOL CLINIC");
        } else {
            editOf(form, "81", "", "", "REFUSED");
            // A refusal's date is its visit date, so it is set to the 01/15/2024 of record 81;
            // with the date from editOf the unchanged row would look changed.
            form.m_sVisitDate = QStringLiteral("01/15/2024");
        }
        bool stayed = false;
        execute(form, [&](frmSkinTest &f) {
            row.change(f);
            click(f, "cmdAdd");
            stayed = f.isVisible();
            if (stayed)
                click(f, "cmdCancel");
        });
        EXPECT_EQ(stayed, !row.onFile);
        EXPECT_EQ(visit.countOf(rpc), 1);
        EXPECT_EQ(imm.skinTests, before);
        EXPECT_EQ(prompts.messages().size(), 1) << prompts.messages().join(u'|').toStdString();
        // Ends the rule for this call, so that it does not add up with the one the next row sets.
        session().neverRun(rpc, 0);
    }
}

// A new skin test whose reply was lost, another patient committed during the call or behind the
// box that tells what stands: the words name the patient the form was opened for, and it closes.
TEST_F(SkinTestForm, APatientChangeAfterALostSaveNamesThePatientBegunWith)
{
    const QString now = QStringLiteral(" for FIRST,PATIENT; the patient is now OTHER,PATIENT.");
    // When the patient changes during the call, one box tells both the outcome and the change.
    // When the change comes while the box about the outcome is open, that box has already been
    // worded, so a second one names the patient.
    const struct
    {
        const char *name;
        bool ran;
        bool duringTheCall;
        QStringList told;
    } rows[] = {
        {"stored, changed during the call", true, true, {QStringLiteral("The server did not answer. The PPD skin test is on file") + now}},
        {"stored, changed behind the box", true, false,
         {LostReplyStored(QStringLiteral("the PPD skin test")), QStringLiteral("The PPD skin test is on file") + now}},
        {"not stored, changed during the call", false, true,
         {QStringLiteral("The server did not answer. The PPD skin test is not on file: nothing was stored") + now}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The row before ended with patient 8, so the first patient and the standard records are
        // put back before the form opens.
        host.patient()->setDFN(7);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        imm.skinTests = standardRecords();
        visit.on(QStringLiteral("TAVVSK SET"), [&](const testkit::FakeCall &call) {
            const QStringList a = testkit::VisitFixture::argumentText(call.params).split(u'^');
            if (row.ran)
                imm.skinTests << skinTest({{2, "01/15/2024"}, {3, "8001"}, {8, "PPD"}, {9, a.value(3)}, {11, a.value(12) + "~DR"},
                                           {13, a.value(0)}, {14, "A"}});
            // The change comes after the entry is stored and before the reply is lost, so the form
            // finds another patient in place when it goes to look for its save.
            if (row.duringTheCall)
                host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
            return FakeReply::lost();
        });
        visit.clearLog();
        prompts.clearShown();
        // The first box is answered in both cases; the patient is switched behind it only if that
        // did not already happen in the call.
        prompts.answer(ui::IDOK, row.told.first(), modShared::LostReplyTitle()).during([&] {
            if (!row.duringTheCall)
                host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
        });
        if (row.told.size() > 1)
            prompts.answer(ui::IDOK, row.told.last(), QStringLiteral("Patient Changed"));
        frmSkinTest form;
        form.setKnownEntries({"S^71", "S^72", "S^73", "R^81"});
        pickTest();
        bool closed = false;
        execute(form, [&](frmSkinTest &f) {
            click(f, "cmdAdd");
            closed = !f.isVisible();
            if (!closed)
                click(f, "cmdCancel");
        });
        EXPECT_TRUE(closed);
        // The messages are compared whole and in order, so an extra box or a wrong patient name
        // fails here. The form must also have closed, since its entries belong to the first
        // patient, and have sent the save once.
        EXPECT_EQ(prompts.messages(), row.told);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVSK SET")), 1);
    }
}
