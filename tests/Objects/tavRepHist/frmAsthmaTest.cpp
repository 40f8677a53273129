/*
 * Drives the asthma record form and the asthma registry form through their widgets and checks both
 * what they show and the exact caret-separated arguments they send. A test first sets the server's
 * answers, then runs a form modally with a script that types, clicks and closes it. Answers to
 * message boxes and nested forms are queued before the action that raises them, because that
 * action does not return until they are closed. The last tests lose the reply to a registry save
 * and check that the forms read the registry again before deciding what to repeat. The server
 * object, the call log and the queued answers last for a whole test, so loops over several cases
 * set or clear them for each case.
 */
#include "RepHistFixture.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/tavRepHist/frmAsthma.h"
#include "Objects/tavRepHist/frmAsthmaReg.h"
#include "Objects/tavRepHist/StoredRecord.h"
#include "Objects/shared/LostReply.h"
#include "platform/ui/Prompts.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

using namespace zv;
using KEPtavRepHist::frmAsthma;
using KEPtavRepHist::frmAsthmaReg;
using testkit::FakeCall;
using testkit::FakeReply;
using testkit::PersonalHistoryAnswers;

namespace {
// The registry's answer for patient 42: status, last visit, date due, next appointment, case
// manager. The first two dates are in the server's internal form, where the first three digits are
// years since 1700: 3241101 is 1700 + 324 = 2024, November 1. The next appointment comes already
// written as a date. The manager is a name and a number, parted by a bar.
const QString activeStatus = QStringLiteral("42^ACTIVE|A^3241101^3250101^12/20/2026^SMITH,JOHN|77");
const QString confirmActivate = QStringLiteral("Are you sure you want to activate this patient in the asthma registry?");
const QString confirmInactivate = QStringLiteral("Are you sure you want to inactivate this patient in the asthma registry?");
const QString noRight = QStringLiteral("You do not have the necessary security permission to edit the asthma registry.");
} // namespace

// Makes each form run through run() the active window, gives the manager lookup one fixed person
// to find, and holds the helpers that read the registry grid and answer the nested registry form.
class AsthmaForms : public RepHistFixture
{
protected:
    void SetUp() override
    {
        RepHistFixture::SetUp();
        // Focus changes and typed keys reach a widget dependably only in the active window, and
        // several tests rest on a box gaining or losing the focus.
        activateForms = true;
        // Number 88 differs from the stored manager's 77 in activeStatus, so a test can tell a
        // newly chosen manager from the one that was loaded.
        lookupsFind(QStringLiteral("88^^JONES,MARY^JONES,MARY"));
    }
    // Gives one "label=value" string for each grid row, so a single comparison covers the labels,
    // the values and their order. A grid that was not laid out gives an empty list.
    static QStringList gridValues(frmAsthma &form)
    {
        QStringList out;
        for (int row = 0; row < form.fg->rows(); ++row)
            out << form.fg->textMatrix(row, 0) + QLatin1Char('=') + form.fg->textMatrix(row, 1);
        return out;
    }
    // The registry form opened by the asthma form, cancelled or saved as it is.
    void registryFormAnswers(bool save, bool *opened = nullptr)
    {
        // The handler runs after this helper has returned, so save and opened are captured by
        // value. The flag that opened points to belongs to the caller and must live until the form
        // has been answered.
        prompts.onForm(QStringLiteral("frmAsthmaReg"), [save, opened](QDialog &dialog) {
            if (opened)
                *opened = true;
            auto &reg = static_cast<frmAsthmaReg &>(dialog);
            (save ? reg.cmdAdd : reg.cmdCancel)->click();
        });
    }
};

// A form with no m_sIEN is a new record, so there is no stored record to fetch. The registry entry
// and its note are read even so, by patient number. The save sends nine carets, hence ten pieces,
// and only the second, the visit, is filled.
TEST_F(AsthmaForms, ANewRecordReadsOnlyTheRegistryAndSendsTenPieces)
{
    frmAsthma form;
    form.m_sVisit = QStringLiteral("123");
    run<frmAsthma>(form, [&](frmAsthma &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Add Asthma Record"));
        EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Not in Registry"));
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    });
    EXPECT_EQ(calls("TAVVAST GET"), 0);
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVAST GETREG")), QStringList{"42"});
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVAST GETNOTE")), QStringList{"42"});
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVAST SET")), QStringList{"^123^^^^^^^^"});
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Pieces of the stored record are matched to the combo entries without regard to case: "moderate
// persistent|3" shows as "Moderate Persistent" and "no" as "No". What matches no entry leaves its
// box empty and is sent back as an empty piece.
TEST_F(AsthmaForms, AStoredRecordLoadsWhatReadsAndSendsItBack)
{
    server.asthma = {PersonalHistoryAnswers::record({{1, "51"}, {3, "3241210|123"}, {4, "moderate persistent|3"}, {5, "80"},
                                                     {7, "350"}, {8, "YES|Y"}, {9, "MAYBE|M"}, {10, "no"}, {11, "Yes"}},
                                                    11)};
    frmAsthma form;
    form.m_sIEN = QStringLiteral("51");
    form.m_sVisit = QStringLiteral("123");
    run<frmAsthma>(form, [&](frmAsthma &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Update Asthma Record"));
        EXPECT_EQ(f.cboSeverity->currentText(), QStringLiteral("Moderate Persistent"));
        EXPECT_EQ(f.cbo[1]->currentIndex(), -1); // "Maybe" is no entry: empty, and the rest loads
        // The record has no piece 6, so this box starts empty. The blanks around the number are
        // dropped before sending: " 75 " goes out as 75, between the loaded 80 and 350.
        f.txt[1]->setText(QStringLiteral(" 75 "));
        f.cmdAdd->click();
    });
    // The record number travels as the second piece, with the first left empty.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVAST GET")), QStringLiteral("^51"));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVAST SET")), QStringList{"51^123^3^80^75^350^Yes^^No^Yes"});
}

// A save can go wrong in two ways, a reply that begins with -1 or a call that fails outright. Both
// must show a message and leave the form open with its entries, so that the user can try again or
// cancel.
TEST_F(AsthmaForms, ARefusedOrFailedSaveKeepsTheEntriesAndCancelSendsNothing)
{
    frmAsthma form;
    form.m_sVisit = QStringLiteral("123");
    run<frmAsthma>(form, [&](frmAsthma &f) {
        f.cboSeverity->setCurrentIndex(0);
        // The text after "-1^" is the server's reason, and it is what the message box shows.
        visit.onText(QStringLiteral("TAVVAST SET"), QStringLiteral("-1^Visit is locked"));
        prompts.answer(ui::IDOK, QStringLiteral("Visit is locked"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        visit.onFailure(QStringLiteral("TAVVAST SET"), QStringLiteral("link down"));
        prompts.answer(ui::IDOK, QStringLiteral("TAVVAST SET"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.cboSeverity->currentIndex(), 0);
        f.cmdCancel->click();
    });
    // Both attempts send the same text, which shows that the first one disturbed no entry. The
    // severity goes as a number counted from 1: list index 0 is sent as 1.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVAST SET")), (QStringList{"^123^1^^^^^^^", "^123^1^^^^^^^"}));
    frmAsthma cancelled;
    run<frmAsthma>(cancelled, [](frmAsthma &f) {
        f.cboSeverity->setCurrentIndex(2);
        // Escape must act as Cancel even when something has been changed. The count of two below
        // is the two failed saves above, with nothing added by this form.
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    EXPECT_EQ(calls("TAVVAST SET"), 2);
}

// The check is a static function of the box number and the text, so it is tested without opening a
// form. Box 0 takes 0 to 150 and box 2 takes 100 to 700, both ends included. An empty box is
// valid, blanks around the number are ignored and a leading plus is accepted. "100.5" and "5." are
// numbers but not whole ones, while "1e2" and "1,000" do not count as numeric at all.
TEST_F(AsthmaForms, LungFunctionBoxesTakeWholeNumbersInTheirRanges)
{
    const QString range150 = QStringLiteral("Entry must be between 0 and 150.");
    const QString range700 = QStringLiteral("Entry must be between 100 and 700.");
    const struct
    {
        int box;
        const char *text;
        QString error;
    } rows[] = {
        {0, "0", {}},          {0, "150", {}},       {0, "151", range150}, {0, "-1", range150},
        {1, "100.5", QStringLiteral("Entry must be a whole number.")},     {1, "5.", QStringLiteral("Entry must be a whole number.")},
        {1, "abc", QStringLiteral("Entry must be numeric.")},              {1, "1e2", QStringLiteral("Entry must be numeric.")},
        {1, "1,000", QStringLiteral("Entry must be numeric.")},            {0, "", {}},
        {0, " 42 ", {}},       {2, "99", range700},  {2, "100", {}},       {2, "700", {}},
        {2, "701", range700},  {2, "+300", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(frmAsthma::LungEntryError(row.box, QString::fromLatin1(row.text)), row.error);
    }
}

// The same range check runs at two moments: when the focus leaves the box and again when OK is
// pressed. The second is needed because OK can be pressed while a bad value is still in the box.
TEST_F(AsthmaForms, ABadLungEntryKeepsTheFocusAndStopsOk)
{
    frmAsthma form;
    run<frmAsthma>(form, [&](frmAsthma &f) {
        QApplication::setActiveWindow(&f);
        f.txt[0]->setFocus();
        QTest::keyClicks(f.txt[0], QStringLiteral("151"));
        // Queued before the focus moves, because leaving the box with 151 in it is what raises the
        // message.
        prompts.answer(ui::IDOK, QStringLiteral("Entry must be between 0 and 150."), QStringLiteral("Invalid Entry"));
        f.txt[1]->setFocus();
        // Lets pending events run first, so that a focus change which is queued rather than made
        // at once has settled before it is checked.
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.txt[0]->hasFocus());
        // OK tests again, wherever the focus is.
        prompts.answer(ui::IDOK, QStringLiteral("Entry must be between 0 and 150."), QStringLiteral("Invalid Entry"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        // 150 is the top of the range, so the same button now saves. The visit piece is empty in
        // the argument below because this form was given no m_sVisit.
        f.txt[0]->setText(QStringLiteral("150"));
        f.cmdAdd->click();
    });
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVAST SET")), QStringList{"^^^150^^^^^^"});
}

// Checks the whole path from the registry's raw answer to the grid. 3241101 becomes 11/01/2024,
// SMITH,JOHN becomes "Smith, John", and the two lines of the note are joined by a blank to fit one
// cell.
TEST_F(AsthmaForms, AnActiveRegistryShowsItsDetailsAndItsNoteOnOneLine)
{
    server.registryStatus = activeStatus;
    server.registryNote = {QStringLiteral("Inhaler reviewed."), QStringLiteral("Call in March.")};
    frmAsthma form;
    // Set before the form runs, because the registry part is shown or hidden according to this
    // key.
    form.m_bRegKey = true;
    run<frmAsthma>(form, [&](frmAsthma &f) {
        EXPECT_TRUE(f.fraRegister->isVisible());
        EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Active"));
        EXPECT_EQ(f.cmdActivate->text(), QStringLiteral("&Inactivate"));
        EXPECT_TRUE(f.cmdEditReg->isVisible());
        EXPECT_TRUE(f.fg->isEnabled());
        EXPECT_EQ(gridValues(f), (QStringList{"Last Asthma Visit=11/01/2024", "Calculated Date Due=01/01/2025",
                                             "Next Appointment=12/20/2026", "Case Manager=Smith, John",
                                             "Comments=Inhaler reviewed. Call in March."}));
        f.reject();
    });
}

// The note must wrap inside its column and not push the grid wider than its view.
TEST_F(AsthmaForms, ALongRegistryNoteWrapsWithinTheGrid)
{
    server.registryStatus = activeStatus;
    QString note;
    // Each phrase has 27 characters, so sixty of them give a note of about 1600 characters, far
    // more than one line of the grid can hold.
    for (int i = 0; i < 60; ++i)
        note += QStringLiteral("inhaler technique reviewed ");
    server.registryNote = {note.trimmed()};
    frmAsthma form;
    form.m_bRegKey = true;
    run<frmAsthma>(form, [&](frmAsthma &f) {
        const int labels = f.fg->columnWidth(0);
        const int values = f.fg->columnWidth(1);
        // The labels' column as wide as "Calculated Date Due", the note's the rest, no wider.
        EXPECT_LT(labels, f.fg->viewport()->width() / 2);
        EXPECT_GT(values, labels);
        EXPECT_LE(labels + values, f.fg->viewport()->width());
        // A maximum of 0 means there is nothing to scroll to sideways, so the two columns fit the
        // view.
        EXPECT_EQ(f.fg->horizontalScrollBar()->maximum(), 0);
        // Its row grows to the wrapped text.
        EXPECT_GT(f.fg->rowHeight(4), 3 * f.fg->rowHeight(0));
        f.reject();
    });
}

// For an inactive patient the grid stays without rows although the answer carries a last visit
// date, and the note is not even asked for. Only the button that activates the patient is offered.
TEST_F(AsthmaForms, AnInactiveRegistryOffersActivationAndFetchesNoNote)
{
    server.registryStatus = QStringLiteral("42^INACTIVE|I^3241101");
    frmAsthma form;
    form.m_bRegKey = true;
    run<frmAsthma>(form, [&](frmAsthma &f) {
        EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Inactive"));
        EXPECT_EQ(f.cmdActivate->text(), QStringLiteral("&Activate"));
        EXPECT_FALSE(f.cmdEditReg->isVisible());
        EXPECT_FALSE(f.fg->isEnabled());
        EXPECT_EQ(f.fg->rows(), 0);
        f.reject();
    });
    EXPECT_EQ(calls("TAVVAST GETNOTE"), 0);
}

// An answer that could not be read is kept apart from an empty one, which means that the patient
// is not in the registry. In all three cases the grid still gets its five labels, and the note is
// fetched by its own call, so it shows even when the registry status does not.
TEST_F(AsthmaForms, AnUnreadableRegistryStillLaysTheGridOutAndSaysSo)
{
    const struct
    {
        const char *name;
        const char *status; // nullptr: the call fails
        const char *shown;
    } rows[] = {{"error reply", "-1^Registry offline", "The registry could not be read."},
                {"failed call", nullptr, "The registry could not be read."},
                {"no entry", "", "Not in Registry"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row sets the answer to this call again, since the one from the row before would
        // otherwise remain. A null status stands for a failed call.
        if (row.status) {
            visit.onText(QStringLiteral("TAVVAST GETREG"), QString::fromLatin1(row.status));
            // Only the error reply raises this message. For the empty status the first character
            // is the closing null, so the comparison is simply false.
            if (row.status[0] == '-')
                prompts.answer(ui::IDOK, QStringLiteral("Registry offline"));
        } else {
            visit.onFailure(QStringLiteral("TAVVAST GETREG"), QStringLiteral("link down"));
            prompts.answer(ui::IDOK, QStringLiteral("TAVVAST GETREG"));
        }
        server.registryNote = {QStringLiteral("Old note")};
        frmAsthma form;
        form.m_bRegKey = true;
        run<frmAsthma>(form, [&](frmAsthma &f) {
            EXPECT_EQ(f.lblStatus->text(), QString::fromLatin1(row.shown));
            EXPECT_EQ(gridValues(f), (QStringList{"Last Asthma Visit=", "Calculated Date Due=", "Next Appointment=",
                                                 "Case Manager=", "Comments=Old note"}));
            f.reject();
        });
    }
    // One note call for each of the three rows, including the two whose status could not be read.
    EXPECT_EQ(calls("TAVVAST GETNOTE"), 3);
}

// Follows a patient from no entry to active and then to inactive through one open form. After each
// accepted change the form reads the registry again and takes its label and button text from that
// answer, so the test must change server.registryStatus before each click that is meant to
// succeed.
TEST_F(AsthmaForms, ActivationAsksOpensTheRegistryFormAndShowsActive)
{
    frmAsthma form;
    form.m_bRegKey = true;
    bool opened = false;
    run<frmAsthma>(form, [&](frmAsthma &f) {
        prompts.answer(ui::IDYES, confirmActivate, QStringLiteral("Please Confirm"));
        // Queued before the click: the activation opens the registry form by itself, inside the
        // handling of the same click.
        registryFormAnswers(true, &opened);
        server.registryStatus = activeStatus; // what the server holds once activated
        f.cmdActivate->click();
        EXPECT_TRUE(opened);
        EXPECT_TRUE(f.isRegistryActive());
        EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Active"));
        EXPECT_EQ(f.cmdActivate->text(), QStringLiteral("&Inactivate"));
        // Inactivation: No changes nothing, Yes sends "I".
        prompts.answer(ui::IDNO, confirmInactivate);
        f.cmdActivate->click();
        // Placed after the refused question and before the accepted one, so that the reading which
        // follows the change finds the patient inactive.
        server.registryStatus = QStringLiteral("42^INACTIVE|I");
        prompts.answer(ui::IDYES, confirmInactivate);
        f.cmdActivate->click();
        EXPECT_FALSE(f.isRegistryActive());
        EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Inactive"));
        EXPECT_EQ(f.cmdActivate->text(), QStringLiteral("&Activate"));
        f.reject();
    });
    // Three sends in order: the short activation, the registry form saved as it was loaded, and
    // the inactivation. The question answered No adds none. The registry form sends its dates as
    // month/day/year, not in the internal form they came in, and its last piece is empty because
    // there is no note.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVAST SETREG")), (QStringList{"42^A", "42^A^11/01/2024^01/01/2025^12/20/2026^77^", "42^I"}));
    EXPECT_EQ(calls("TAVVAST GETREG"), 3 + 1); // the form's, the registry form's, after each change
}

// A refusal and a failed call are both plain failures here: the reason is shown, the status and
// the button stay as they were, and the user may press Activate again.
TEST_F(AsthmaForms, AFailedActivationFlipsNothingAndOpensNoRegistryForm)
{
    frmAsthma form;
    form.m_bRegKey = true;
    bool opened = false;
    run<frmAsthma>(form, [&](frmAsthma &f) {
        visit.onText(QStringLiteral("TAVVAST SETREG"), QStringLiteral("-1^Registry locked"));
        prompts.answer(ui::IDYES, confirmActivate);
        prompts.answer(ui::IDOK, QStringLiteral("Registry locked"));
        f.cmdActivate->click();
        visit.onFailure(QStringLiteral("TAVVAST SETREG"), QStringLiteral("link down"));
        prompts.answer(ui::IDYES, confirmActivate);
        prompts.answer(ui::IDOK, QStringLiteral("TAVVAST SETREG"));
        f.cmdActivate->click();
        EXPECT_FALSE(f.isRegistryActive());
        EXPECT_EQ(f.cmdActivate->text(), QStringLiteral("&Activate"));
        EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Not in Registry"));
        f.reject();
    });
    EXPECT_FALSE(opened);
    // Only the reading made when the form opened. A plain failure does not cause another one,
    // unlike a lost reply, after which the registry has to be asked what it holds.
    EXPECT_EQ(calls("TAVVAST GETREG"), 1);
}

// The patient is active in the registry, so it is the missing key and not the status that hides
// the part. The form run first, with the key, gives the height to compare with, since the form
// shrinks when the part is hidden.
TEST_F(AsthmaForms, WithoutTheRegistryKeyThePartIsHiddenAndItsActionsRefuse)
{
    server.registryStatus = activeStatus;
    frmAsthma withKey;
    withKey.m_bRegKey = true;
    int fullHeight = 0;
    run<frmAsthma>(withKey, [&](frmAsthma &f) {
        fullHeight = f.height();
        f.reject();
    });
    frmAsthma form;
    run<frmAsthma>(form, [&](frmAsthma &f) {
        EXPECT_FALSE(f.fraRegister->isVisible());
        EXPECT_LT(f.height(), fullHeight);
        prompts.answer(ui::IDOK, noRight, QStringLiteral("Insufficient Permissions"));
        // The handlers are called directly because their buttons lie in the hidden part. Each must
        // check the right for itself and show the refusal before it asks or sends anything.
        f.cmdActivate_Click();
        prompts.answer(ui::IDOK, noRight, QStringLiteral("Insufficient Permissions"));
        f.cmdEditReg_Click();
        f.reject();
    });
    EXPECT_EQ(calls("TAVVAST SETREG"), 0);
}

TEST_F(AsthmaForms, EditOpensTheRegistryFormAndReloadsAfterwards)
{
    server.registryStatus = activeStatus;
    frmAsthma form;
    form.m_bRegKey = true;
    run<frmAsthma>(form, [&](frmAsthma &f) {
        prompts.onForm(QStringLiteral("frmAsthmaReg"), [&](QDialog &dialog) {
            auto &reg = static_cast<frmAsthmaReg &>(dialog);
            reg.txtComments->setPlainText(QStringLiteral("New plan"));
            // Stored before the save is clicked, because the asthma form reads the registry again
            // as soon as the registry form closes. The new text in row 4 of the grid therefore
            // comes from the server, not from the closed form.
            server.registryNote = {QStringLiteral("New plan")};
            reg.cmdAdd->click();
        });
        f.cmdEditReg->click();
        EXPECT_EQ(f.fg->textMatrix(4, 1), QStringLiteral("New plan"));
        f.reject();
    });
    // The stored manager's number stays with a save that chose no other.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVAST SETREG")),
              QStringList{"42^A^11/01/2024^01/01/2025^12/20/2026^77^New plan"});
}

// Each piece of the entry is read on its own, so a bad one empties only its own box. "soon" leaves
// the last visit empty while 3250101 beside it still loads as 01/01/2025. The manager's key is
// taken only from a real number: "abc", "0" or no number at all leave it empty, though the name is
// still shown.
TEST_F(AsthmaForms, TheRegistryFormLoadsTheEntryAndItsNote)
{
    const struct
    {
        const char *name;
        QString status;
        QStringList shown; // last visit, due, next, manager
        const char *key;
    } rows[] = {
        {"full entry", activeStatus, {"11/01/2024", "01/01/2025", "12/20/2026", "Smith, John"}, "77"},
        {"name only", QStringLiteral("42^ACTIVE|A^^^^SMITH,JOHN"), {"", "", "", "Smith, John"}, ""},
        {"no number", QStringLiteral("42^ACTIVE|A^^^^DOE,JANE|abc"), {"", "", "", "Doe, Jane"}, ""},
        {"zero", QStringLiteral("42^ACTIVE|A^^^^DOE,JANE|0"), {"", "", "", "Doe, Jane"}, ""},
        {"unreadable date", QStringLiteral("42^ACTIVE|A^soon^3250101"), {"", "01/01/2025", "", ""}, ""},
        {"short", QStringLiteral("42"), {"", "", "", ""}, ""},
    };
    server.registryNote = {QStringLiteral("Line one"), QStringLiteral("line two")};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.registryStatus = row.status;
        frmAsthmaReg form;
        run<frmAsthmaReg>(form, [&](frmAsthmaReg &f) {
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Update Asthma Registry"));
            // The date due is held in a box that the user does not see. It still has to load its
            // value, since the save sends it back with the rest.
            EXPECT_FALSE(f.dat[1]->isVisible());
            EXPECT_EQ((QStringList{f.dat[0]->value(), f.dat[1]->value(), f.dat[2]->value(), f.txtPrv->text()}), row.shown);
            EXPECT_EQ(f.managerBox()->key(), QString::fromLatin1(row.key));
            EXPECT_EQ(f.txtComments->toPlainText(), QStringLiteral("Line one line two"));
            f.reject();
        });
        dates.made.clear();
    }
    EXPECT_EQ(calls("TAVVAST SETREG"), 0);
}

// Caret separates the pieces of the argument, so one typed into the comments would split them and
// must become a blank. The other pieces are empty here, since the registry has no entry: six
// carets make seven pieces, with the comments last.
TEST_F(AsthmaForms, TheRegistryFormSendsSevenPiecesWithTheCommentsLineBreaksAndNoCaret)
{
    frmAsthmaReg form;
    run<frmAsthmaReg>(form, [&](frmAsthmaReg &f) {
        f.txtComments->setFocus();
        QTest::keyClicks(f.txtComments, QStringLiteral("a^b"));
        // Return has to stay in the comments as a line break and must not save the form.
        QTest::keyClick(f.txtComments, Qt::Key_Return);
        QTest::keyClicks(f.txtComments, QStringLiteral("c"));
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    });
    // The lines part as the server's own note parts them.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVAST SETREG")), QStringList{"42^A^^^^^a b\r\nc"});
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// Gives the exact rules for the text that is sent. A caret becomes a blank, but it never leaves
// two in a row or one at the start or end of a line: "Walk daily ^ 30 mins" would have three
// blanks and goes out with one. Line ends of all three kinds become "\r\n", and empty comments
// stay empty.
TEST_F(AsthmaForms, TheRegistryCommentsGoAsLinesWithEachCaretABlankButNoDoubleBlank)
{
    const struct
    {
        const char *typed;
        const char *sent;
    } rows[] = {
        {"a^b", "a b"},
        {"Walk daily ^ 30 mins", "Walk daily 30 mins"},
        {"Walk daily^ 30 mins", "Walk daily 30 mins"},
        {"a^^b", "a b"},
        {"^start", "start"},
        {"end^", "end"},
        {"one\ntwo", "one\r\ntwo"},
        {"one\r\ntwo\rthree", "one\r\ntwo\r\nthree"},
        {"one^\ntwo", "one\r\ntwo"},
        {"", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(frmAsthmaReg::SavedComments(QString::fromLatin1(row.typed)), QString::fromLatin1(row.sent));
    }
}

// The date due is not visible in this form, so the user could not notice or restore one that was
// lost. When its first part is no date, the whole piece is sent back untouched: "SOON|X" stays
// "SOON|X". When the first part does read, only the date is sent: "3250101|JAN 1" becomes
// 01/01/2025. An empty piece stays empty.
TEST_F(AsthmaForms, AStoredDateDueTheFormCannotReadGoesBackAsItCame)
{
    const struct
    {
        const char *status;
        const char *sent;
    } rows[] = {
        {"42^ACTIVE|A^3241101^SOON|X^12/20/2026", "42^A^11/01/2024^SOON|X^12/20/2026^^"},
        {"42^ACTIVE|A^3241101^3250101|JAN 1^12/20/2026", "42^A^11/01/2024^01/01/2025^12/20/2026^^"},
        {"42^ACTIVE|A^3241101^^12/20/2026", "42^A^11/01/2024^^12/20/2026^^"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.status);
        server.registryStatus = QString::fromLatin1(row.status);
        frmAsthmaReg form;
        run<frmAsthmaReg>(form, [&](frmAsthmaReg &f) { QTest::mouseClick(f.cmdAdd, Qt::LeftButton); });
        // The log keeps the calls of the earlier rows, so only the last argument belongs to this
        // one.
        EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVAST SETREG")), QString::fromLatin1(row.sent));
        dates.made.clear();
    }
}

// The registry form follows the same rule as the asthma form: after a refusal or a failed call it
// stays open with the typed comments, and only Cancel or a successful save closes it.
TEST_F(AsthmaForms, TheRegistryFormStaysOpenWhenItsSaveFails)
{
    frmAsthmaReg form;
    run<frmAsthmaReg>(form, [&](frmAsthmaReg &f) {
        f.txtComments->setPlainText(QStringLiteral("keep"));
        visit.onText(QStringLiteral("TAVVAST SETREG"), QStringLiteral("-1^Registry locked"));
        prompts.answer(ui::IDOK, QStringLiteral("Registry locked"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        visit.onFailure(QStringLiteral("TAVVAST SETREG"), QStringLiteral("link down"));
        prompts.answer(ui::IDOK, QStringLiteral("TAVVAST SETREG"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.txtComments->toPlainText(), QStringLiteral("keep"));
        f.cmdCancel->click();
    });
    EXPECT_EQ(calls("TAVVAST SETREG"), 2);
}

// The manager's box pairs a text with a key, and the key is valid only for the text it was chosen
// with. The test goes through three ways of leaving that pair: a search that is cancelled, an edit
// followed by leaving the box, and an edit followed by Cancel.
TEST_F(AsthmaForms, TheCaseManagerIsSearchedAsTypedAndACancelChangesNothing)
{
    server.registryStatus = activeStatus;
    frmAsthmaReg form;
    run<frmAsthmaReg>(form, [&](frmAsthmaReg &f) {
        QString searched;
        // The search opens with the text in the box. Since it is cancelled, both the name and key
        // 77 must stay.
        lookupAnswers("cmdCancel", &searched);
        f.cmdPrv->click();
        EXPECT_EQ(searched, QStringLiteral("Smith, John"));
        EXPECT_EQ(f.txtPrv->text(), QStringLiteral("Smith, John"));
        EXPECT_EQ(f.managerBox()->key(), QStringLiteral("77"));
        // Edited after a choice: the number goes, and leaving looks the text up.
        QApplication::setActiveWindow(&f);
        f.txtPrv->setFocus();
        // Puts the cursor at the end so that the typed letter follows the name. The text searched
        // for is then "Smith, Johnx".
        QTest::keyClick(f.txtPrv, Qt::Key_End);
        QTest::keyClicks(f.txtPrv, QStringLiteral("x"));
        lookupAnswers("cmdSelect", &searched);
        f.txtComments->setFocus();
        // The lookup started by leaving the box need not be finished when setFocus returns, so the
        // test waits until the chosen record's key has arrived.
        ASSERT_TRUE(testkit::waitFor([&] { return f.managerBox()->key() == QLatin1String("88"); }));
        EXPECT_EQ(searched, QStringLiteral("Smith, Johnx"));
        EXPECT_EQ(f.txtPrv->text(), QStringLiteral("JONES,MARY"));
        // Leaving for Cancel looks nothing up.
        f.txtPrv->setFocus();
        QTest::keyClicks(f.txtPrv, QStringLiteral("zz"));
        f.cmdCancel->setFocus();
        QCoreApplication::processEvents();
        f.cmdCancel->click();
    });
    // The cancelled search and the one that chose a record. The "zz" typed before Cancel must not
    // add a third.
    EXPECT_EQ(lookups.size(), 2);
    EXPECT_EQ(calls("TAVVAST SETREG"), 0);
}

// Text typed as the manager has no key until it is looked up. A mouse click on the save button
// straight from that box must therefore run the lookup first and send the key it found, even while
// a server event and timers are handled behind the open lookup.
TEST_F(AsthmaForms, TypedManagerTextIsLookedUpAtAMouseSaveWhileEventsAndTimersGoOn)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    QString searched;
    prompts.onForm(QStringLiteral("frmAsthmaReg"), [&](QDialog &dialog) {
        auto &f = static_cast<frmAsthmaReg &>(dialog);
        f.txtPrv->setFocus();
        QTest::keyClicks(f.txtPrv, QStringLiteral("jon"));
        // The lookup takes its row while the event for patient 42 arrives and the clock moves on
        // one second, enough for the control to reload its grid.
        lookupSelectsDuringEvent(searched, QStringLiteral("TKC.42.VAST"));
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    });
    frmAsthmaReg form(c.window());
    ui::runModal(form);
    EXPECT_EQ(searched, QStringLiteral("jon"));
    // "jon" itself is not sent. The sixth piece carries 88, the number of the record that the
    // lookup returned.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVAST SETREG")), QStringLiteral("42^A^^^^88^"));
    EXPECT_EQ(calls("TAVVAST GET"), 2); // the event reloaded the grid behind the lookup
}

// While a message box of these forms is open, server events and timers must still be served. One
// message is taken from each of three places, the inactivation question, the lung entry check and
// the registry form's date check, and an event is fired behind each.
TEST_F(AsthmaForms, TheQuestionsOfTheAsthmaFormsAreDoorsForEventsAndTimers)
{
    fillEveryKind();
    server.registryStatus = activeStatus;
    // This key on the user is what makes the control set m_bRegKey on the form it opens, as the
    // first check in the script shows.
    host.user()->setKey(QStringLiteral("VUDZMENU"), true);
    Ctrl &c = makeControl();
    prompts.onForm(QStringLiteral("frmAsthma"), [&](QDialog &dialog) {
        auto &f = static_cast<frmAsthma &>(dialog);
        EXPECT_TRUE(f.m_bRegKey);
        EXPECT_EQ(f.m_sIEN, QStringLiteral("51"));
        const auto behind = eventBehind(QStringLiteral("TKC.42.VAST"));
        prompts.answer(ui::IDNO, confirmInactivate).during(behind);
        f.cmdActivate->click();
        f.txt[0]->setText(QStringLiteral("abc"));
        prompts.answer(ui::IDOK, QStringLiteral("Entry must be numeric.")).during(behind);
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        prompts.onForm(QStringLiteral("frmAsthmaReg"), [&](QDialog &reg) {
            auto &r = static_cast<frmAsthmaReg &>(reg);
            prompts.answer(ui::IDOK, QStringLiteral("Not a valid date format"), QStringLiteral("Invalid Date")).during(behind);
            // The registry form is the last one opened, so the newest date box in the list is one
            // of its own.
            dates.made.back()->enter(QStringLiteral("bad"));
            r.cmdCancel->click();
        });
        f.cmdEditReg->click();
        f.cmdCancel->click();
    });
    c.EditRecord(KEPtavRepHist::AsthmaStatus, QStringLiteral("51"), QStringLiteral("88"));
    // One reading when the control loads its grid, one by the asthma form for record 51, and three
    // reloads, one for each event fired behind a message.
    EXPECT_EQ(calls("TAVVAST GET"), 1 + 1 + 3);
    // The entry check stopped the only attempt to save, and the form was then cancelled.
    EXPECT_EQ(calls("TAVVAST SET"), 0);
}

// The activation's "TAVVAST SETREG" runs and its reply is lost: the registry's status is read
// again. Active, the form goes on as after an activation (the registry form opens); still
// inactive, nothing flips and Activate may be pressed again; unreadable, the registry part
// shows what the server says. Only the status found not changed is sent a second time.
TEST_F(AsthmaForms, AnActivationWhoseReplyIsLostGoesOnFromWhatTheRegistryHolds)
{
    const struct
    {
        const char *name;
        bool activates;   // the server activated the patient
        bool readFails;
        const char *told;
        bool opensRegistry;
        int sent;         // after one more press when nothing flipped
    } rows[] = {
        {"activated", true, false, "The server did not answer, but the patient's Active status in the asthma registry is on file.",
         true, 1},
        {"not activated", false, false, "the patient's Active status in the asthma registry is not on file: nothing was stored.",
         false, 2},
        // The registry form waits, named as not sent; the registry read again shows the patient
        // active, and Edit opens it.
        {"unreadable", true, true,
         "registry was stored. The list is read again: check it before you add anything again. Not sent until that is known: "
         "the patient's registry details.",
         false, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The status, the call log and the shown messages are cleared for each row, because the
        // counts and the message checks below must see only this row's calls.
        server.registryStatus.clear();
        visit.clearLog();
        prompts.clearShown();
        visit.on(QStringLiteral("TAVVAST SETREG"), [&](const FakeCall &) {
            // The count already includes the call being answered. In the "not activated" row the
            // first call therefore changes nothing, and the second, made when the user presses
            // again, activates the patient.
            if (row.activates || calls("TAVVAST SETREG") > 1)
                server.registryStatus = activeStatus;
            return FakeReply::text(QStringLiteral("1"));
        });
        // The handler above still runs and changes the server's state, but its reply does not
        // reach the form. That is the doubt the form has to settle by reading the registry.
        session().loseReplies(QStringLiteral("TAVVAST SETREG"));
        frmAsthma form;
        form.m_bRegKey = true;
        bool opened = false;
        run<frmAsthma>(form, [&](frmAsthma &f) {
            // Set inside the script, when the form has already made its opening read, so the read
            // that fails is the one meant to check the lost activation. The reading after it works
            // again and shows the patient active.
            if (row.readFails)
                visit.answerNth(QStringLiteral("TAVVAST GETREG"), 1, FakeReply::failure(QStringLiteral("down")));
            prompts.answer(ui::IDYES, confirmActivate);
            prompts.answer(ui::IDOK, QString::fromLatin1(row.told), modShared::LostReplyTitle());
            if (row.opensRegistry)
                registryFormAnswers(false, &opened);
            f.cmdActivate->click();
            EXPECT_EQ(opened, row.opensRegistry);
            // What the registry holds now is what the form shows.
            EXPECT_EQ(f.isRegistryActive(), row.activates);
            // The registry answered that nothing was stored, so it is right to ask and send once
            // more. This second activation gets its reply and goes on to the registry form, which
            // is cancelled so that it adds no call to the count.
            if (!row.activates) {
                EXPECT_EQ(f.cmdActivate->text(), QStringLiteral("&Activate"));
                prompts.answer(ui::IDYES, confirmActivate);
                registryFormAnswers(false);
                f.cmdActivate->click();
                EXPECT_TRUE(f.isRegistryActive());
            }
            f.reject();
        });
        EXPECT_EQ(calls("TAVVAST SETREG"), row.sent);
    }
}

// An activation whose reply is lost as the session goes (No to reconnect): nothing can be read,
// the box says so and names the registry details as not sent, the form keeps what it showed, and
// once signed on again the next press finds the patient active and opens only the registry form.
TEST_F(AsthmaForms, AnActivationLostWithTheSessionGoneNamesTheRegistryDetailsAndSendsOnlyThemAfterSigningOn)
{
    server.registryStatus.clear();
    QStringList sent;
    visit.on(QStringLiteral("TAVVAST SETREG"), [&](const FakeCall &call) {
        sent << testkit::VisitFixture::argumentText(call.params);
        // The activation takes, and the session goes with its reply.
        if (sent.size() == 1) {
            // The order matters: the server first stores the activation and then loses the
            // connection. The patient is thus active on the server while the form has no means to
            // learn it.
            server.registryStatus = activeStatus;
            session().setConnectionState(0);
        }
        return FakeReply::text(QStringLiteral("1"));
    });
    session().loseReplies(QStringLiteral("TAVVAST SETREG"));
    frmAsthma form;
    form.m_bRegKey = true;
    bool opened = false;
    run<frmAsthma>(form, [&](frmAsthma &f) {
        prompts.answer(ui::IDYES, confirmActivate);
        prompts.answer(ui::IDOK, QStringLiteral("Not sent until that is known: the patient's registry details."),
                       modShared::LostReplyTitle());
        f.cmdActivate->click();
        // An empty list of unused answers proves that both the question and the lost reply message
        // were really shown.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        ASSERT_FALSE(prompts.messages().isEmpty());
        EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("the connection to it is gone")))
            << prompts.messages().last().toStdString();
        EXPECT_FALSE(f.isRegistryActive());
        EXPECT_TRUE(f.isVisible());

        // Signed on again: the next press reads the registry first, finds the patient active,
        // and opens only the registry form, asking nothing and sending no second activation.
        session().setConnectionState(1);
        // No answer to the confirm question is queued this time, because the form must find the
        // activation on the server and not ask for it again.
        registryFormAnswers(true, &opened);
        f.cmdActivate->click();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        EXPECT_TRUE(f.isRegistryActive());
        EXPECT_EQ(f.cmdActivate->text(), QStringLiteral("&Inactivate"));
        f.reject();
    });
    EXPECT_TRUE(opened);
    // The activation once, then the registry form's details.
    ASSERT_EQ(sent.size(), 2) << sent.join(u'|').toStdString();
    // The activation is the short "42^A", which ends right after the status. The registry form's
    // details carry further pieces after the A, so their ending tells the two kinds of call apart.
    EXPECT_TRUE(sent[0].endsWith(QStringLiteral("^A")));
    EXPECT_FALSE(sent[1].endsWith(QStringLiteral("^A")));
}

// The registry form's save runs and its reply is lost: the registry read again tells whether
// it holds the entries; the form stays only when it does not.
TEST_F(AsthmaForms, TheRegistryFormsSaveWhoseReplyIsLostSaysWhatStands)
{
    // The two rows differ only in whether the server stored the entry before its reply was lost.
    // The form compares what it sent with what the registry now holds, so the stored note starts
    // as "old" and the typed one is "new".
    const struct
    {
        const char *name;
        bool stores;
        const char *told;
        bool stays;
    } rows[] = {
        {"stored", true, "The server did not answer, but the asthma registry entry is on file.", false},
        {"not stored", false, "the asthma registry entry is not on file: nothing was stored.", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.registryStatus = activeStatus;
        server.registryNote = {QStringLiteral("old")};
        visit.clearLog();
        visit.on(QStringLiteral("TAVVAST SETREG"), [&](const FakeCall &) {
            // As the count includes the current call, a repeated save is stored in either row.
            // This lets the "not stored" row end with the form closed.
            if (row.stores || calls("TAVVAST SETREG") > 1)
                server.registryNote = {QStringLiteral("new")};
            return FakeReply::text(QStringLiteral("1"));
        });
        session().loseReplies(QStringLiteral("TAVVAST SETREG"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        frmAsthmaReg form;
        bool stayed = false;
        run<frmAsthmaReg>(form, [&](frmAsthmaReg &f) {
            f.txtComments->setPlainText(QStringLiteral("new"));
            f.cmdAdd->click();
            // Noted before the second press, because by the end of the script the form is closed
            // in both rows.
            stayed = f.isVisible();
            if (stayed)
                f.cmdAdd->click();
            EXPECT_FALSE(f.isVisible());
        });
        EXPECT_EQ(stayed, row.stays);
        EXPECT_EQ(calls("TAVVAST SETREG"), row.stays ? 2 : 1);
        // The two ways of closing give different results. An ordinary save with its reply ends as
        // Accepted, while a save that was only found on file by reading again ends with
        // ReadListAgain.
        EXPECT_EQ(form.result(), row.stays ? int(QDialog::Accepted) : KEPtavRepHist::ReadListAgain);
    }
}
