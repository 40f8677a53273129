// The visit services control as its users meet it: made by the host from its class name, the
// real entry form opened from it, driven from the keyboard, against a visit server that can
// refuse, fail or go away.

#include "../ContextChanges.h"
#include "../LetGoBehindADoor.h"
#include "../SharedFixture.h"
#include "VisitServicesLibrary.h"

#include "Objects/shared/forms/FormText.h"
#include "Objects/tavVcpt/VCptClassIds.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/com/OleControl.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/WaitFor.h"
#include "testkit/host/DiagnosisAnswers.h"
#include "testkit/host/ProcedureAnswers.h"
#include "testkit/host/ServiceAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace ui = zv::ui;
using zv::testkit::waitFor;

namespace {

// Grid columns, counted from 0. The entry number in column 11 identifies a row in rowOf and keys,
// since row numbers change with the order of the list.
constexpr int ColDiagnosis = 3, ColVCptIen = 11;

// A missing child is recorded as a failure but still returned as null, and callers use the result
// at once; the name has to be one the window really has.
template <class T = QWidget>
T *child(const QWidget &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Makes the widget's window the active one, as a user's click on it would.
bool activate(QWidget *widget)
{
    QWidget *window = widget->window();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Activation can take effect later, through the event loop, and keys sent before that would go
    // to the wrong window.
    return waitFor([window] { return QApplication::activeWindow() == window; });
}

// A key as the user presses it: to the active window, so it reaches the focus, the dialog's
// default button and the mnemonics the way it does on a screen.
void press(QWidget *anyInWindow, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Sent to the window handle instead of a widget, so Qt itself picks the receiver. The window
    // must have been shown, as there is no handle before that.
    QTest::keyClick(anyInWindow->window()->windowHandle(), key, modifiers);
}

// Needs a widget with the focus, so a test activates the window first.
void type(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// Gives an empty name when nothing has the focus, so a comparison fails with a readable message
// instead of crashing.
QString focusName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Patient 7 at visit 123 with user 9, one diagnosis on the visit and one service of each code
// set; the control made through the host and shown, then the patient and visit committed.
class ServicesInUse : public SharedFixture
{
protected:
    void SetUp() override
    {
        // Fixed to the C locale so that dates and numbers are formatted the same on any machine.
        QLocale::setDefault(QLocale::c());
        host.user()->setHandle(9);
        // Piece 17 is the number that services refer to in their piece 7. Service 7001 has "88"
        // there, so its row shows this diagnosis, "Hypertension Nos".
        diagnoses.diagnoses = {zv::testkit::DiagnosisAnswers::record({{1, "8"}, {6, "HYPERTENSION NOS"}, {17, "88"}, {19, "123"}})};
        // Both parameters are on, so the entry form offers transaction codes and ICD procedures
        // besides CPT.
        server.frameworkParams = {{QStringLiteral("TAV ENABLE CHARGEMASTER ENTRY"), QStringLiteral("1")},
                                  {QStringLiteral("TAV ENABLE ICD PROCEDURE ENTRY"), QStringLiteral("1")}};
        // One service per code set, each with its code entry in a different piece: 4400 in 13 for
        // CPT, 1234 in 17 for ICD, 31 in 16 for the transaction code. Piece 19 names the file that
        // a delete has to quote.
        server.services = {service("7001", "99213", "OFFICE VISIT", "follow up", "Y", {{7, "88"}, {13, "4400"}, {14, "2"}}),
                           service("7002", "47.01", "LAP APPENDECTOMY", "appendix out", "", {{17, "1234"}, {19, "V ICD"}}),
                           service("7003", "OV1", "OFFICE VISIT CHARGE", "", "", {{16, "31"}, {19, "V TC"}})};
        // The lookup's reply for a typed 99214: the second piece, 4500, is what a save sends, and
        // the fourth is the text the form shows.
        procedures.cptLookups.insert(QStringLiteral("99214"),
                                     {QStringLiteral("OFFICE VISIT EST^4500^99214^OFFICE OUTPATIENT VISIT EST")});
        SharedFixture::SetUp();

        // The class has to be registered before the site can create the control from its name.
        registerVisitServicesControl();
        control = site.create(KepTavVCPT::ids::tavVCPTProgId(), &window);
        ASSERT_NE(control, nullptr);
        window.resize(900, 300);
        window.show();
        site.show();
        host.patient()->setDFN(7);
        host.patient()->fireCommitted();
        host.encounter()->setVisitIEN(123);
        host.encounter()->fireCommitted();
        grid = child<zv::grid::Grid>(*control, "fgData");
        // The heading and three services. If the first load went wrong the set-up stops here,
        // before a test relies on its rows.
        ASSERT_EQ(grid->rows(), 4);
        ASSERT_TRUE(activate(control));
        // The calls made while loading are dropped, so the counts in a test start from zero.
        visit.clearLog();
    }

    void TearDown() override
    {
        // The control has to go before the base takes down the session it is registered with. A
        // test may have terminated the site already, so this can be the second call.
        site.terminate();
        SharedFixture::TearDown();
    }

    // Builds a service record from defaults, then lets more override or add pieces by number. With
    // {14, "2"}, for example, the default quantity "1" becomes "2".
    static QString service(const char *vcpt, const char *code, const char *name, const char *narrative,
                           const char *prim, const QHash<int, QString> &more)
    {
        QHash<int, QString> pieces{{1, QStringLiteral("12/15/2026")}, {3, QStringLiteral("MAIN CLINIC")},
                                   {4, QString::fromLatin1(code)},     {5, QString::fromLatin1(name)},
                                   {6, QString::fromLatin1(narrative)}, {8, QString::fromLatin1(prim)},
                                   {11, QString::fromLatin1(vcpt)},    {12, QStringLiteral("123")},
                                   {14, QStringLiteral("1")},           {15, QStringLiteral("DOCTOR,ONE")},
                                   {19, QStringLiteral("V CPT")}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            pieces.insert(it.key(), it.value());
        return zv::testkit::ServiceAnswers::record(pieces);
    }

    int rowOf(const char *vcpt) const { return grid->findRow(QString::fromLatin1(vcpt), ColVCptIen); }
    // Entry numbers from top to bottom; starts at row 1 because row 0 is the heading.
    QStringList keys() const
    {
        QStringList out;
        for (int row = 1; row < grid->rows(); ++row)
            out << grid->textMatrix(row, ColVCptIen);
        return out;
    }

    // Alt+A on the control; the script gets the entry form while it is shown.
    void addByKeyboard(std::function<void(QDialog &)> script)
    {
        bool ran = false;
        // Registered before the key is pressed, since the form opens while the test waits below.
        // An assertion that fails inside the script leaves just the script; the flag is set first
        // so that the wait still ends.
        prompts.onForm(QStringLiteral("frmAddProcedure"), [&ran, script](QDialog &form) {
            ran = true;
            ASSERT_TRUE(activate(&form));
            script(form);
        });
        ASSERT_TRUE(activate(control));
        press(control, Qt::Key_A, Qt::AltModifier);
        // The mnemonic clicks the button a moment later, as a visible press.
        ASSERT_TRUE(waitFor([&ran] { return ran; }));
    }

    // Alt+S on the form: the save, clicked a moment later.
    static void saveByKeyboard(QDialog &form)
    {
        QPushButton *save = child<QPushButton>(form, "cmdOK");
        bool clicked = false;
        // Slots run in the order they were connected, so by the time the flag is set, those
        // connected to the button earlier have finished, including any questions they asked.
        const auto connection = QObject::connect(save, &QPushButton::clicked, [&clicked] { clicked = true; });
        press(&form, Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(waitFor([&clicked] { return clicked; }));
        // The slot writes to a local variable and has to be cut off before this function returns;
        // the form may stay open and be saved again.
        QObject::disconnect(connection);
    }

    // The order matters: the three answer sets below are built on this one, so it has to be
    // constructed before them and destroyed after them.
    zv::testkit::VisitFixture visit{session()};
    zv::testkit::DiagnosisAnswers diagnoses{visit};
    zv::testkit::ServiceAnswers server{visit};
    zv::testkit::ProcedureAnswers procedures{visit};
    QWidget window;
    zv::com::OleControlSite site;
    // Not owned here. Once the site has been terminated this pointer must not be used; a test that
    // terminates early sets it to null.
    QWidget *control = nullptr;
    zv::grid::Grid *grid = nullptr;
};

} // namespace

TEST_F(ServicesInUse, AProcedureAddedFromTheKeyboardIsStoredAndShowsWhenTheServerAnnouncesIt)
{
    // The visit has a principal procedure already.
    prompts.onForm(QStringLiteral("frmLookupProcedure"), [](QDialog &lookup) {
        ASSERT_TRUE(activate(&lookup));
        // The heading and the single match that the fake lookup gives for 99214.
        EXPECT_EQ(child<zv::grid::Grid>(lookup, "fgLookup")->rows(), 2);
        EXPECT_EQ(focusName(), "fgLookup");
        // Search is the window's default button; the first row, chosen already, is taken by OK.
        press(&lookup, Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(waitFor([&lookup] { return !lookup.isVisible(); }));
    });
    addByKeyboard([](QDialog &form) {
        EXPECT_EQ(focusName(), "txtCPT");
        // Service 7001 is principal already, so a new one is not ticked as principal in advance.
        EXPECT_FALSE(child<QCheckBox>(form, "chkPrimary")->isChecked());
        type(QStringLiteral("99214"));
        press(&form, Qt::Key_Tab);
        // Leaving the box runs the lookup once the focus has moved on to "...".
        ASSERT_TRUE(waitFor([&form] { return child<QLineEdit>(form, "txtCPT")->text() != QLatin1String("99214"); }));
        ASSERT_TRUE(activate(&form)); // back from the lookup window, as the window manager does
        EXPECT_EQ(focusName(), "cmdCPT");
        // The long description from the reply's fourth piece, in mixed case, replaces the typed
        // code; the short name in the first piece is not used here.
        EXPECT_EQ(child<QLineEdit>(form, "txtCPT")->text(), "Office Outpatient Visit Est");
        EXPECT_EQ(child<QPlainTextEdit>(form, "txtNarrative")->toPlainText(), "Office Outpatient Visit Est");
        press(&form, Qt::Key_Tab);
        EXPECT_EQ(focusName(), "txtNarrative");
        press(&form, Qt::Key_Tab);
        EXPECT_EQ(focusName(), "lstDx");
        press(&form, Qt::Key_Space);
        EXPECT_EQ(child<QListWidget>(form, "lstDx")->item(0)->checkState(), Qt::Checked);
        press(&form, Qt::Key_Tab);
        EXPECT_EQ(focusName(), "txNumQty");
        // The box holds "1" when the form opens. Typing replaces it, so the result is "2" and not
        // "12".
        type(QStringLiteral("2"));
        EXPECT_EQ(child<QLineEdit>(form, "txNumQty")->text(), "2");
        press(&form, Qt::Key_Return);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT CPTLKUP")), 1);
    // The visit, the CPT entry from the lookup, the patient, quantity 2, diagnosis 88, user 9 and
    // N for not principal. The piece before the narrative is the service's entry number, empty
    // because this one is new.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT SET")),
              QStringList{"123^4500^7^^2^88^^9^N^^Office Outpatient Visit Est^"});
    // The list follows the server's notice, not the save.
    EXPECT_EQ(keys(), (QStringList{"7001", "7002", "7003"}));
    // The fake save stores nothing in the list, so the stored service is added by hand before the
    // event announces it.
    server.services << service("5001", "99214", "OFFICE VISIT EST", "Office Outpatient Visit Est", "N", {{7, "88"}, {14, "2"}});
    session().fireServerEvent(QStringLiteral("TKC.7.CPT"), QStringLiteral("5001"));
    ASSERT_TRUE(waitFor([this] { return rowOf("5001") > 0; }));
    EXPECT_EQ(grid->displayText(rowOf("5001"), ColDiagnosis), "Hypertension Nos");
    EXPECT_TRUE(control->findChildren<QDialog *>(QStringLiteral("frmAddProcedure")).isEmpty());
}

// Nothing is changed in the form, so the argument sent shows that what was loaded from the row
// survives the way through the form and back.
TEST_F(ServicesInUse, EnterOnARowEditsItInItsOwnCodeSetAndSavesWithItsEntry)
{
    struct Row
    {
        const char *name;
        const char *vcpt;
        const char *page;      // the page shown
        const char *box;       // its code box
        const char *boxText;
        const char *call;
        const char *argument;
    };
    // CPT and ICD procedures share a page and a code box but go to different calls. The CPT call
    // has the entry number, 7001, as its tenth piece; the other two start with it.
    const Row rows[] = {
        {"CPT procedure", "7001", "fra(0)", "txtCPT", "Office Visit", "TAVVCPT SET", "123^4400^7^^2^88^^9^Y^7001^Follow Up^"},
        {"ICD procedure", "7002", "fra(0)", "txtCPT", "Lap Appendectomy", "TAVVPRC SET", "7002^1234^123^7^^^N^Appendix Out^N^^^0"},
        {"transaction code", "7003", "fra(2)", "txtTran", "Office Visit Charge", "TAVVTC SET", "7003^31^123^7"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        visit.clearLog();
        bool ran = false;
        prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &form) {
            ran = true;
            ASSERT_TRUE(activate(&form));
            EXPECT_EQ(form.windowTitle(), "Edit Procedure for Current Visit");
            EXPECT_FALSE(child<QFrame>(form, "fraOpt")->isVisible());
            EXPECT_TRUE(child(form, r.page)->isVisible());
            EXPECT_EQ(child<QLineEdit>(form, r.box)->text(), r.boxText);
            EXPECT_EQ(focusName(), r.box);
            saveByKeyboard(form);
            EXPECT_FALSE(form.isVisible());
        });
        // The key goes to whatever has the focus, so the grid needs it before Enter is pressed.
        grid->setFocus(Qt::TabFocusReason);
        grid->setRow(rowOf(r.vcpt));
        press(grid, Qt::Key_Return);
        // The form runs within the key press, so the flag is already set here; without this check
        // a form that did not open would go unnoticed by the assertions in the script.
        EXPECT_TRUE(ran);
        EXPECT_EQ(visit.argumentsOf(QString::fromLatin1(r.call)), QStringList{QString::fromLatin1(r.argument)});
    }
}

TEST_F(ServicesInUse, EveryWayOfCancellingStoresNothingAndTheNextAddStartsAfresh)
{
    struct Row
    {
        const char *name;
        std::function<void(QDialog &)> cancel;
    };
    const Row rows[] = {
        {"Cancel button", [](QDialog &form) { press(&form, Qt::Key_C, Qt::AltModifier); }},
        {"Esc", [](QDialog &form) { press(&form, Qt::Key_Escape); }},
        {"title-bar close", [](QDialog &form) { form.close(); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        addByKeyboard([&r](QDialog &form) {
            type(QStringLiteral("knee"));
            // Leaving the code box asks for a lookup of "knee", but that runs once the focus has
            // moved. The next line empties the box before then, so there is nothing left to look
            // up.
            child<QPlainTextEdit>(form, "txtNarrative")->setFocus(Qt::TabFocusReason);
            child<QLineEdit>(form, "txtCPT")->setText(QString()); // no lookup on the way
            child<QPlainTextEdit>(form, "txtNarrative")->setPlainText(QStringLiteral("Knee tap"));
            child<QLineEdit>(form, "txNumQty")->setText(QStringLiteral("3"));
            r.cancel(form);
            // The Alt+C click comes a moment after the key, so closing is waited for in all three
            // ways.
            EXPECT_TRUE(waitFor([&form] { return !form.isVisible(); }));
        });
        // A second Add shows whether anything is left over: the boxes are empty and the quantity
        // is back at its default of 1.
        addByKeyboard([](QDialog &form) {
            EXPECT_EQ(child<QLineEdit>(form, "txtCPT")->text(), "");
            EXPECT_EQ(child<QPlainTextEdit>(form, "txtNarrative")->toPlainText(), "");
            EXPECT_EQ(child<QLineEdit>(form, "txNumQty")->text(), "1");
            press(&form, Qt::Key_Escape);
        });
    }
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 0);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT CPTLKUP")), 0);
    EXPECT_TRUE(control->findChildren<QDialog *>().isEmpty());
}

TEST_F(ServicesInUse, WrongInputNeverReachesTheSaveArgument)
{
    // Answers are taken by matching prompt: one for the quantity 0, then No and Yes for the two
    // attempts to save the long narrative.
    prompts.answer(ui::IDOK, QStringLiteral("The quantity cannot be less than 1"), QStringLiteral("Quantity Too Low"));
    prompts.answer(ui::IDNO, QStringLiteral("longer than the allowable field length of 80"), QStringLiteral("Narrative Too Long"));
    prompts.answer(ui::IDYES, QStringLiteral("longer than the allowable field length of 80"), QStringLiteral("Narrative Too Long"));
    addByKeyboard([this](QDialog &form) {
        auto *quantity = child<QLineEdit>(form, "txNumQty");
        quantity->setFocus(Qt::TabFocusReason);
        quantity->selectAll();
        // Zero is refused with a message as it is typed, and the box goes back to 1.
        type(QStringLiteral("0"));
        EXPECT_EQ(quantity->text(), "1");
        quantity->selectAll();
        // Of the three characters just the digit gets in. The caret matters here, because it
        // separates the pieces of the save argument.
        type(QStringLiteral("x^7"));
        EXPECT_EQ(quantity->text(), "7");
        type(QStringLiteral("55"));
        EXPECT_EQ(quantity->text(), "75"); // two digits at most

        auto *narrative = child<QPlainTextEdit>(form, "txtNarrative");
        narrative->setFocus(Qt::TabFocusReason);
        // Pasting takes another way in than typing. The caret and the line break must both be kept
        // out, while the remaining text has to survive.
        QApplication::clipboard()->setText(QStringLiteral("Knee^tap\r\nleft"));
        press(&form, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(narrative->toPlainText().count(QLatin1Char('^')), 0);
        EXPECT_FALSE(narrative->toPlainText().contains(QLatin1Char('\n')));
        EXPECT_FALSE(narrative->toPlainText().isEmpty());

        // One letter and 80 more make 81, one character over the limit of 80.
        const QString long81 = QStringLiteral("A") + QString(80, QLatin1Char('b'));
        narrative->setPlainText(long81);
        saveByKeyboard(form); // "No": not shortened, nothing stored, still open
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(narrative->toPlainText(), long81);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 0);
        saveByKeyboard(form); // "Yes": shortened to 80 and stored
        EXPECT_FALSE(form.isVisible());
    });
    const QStringList saves = visit.argumentsOf(QStringLiteral("TAVVCPT SET"));
    ASSERT_EQ(saves.size(), 1);
    // Twelve pieces, so eleven carets; one more would mean that something the user entered had
    // shifted the pieces after it.
    EXPECT_EQ(saves[0].count(QLatin1Char('^')), 11);
    EXPECT_EQ(saves[0].section(QLatin1Char('^'), 4, 4), "75");
    // The first 80 characters: the leading A and 79 of the 80 letters after it.
    EXPECT_EQ(saves[0].section(QLatin1Char('^'), 10, 10), QStringLiteral("A") + QString(79, QLatin1Char('b')));
}

TEST_F(ServicesInUse, AFailedSaveKeepsTheFormOpenWithTheEntriesUntilTheServerIsBack)
{
    visit.onFailure(QStringLiteral("TAVVCPT SET"), QStringLiteral("Connection lost"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVCPT SET"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("The procedure was not saved."), QStringLiteral("Failed to Save Procedure"));
    addByKeyboard([this](QDialog &form) {
        // No code is entered, so the save runs no lookup, and the failing call is the save itself.
        child<QPlainTextEdit>(form, "txtNarrative")->setPlainText(QStringLiteral("Knee tap"));
        child<QLineEdit>(form, "txNumQty")->setText(QStringLiteral("3"));
        saveByKeyboard(form);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(child<QPlainTextEdit>(form, "txtNarrative")->toPlainText(), "Knee tap");
        EXPECT_EQ(child<QLineEdit>(form, "txNumQty")->text(), "3");
        // The server is back: the same entries go.
        visit.on(QStringLiteral("TAVVCPT SET"), [](const zv::testkit::FakeCall &) {
            return zv::testkit::FakeReply::text(QStringLiteral("5001"));
        });
        saveByKeyboard(form);
        EXPECT_FALSE(form.isVisible());
    });
    const QStringList saves = visit.argumentsOf(QStringLiteral("TAVVCPT SET"));
    ASSERT_EQ(saves.size(), 2);
    // The failed call is logged as well, which allows the two arguments to be compared: the retry
    // has to send exactly what the first attempt sent.
    EXPECT_EQ(saves[0], saves[1]);
    EXPECT_EQ(saves[1], "123^^7^^3^^^9^N^^Knee tap^");
}

TEST_F(ServicesInUse, AReloadWithoutAReplyKeepsTheRowsShownAndSaysSo)
{
    grid->setRow(rowOf("7002"));
    visit.onFailure(QStringLiteral("TAVVCPT GET"), QStringLiteral("Connection lost"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVCPT GET"), QStringLiteral("System Error"));
    session().fireServerEvent(QStringLiteral("TKC.7.CPT"));
    // The load is started by the event and may come later, so the test waits for the call to be
    // made. The log was cleared in SetUp, hence a count of 1.
    ASSERT_TRUE(waitFor([this] { return visit.countOf(QStringLiteral("TAVVCPT GET")) == 1; }));
    EXPECT_EQ(keys(), (QStringList{"7001", "7002", "7003"}));
    EXPECT_EQ(grid->displayText(rowOf("7001"), ColDiagnosis), "Hypertension Nos");
    EXPECT_EQ(grid->row(), rowOf("7002"));
    // The row is still current after the failed load, so Edit has to stay usable for it.
    EXPECT_TRUE(child<QPushButton>(*control, "cmd(1)")->isEnabled());

    // Another visit's rows never stay behind.
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVCPT GET"), QStringLiteral("System Error"));
    host.encounter()->setVisitIEN(124);
    host.encounter()->fireCommitted();
    // The calls still fail. For the same visit the old rows were kept; for visit 124 they would be
    // another visit's, so just the heading remains.
    EXPECT_EQ(grid->rows(), 1);
}

TEST_F(ServicesInUse, AFailedDeleteRemovesNothingAndSaysSo)
{
    visit.onFailure(QStringLiteral("TAVVCPT DEL"), QStringLiteral("Connection lost"));
    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the procedure entry?"), QStringLiteral("Delete Entry?"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVCPT DEL"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("The procedure entry was not deleted."), QStringLiteral("Procedure Not Deleted"));
    grid->setFocus(Qt::TabFocusReason);
    grid->setRow(rowOf("7003"));
    press(grid, Qt::Key_Delete);
    // The entry number and the file from piece 19, so the server is told which file the entry is
    // to be removed from.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT DEL")), QStringList{"7003^V TC"});
    EXPECT_EQ(keys(), (QStringList{"7001", "7002", "7003"}));
    // A delete that is known to have failed changed nothing, so the list is not read again.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT GET")), 0);
}

TEST_F(ServicesInUse, TheHostLettingGoWhileTheFormIsOpenClosesItAndCallsNothingMore)
{
    // A guarded pointer, because the form may be freed while the test still refers to it; it then
    // turns null by itself.
    QPointer<QDialog> open;
    addByKeyboard([&](QDialog &form) {
        open = &form;
        child<QPlainTextEdit>(form, "txtNarrative")->setPlainText(QStringLiteral("Knee tap"));
        // Cleared right before the control goes, so that the last check sees just the calls made
        // from that moment on.
        visit.clearLog();
        site.terminate(); // the control goes, and the form with it
        // Terminating inside the form's own script may free the form at once or merely hide it
        // until its modal run has ended; both are right here. After the run it must be gone.
        EXPECT_TRUE(open.isNull() || !open->isVisible());
    });
    EXPECT_TRUE(open.isNull());
    control = nullptr;
    EXPECT_TRUE(session().registeredEvents().isEmpty());
    // Both events would have caused a load while the control was registered. Pending events are
    // processed as well, so that a delayed load would be noticed.
    session().fireServerEvent(QStringLiteral("TKC.7.CPT"));
    session().fireServerEvent(QStringLiteral("REFRESH"));
    QCoreApplication::processEvents();
    EXPECT_EQ(visit.calledNames(), QStringList());
}

// Each command keeps the patient and visit it began with. With another patient, or another
// visit, committed behind its first door (the host's Prepare, its form, a question), nothing is
// stored or removed for either and the user is told; with no change it stores as usual.
TEST_F(ServicesInUse, ACommandStoresNothingWhenThePatientOrVisitChangedBehindItsDoor)
{
    procedures.cptLookups.insert(QStringLiteral("90701"), {QStringLiteral("DTP VACCINE^90701^90701^DIPHTHERIA VACCINE")});
    using Change = std::function<void()>;
    // The code is cleared so that the save runs no lookup, which would be another door between the
    // change and the save.
    const auto fillAndSave = [](QDialog &form, const QString &narrative) {
        child<QLineEdit>(form, "txtCPT")->setText(QString());
        child<QPlainTextEdit>(form, "txtNarrative")->setPlainText(narrative);
        child<QPushButton>(form, "cmdOK")->click();
    };
    const QString formOpen = QStringLiteral("this form was open; nothing was saved.");
    const struct
    {
        const char *name;
        // run queues the prompts and forms of its command and clicks the button. It passes the
        // change on to the door under test, so the change takes place while that door is open.
        std::function<void(const Change &, bool)> run; // the change, and whether it changes anything
        const char *rpc;
        QString told; // after "while "
    } rows[] = {
        {"Add's Prepare",
         [&](const Change &change, bool changes) {
             host.encounter()->duringPrepare(change, 44);
             // With a real change the command ends before the form opens, so a form is expected
             // only when the change leaves patient and visit as they were.
             if (!changes)
                 prompts.onForm(QStringLiteral("frmAddProcedure"),
                                [&](QDialog &form) { fillAndSave(form, QStringLiteral("Knee tap")); });
             child<QPushButton>(*control, "cmd(0)")->click();
         },
         "TAVVCPT SET", QStringLiteral("the service was being added; nothing was saved.")},
        {"Add's form",
         [&](const Change &change, bool) {
             prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &form) {
                 change();
                 fillAndSave(form, QStringLiteral("Knee tap"));
             });
             child<QPushButton>(*control, "cmd(0)")->click();
         },
         "TAVVCPT SET", formOpen},
        {"Edit's form",
         [&](const Change &change, bool) {
             grid->setRow(rowOf("7001"));
             prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &form) {
                 change();
                 child<QPushButton>(form, "cmdOK")->click();
             });
             child<QPushButton>(*control, "cmd(1)")->click();
         },
         "TAVVCPT SET", formOpen},
        {"the narrative question",
         [&](const Change &change, bool) {
             prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &form) {
                 prompts.answer(ui::IDYES, QStringLiteral("longer than the allowable"), QStringLiteral("Narrative Too Long"))
                     .during(change);
                 // 90 characters exceed the limit of 80, so the save asks its question, and the
                 // change happens while that is open. The answer is Yes, so a missing save is due
                 // to the change and not to a refusal.
                 fillAndSave(form, QString(90, QLatin1Char('k')));
             });
             child<QPushButton>(*control, "cmd(0)")->click();
         },
         "TAVVCPT SET", formOpen},
        {"the vaccine question",
         [&](const Change &change, bool) {
             prompts.onForm(QStringLiteral("frmLookupProcedure"), [](QDialog &lookup) {
                 child<QPushButton>(lookup, "cmdSelect")->click();
             });
             prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &form) {
                 // The question appears during the save, after the lookup has put in the vaccine's
                 // code; answering Yes would normally let the save go on.
                 prompts.answer(ui::IDYES, QStringLiteral("This is not an active vaccine"), QStringLiteral("Not Active Vaccine"))
                     .during(change);
                 QTest::keyClicks(child<QLineEdit>(form, "txtCPT"), QStringLiteral("90701"));
                 child<QPushButton>(form, "cmdOK")->click(); // looks the typed code up first
             });
             child<QPushButton>(*control, "cmd(0)")->click();
         },
         "TAVVCPT SET", formOpen},
        {"Delete Entry?",
         [&](const Change &change, bool) {
             grid->setRow(rowOf("7003"));
             prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the procedure entry?"))
                 .during(change);
             child<QPushButton>(*control, "cmd(2)")->click();
         },
         "TAVVCPT DEL", QStringLiteral("the question was open; nothing was deleted.")},
    };
    for (const auto &row : rows) {
        for (const ContextChange &change : ContextChanges) {
            SCOPED_TRACE(std::string(row.name) + ", " + change.name);
            // The previous pass may have left another patient or visit, so the host is taken back
            // to patient 7 and visit 123, and the commit below makes the control load them.
            ContextChange::begin(host, 7, 123);
            host.encounter()->fireCommitted();
            ASSERT_EQ(grid->rows(), 4);
            visit.clearLog();
            change.expectTold(prompts, row.told);
            row.run([&] { change.commit(host); }, change.changes());
            const QStringList sent = visit.argumentsOf(QString::fromLatin1(row.rpc));
            // The unchanged case has to send exactly one call. It proves that the steps really
            // lead to the save or delete, which gives the empty result of the other cases its
            // meaning.
            if (change.changes())
                EXPECT_TRUE(sent.isEmpty()) << sent.join(QStringLiteral(" | ")).toStdString();
            else
                EXPECT_EQ(sent.size(), 1);
            EXPECT_TRUE(control->findChildren<QDialog *>(QStringLiteral("frmAddProcedure")).isEmpty());
        }
    }
}

// A load is no user command: a change of visit, or the server's event, behind a load's error
// box is loaded once that load has ended, and the load it interrupted shows nothing of the
// visit the host left.
TEST_F(ServicesInUse, WhatArrivesBehindALoadsErrorBoxIsLoadedOnceTheLoadEnded)
{
    const struct
    {
        const char *name;
        std::function<void()> behind;
        QStringList loads; // the TAVVCPT GET calls
    } rows[] = {
        {"another visit", [this] { host.changeVisit(124); }, {"7^100^124"}},
        {"the server's event",
         [this] {
             session().fireServerEvent(QStringLiteral("TKC.7.CPT"));
             QCoreApplication::processEvents();
         },
         {"7^100^123"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The first row leaves the host at visit 124, so the second needs it back at 123 before
        // its log is cleared.
        host.encounter()->setVisitIEN(123);
        host.encounter()->fireCommitted();
        visit.clearLog();
        const auto names = visit.handler(QStringLiteral("TAVVPOV GET"));
        // Shared with the handler, which is stored in the fake server and must not depend on this
        // pass's locals.
        auto failed = std::make_shared<bool>(false);
        visit.on(QStringLiteral("TAVVPOV GET"), [names, failed](const zv::testkit::FakeCall &call) {
            // std::exchange returns the old value and sets the flag: the first call sees false and
            // fails, later calls see true and are answered normally.
            if (!std::exchange(*failed, true))
                return zv::testkit::FakeReply::failure(QStringLiteral("connection lost"));
            return names(call);
        });
        prompts.answer(ui::IDOK, QStringLiteral("TAVVPOV GET"), QStringLiteral("System Error")).during(row.behind);
        session().fireServerEvent(QStringLiteral("REFRESH"));
        ASSERT_TRUE(waitFor([this] { return prompts.unused().isEmpty(); }));
        QCoreApplication::processEvents();
        // The diagnosis names are read before the services, so the load that failed there made no
        // call for services; the one call listed belongs to the load that followed.
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT GET")), row.loads);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GET")), 2) << "the failed names, then the load that followed";
        EXPECT_EQ(grid->rows(), 4);
        EXPECT_EQ(grid->displayText(rowOf("7001"), ColDiagnosis), "Hypertension Nos");
        visit.on(QStringLiteral("TAVVPOV GET"), names);
    }
}

// The host lets the control go, from a timer or an event, behind the first question or form of
// each command: when that closes nothing more is sent or shown, and nothing freed is touched.
TEST_F(ServicesInUse, LetGoBehindEachFirstQuestionItSendsAndShowsNothingMore)
{
    procedures.cptLookups.insert(QStringLiteral("90701"), {QStringLiteral("DTP VACCINE^90701^90701^DIPHTHERIA VACCINE")});
    using End = std::function<void()>;
    const auto gridOf = [](QWidget &control) { return child<zv::grid::Grid>(control, "fgData"); };
    const struct
    {
        const char *name;
        // end lets go of the control. It is handed to the prompt, form or Prepare under test, so
        // it takes effect while that is open, and the command then goes on with its control
        // already given up.
        std::function<void(QWidget &, const End &)> run;
    } rows[] = {
        {"Add's Prepare",
         [&](QWidget &control, const End &end) {
             host.encounter()->duringPrepare(end, 44);
             child<QPushButton>(control, "cmd(0)")->click();
         }},
        {"the procedure form",
         [&](QWidget &control, const End &end) {
             prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &form) {
                 child<QPlainTextEdit>(form, "txtNarrative")->setPlainText(QStringLiteral("Knee tap"));
                 end();
                 child<QPushButton>(form, "cmdOK")->click();
             });
             child<QPushButton>(control, "cmd(0)")->click();
         }},
        {"the procedure form's Prepare",
         [&](QWidget &control, const End &end) {
             // The command has already opened its form here, and the form's own Prepare, number
             // 12, is the door. The script does nothing, as the form is not meant to be filled in.
             host.encounter()->duringPrepare(end, 12); // as the form loads the visit's diagnoses
             prompts.onForm(QStringLiteral("frmAddProcedure"), [](QDialog &) {});
             child<QPushButton>(control, "cmd(0)")->click();
         }},
        {"the procedure lookup",
         [&](QWidget &control, const End &end) {
             prompts.onForm(QStringLiteral("frmLookupProcedure"), [](QDialog &lookup) {
                 child<QPushButton>(lookup, "cmdSelect")->click();
             }).during(end);
             prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &form) {
                 QTest::keyClicks(child<QLineEdit>(form, "txtCPT"), QStringLiteral("90701"));
                 child<QPushButton>(form, "cmdOK")->click();
             });
             child<QPushButton>(control, "cmd(0)")->click();
         }},
        {"the narrative question",
         [&](QWidget &control, const End &end) {
             // Edit needs a current row. The row is searched in the control passed in, as the
             // fixture's own rowOf looks at a different grid.
             gridOf(control)->setRow(gridOf(control)->findRow(QStringLiteral("7001"), ColVCptIen));
             prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &form) {
                 child<QPlainTextEdit>(form, "txtNarrative")->setPlainText(QString(90, u'k'));
                 prompts.answer(ui::IDYES, QStringLiteral("longer than the allowable")).during(end);
                 child<QPushButton>(form, "cmdOK")->click();
             });
             child<QPushButton>(control, "cmd(1)")->click();
         }},
        {"the vaccine question",
         [&](QWidget &control, const End &end) {
             prompts.onForm(QStringLiteral("frmLookupProcedure"), [](QDialog &lookup) {
                 child<QPushButton>(lookup, "cmdSelect")->click();
             });
             prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &form) {
                 prompts.answer(ui::IDYES, QStringLiteral("This is not an active vaccine")).during(end);
                 QTest::keyClicks(child<QLineEdit>(form, "txtCPT"), QStringLiteral("90701"));
                 child<QPushButton>(form, "cmdOK")->click();
             });
             child<QPushButton>(control, "cmd(0)")->click();
         }},
        {"Delete Entry?",
         [&](QWidget &control, const End &end) {
             gridOf(control)->setRow(gridOf(control)->findRow(QStringLiteral("7003"), ColVCptIen));
             prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete the procedure entry?")).during(end);
             child<QPushButton>(control, "cmd(2)")->click();
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each pass has a control of its own, since the control does not outlive the pass. Patient
        // 7 and visit 123 are committed already, so it is expected to have loaded its four grid
        // rows.
        SiteControl c(KepTavVCPT::ids::tavVCPTProgId());
        // Tells later whether the widget has really been freed, which a plain pointer could not.
        QPointer<QWidget> other = c.widget;
        ASSERT_TRUE(other);
        ASSERT_EQ(gridOf(*other)->rows(), 4);
        std::function<void()> end;
        // The first callback receives the step that lets go and stores it in end; the second
        // starts the command with it. The step has to be stored first, or the door would be given
        // an empty function.
        ExpectQuietWhenLetGoBehindADoor(c.site, session(), prompts, [&](std::function<void()> step) { end = std::move(step); },
                                        [&] { row.run(*other, end); });
        // Freeing may wait until the open forms and questions have returned, so it is waited for
        // and not expected at once.
        EXPECT_TRUE(waitFor([&] { return other.isNull(); })) << "freed once its doors closed";
        EXPECT_TRUE(visit.deletedEntries.isEmpty());
    }
}
