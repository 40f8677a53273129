/*
 * Drives the evaluation and management control from creation to Terminate, with scripted server
 * replies, a host encounter and answers queued for its questions. Most tests set up the replies
 * first and then call makeControl, because the control loads its types, patient status and stored
 * levels as it is made. They then act through the list, the option pair, the grid or
 * EventCallback, and read back the grid's cells and the calls that were logged. Two tests go
 * through the class registry instead and reach the widgets by object name. Tests that make several
 * controls in one body terminate each before making the next.
 */
#include "EMFixture.h"
#include "../LetGoBehindADoor.h"
#include "platform/ui/CaptionStyle.h"
#include "testkit/Contrast.h"
#include "testkit/TabStops.h"
#include "testkit/WaitFor.h"

#include "Objects/tavEvalMgt/EMClassIds.h"
#include "Objects/tavEvalMgt/_tavEMCtrl.h"
#include "Objects/tavEvalMgt/frmLongName.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/com/OleControl.h"
#include "platform/ui/MessageFlags.h"

#include <QAction>
#include <QApplication>
#include <QStyleFactory>
#include <QStyleOptionHeader>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include <functional>

using KepTavEM::tavEMCtrl;
using namespace zv;

namespace {

void registerEMControl()
{
    // The static pointer loads the library once and holds it past the return, because the registry
    // has been given the library's factories. The loop below still runs on every call, so each
    // test that calls this registers the same class ids again.
    static std::shared_ptr<com::ComponentLibrary> library = com::ComponentLibrary::load(QStringLiteral(ZV_KEPTAVEM_FILE));
    for (const com::LibraryClass &c : library->classes())
        com::ClassRegistry::instance().registerClass(c.clsid, c.progId, c.factory);
}

} // namespace

TEST_F(EMFixture, TheHostCreatesItByClassNameAndItRegistersAndLetsGoOfItsNames)
{
    registerEMControl();
    QWidget window;
    com::OleControlSite site;
    QWidget *widget = site.create(KepTavEM::ids::tavEMCtrlProgId(), &window);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(session().registeredEvents(), QStringList{"NOTIFY.VEM"});
    auto properties = site.as<KepTavEM::_tavEMCtrl>();
    ASSERT_TRUE(properties);
    EXPECT_FALSE(properties->RequireSelection());
    properties->SetRequireSelection(true);
    EXPECT_TRUE(properties->RequireSelection());
    // Creation alone must ask for both keys, once each and in this order, since the whole list is
    // compared.
    EXPECT_EQ(host.user()->keyQueries(),
              (QStringList{"@TAV E&M SUPPRESS HOSP CODES", "@TAV E&M SUPPRESS ER CODES"}));

    // NOTIFY.VEM is registered at creation and REFRESH only on showing. The second show checks
    // that a repeated showing adds no second entry.
    site.show();
    site.show();
    EXPECT_EQ(session().registeredEvents(), (QStringList{"NOTIFY.VEM", "REFRESH"})) << "REFRESH once";
    auto *list = widget->findChild<QListWidget *>(QStringLiteral("lstType"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentItem()->text(), "Office Visit");
    site.terminate();
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

TEST_F(EMFixture, ALoadListsTheVisitsTypesAndSetsThePatientsStatus)
{
    // Only a reply of exactly "1" chooses opt[0]. The reply is neither trimmed nor split at "^",
    // so " 1" and "1^x" both choose opt[1], just as "0" does.
    const struct
    {
        const char *name;
        QString firstVisit;
        int established; // which option
    } replies[] = {{"first visit", "1", 0}, {"other", "0", 1}, {"padded", " 1", 1}, {"more pieces", "1^x", 1}};
    for (const auto &r : replies) {
        SCOPED_TRACE(r.name);
        // The reply has to be in place before makeControl, which asks for it during the load.
        visit.onText(QStringLiteral("TAVUTL FIRVIS"), r.firstVisit);
        makeControl();
        EXPECT_TRUE(control->opt[r.established]->isChecked());
        EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVUTL FIRVIS")), "7");
        EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVUTL VCLN")), "456");
        EXPECT_EQ(types().value(0), "Office Visit");
        control->Terminate();
    }

    // No visit: no clinic code asked, the other clinics' list.
    visit.clearLog();
    // The log was cleared just above, so the zero counts below speak for this load alone and not
    // for the four before it.
    host.encounter()->setVisitIEN(0);
    makeControl();
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVUTL VCLN")), 0);
    EXPECT_EQ(types().value(0), "Office Visit");
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT GET")), 0) << "no visit, nothing to check";
    control->Terminate();

    // No patient: nothing asked, nothing listed.
    visit.clearLog();
    // The visit is still 0 from the case above, so this load has neither patient nor visit. The
    // one remaining grid row is the header.
    host.patient()->setDFN(0);
    makeControl();
    EXPECT_TRUE(types().isEmpty());
    EXPECT_EQ(grid().rows(), 1);
    EXPECT_TRUE(visit.calledNames().filter(QStringLiteral("TAVUTL FIRVIS")).isEmpty());
}

TEST_F(EMFixture, WithoutRightsOrAReadyEncounterTheTablesShowButTakeNoInput)
{
    host.encounter()->setPrepareResult(12, false);
    makeControl();
    EXPECT_FALSE(grid().isEnabled());
    EXPECT_FALSE(control->opt[0]->isEnabled());
    // The type list stays enabled so that the other tables can still be looked at while the grid
    // and the options refuse input.
    EXPECT_TRUE(control->lstType->isEnabled());
    // Row counts include the header at row 0, so 6 means five levels.
    EXPECT_EQ(grid().rows(), 6);

    host.encounter()->setPrepareResult(12, true);
    // The same control has to turn editable when the committed event fires after the answer has
    // changed; it is not made again.
    host.encounter()->fireCommitted();
    EXPECT_TRUE(grid().isEnabled());
}

TEST_F(EMFixture, TheNamedEventsSetTheVisitOrReload)
{
    makeControl();
    const int loads = visit.countOf(QStringLiteral("TAVUTL FIRVIS"));
    // NOTIFY.VEM sets the visit only from a numeric VSIT piece and does not reload. Its name is
    // matched by case: "notify.vem" does nothing, while "refresh" in small letters and the longer
    // "REFRESH.ALL" both reload.
    const struct
    {
        const char *type;
        const char *stub;
        QList<int> visits;
        int reloads;
    } events[] = {
        {"NOTIFY.VEM", "DFN=7^VSIT=789^X=1", {789}, 0},
        {"NOTIFY.VEM", "DFN=7", {}, 0},
        {"NOTIFY.VEM", "VSIT=abc", {}, 0},
        {"notify.vem", "VSIT=790", {}, 0},
        {"refresh", "", {}, 1},
        {"REFRESH.ALL", "", {}, 1},
        {"TKC.7.VST", "", {}, 0},
    };
    int reloads = 0;
    for (const auto &e : events) {
        SCOPED_TRACE(e.type + std::string(" ") + e.stub);
        // The host's list of calls grows over the whole loop, so the count taken here lets
        // mid(before) show just what this event added.
        const qsizetype before = host.encounter()->setVisitIENCalls().size();
        control->EventCallback(QString::fromLatin1(e.type), QString::fromLatin1(e.stub));
        EXPECT_EQ(host.encounter()->setVisitIENCalls().mid(before), e.visits);
        reloads += e.reloads;
        // The expected count is a running total: loads + 1 after "refresh", loads + 2 after
        // "REFRESH.ALL", and still loads + 2 after the last event.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVUTL FIRVIS")), loads + reloads);
    }
}

TEST_F(EMFixture, TheTableOfATypeChecksTheLevelsStoredOnTheVisit)
{
    // One stored code belongs to the table shown first, one to another type's table and one to no
    // table, so exactly one check may appear.
    server.services = {service("99213", "601"), service("99232", "602"), service("ABCDE", "603")};
    makeControl();
    ASSERT_TRUE(control->opt[1]->isChecked());
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVCPT GET")), "7^^456^MEDICAL");
    // checks() gives one digit for each level row, so "00100" is a check in row 3 alone. That row
    // also becomes the current one, and its hidden entry column keeps the stored number 601.
    EXPECT_EQ(checks(), "00100");
    EXPECT_EQ(grid().row(), 3);
    EXPECT_EQ(cell(3, Column::ColVcptIen), "601");
    EXPECT_TRUE(control->opt[0]->isVisible() || !control->isVisible());

    // New patient: the other row set, nothing of it stored.
    control->opt[0]->click();
    // The new patient rows start at 99201 and do not contain 99213, so the stored level finds no
    // row to check.
    EXPECT_EQ(cell(1, Column::ColCode), "99201");
    EXPECT_EQ(checks(), "00000");

    // A never-checked type shows no stored level, and asks nothing.
    const int gets = visit.countOf(QStringLiteral("TAVVCPT GET"));
    // 99232 is stored on the visit and is a subsequent hospital care code, so "000" shows that the
    // type is left unchecked by rule and not for want of a match.
    chooseType(QStringLiteral("Subsequent Hospital Care"));
    EXPECT_EQ(checks(), "000");
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT GET")), gets);
    EXPECT_EQ(grid().header(1), "Subsequent Hospital Care");
    // Column 3 holds the minutes in the Other ER Services table; here it is closed to zero width.
    EXPECT_EQ(grid().colWidth(3), 0);

    // Home care by status: five rows new, four established.
    control->lstType->addItem(QStringLiteral("Home Care"));
    // The item was added by hand just above so that chooseType has it to pick.
    chooseType(QStringLiteral("Home Care"));
    EXPECT_EQ(grid().rows(), 6);
    control->opt[1]->click();
    EXPECT_EQ(grid().rows(), 5);
    EXPECT_EQ(cell(4, Column::ColCode), "99350");
}

TEST_F(EMFixture, TheMinutesRowsComeBackFromTheirStoredCodes)
{
    // Each case gives the stored records and the cells they must produce. For "90 MINUTES" on
    // 99291 and 99292 with quantity 1, the time cell reads "90", the code cell "99291, 99292 x 1"
    // and the entry cell "501^502", whichever record comes first. With no add-on the entry keeps
    // its separator, "501^". Cases that name no row are read at row 1; transport is row 2.
    const struct
    {
        const char *name;
        QStringList services;
        QString checks, minutes, codes, entries;
        int row = 1;
    } cases[] = {
        {"both, first code first", {service("99291", "501", "90 MINUTES"), service("99292", "502", "90 MINUTES", "1")},
         "10", "90", "99291, 99292 x 1", "501^502"},
        {"both, add-on first", {service("99292", "502", "90 MINUTES", "1"), service("99291", "501", "90 MINUTES")},
         "10", "90", "99291, 99292 x 1", "501^502"},
        {"first only", {service("99291", "501", "45 MINUTES")}, "10", "45", "99291", "501^"},
        {"narrative without minutes", {service("99291", "501", "forty-five")}, "10", "forty-five", "99291", "501^"},
        {"transport", {service("99289", "701", "100 MINUTES"), service("99290", "702", "100 MINUTES", "2")},
         "01", "100", "99289, 99290 x 2", "701^702", 2},
        {"an error record", {QStringLiteral("-1^No visit")}, "00", "", "", ""},
        {"a record without a code", {QStringLiteral("x^y")}, "00", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.services = c.services;
        makeControl();
        chooseType(QStringLiteral("Other ER Services"));
        EXPECT_EQ(grid().header(3), "Physician (minutes)");
        EXPECT_EQ(grid().header(1), "E&M Category");
        // The control has not been shown, so isVisible would be false for each child. isVisibleTo
        // asks whether the option would show if the control did.
        EXPECT_FALSE(control->opt[0]->isVisibleTo(control.get()));
        EXPECT_EQ(checks(), c.checks);
        EXPECT_EQ(cell(c.row, Column::ColTime), c.minutes);
        EXPECT_EQ(cell(c.row, Column::ColCode), c.codes);
        EXPECT_EQ(cell(c.row, Column::ColVcptIen), c.entries);
        control->Terminate();
    }
}

TEST_F(EMFixture, ALastRecordWithoutItsLineEndIsNotRead)
{
    // The raw reply replaces what server.services would give. Only 99212 is followed by a line
    // end, so row 2 is checked and 99213 in row 3 is not: "01000" rather than "01100".
    visit.onText(QStringLiteral("TAVVCPT GET"), service("99212", "601") + QStringLiteral("\r\n") + service("99213", "602"));
    makeControl();
    EXPECT_EQ(checks(), "01000");
}

TEST_F(EMFixture, TheLongNameOfARowsCodeShowsInItsForm)
{
    makeControl();
    visit.onText(QStringLiteral("TAVCPTPR GETLNAME"), QStringLiteral("OFFICE/OUTPATIENT VISIT EST"));
    control->mnuMenu_Click(0); // no current row: nothing
    grid().setRow(3);
    // The handler runs while the form is open, so it must be set before the menu action is
    // triggered. The form shows the row's code, then the reply with each word capitalised,
    // including the one after the slash.
    prompts.onForm(QStringLiteral("frmLongName"), [](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), "CPT Long Name");
        EXPECT_EQ(form.findChild<QPlainTextEdit *>(QStringLiteral("txtLongName"))->toPlainText(),
                  "99213: Office/Outpatient Visit Est");
        form.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    control->mnuMenu0->trigger();
    // A single logged argument also proves that the earlier click without a current row sent
    // nothing.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVCPTPR GETLNAME")), QStringList{"99213"});

    // A reply starting with -1 brings up the "Not Found" message first, and the form then still
    // opens, with its text empty.
    visit.onText(QStringLiteral("TAVCPTPR GETLNAME"), QStringLiteral("-1^code not found"));
    prompts.answer(ui::IDOK, QStringLiteral("Not Found"));
    prompts.onForm(QStringLiteral("frmLongName"), [](QDialog &form) {
        EXPECT_EQ(form.findChild<QPlainTextEdit *>(QStringLiteral("txtLongName"))->toPlainText(), "");
        form.reject();
    });
    control->mnuMenu_Click(0);
}

TEST_F(EMFixture, ARightClickChoosesTheRowAndOpensTheMenuAndTerminateClosesItsForm)
{
    makeControl();
    // The signal is emitted directly with row 2 and column 1, so no pixel position has to be
    // worked out.
    Q_EMIT grid().mouseReleased(Qt::RightButton, 2, 1);
    EXPECT_EQ(grid().row(), 2);
    EXPECT_TRUE(control->mnuContextPopup->isVisible());
    control->mnuContextPopup->hide();
    // Row 0 is the header. A right click there must not leave row 2 current, or the menu would act
    // on a row that was not clicked.
    Q_EMIT grid().mouseReleased(Qt::RightButton, 0, 1);
    EXPECT_LE(grid().row(), 0);
    control->mnuContextPopup->hide();

    // Terminate while the form is open closes it, and only it.
    QDialog other;
    other.show();
    visit.onText(QStringLiteral("TAVCPTPR GETLNAME"), QStringLiteral("X"));
    grid().setRow(1);
    // Terminate is called from inside the form's handler, while mnuMenu_Click is still waiting for
    // that form to close.
    prompts.onForm(QStringLiteral("frmLongName"), [this](QDialog &form) {
        EXPECT_EQ(control->openForms(), 1);
        control->Terminate();
        EXPECT_FALSE(form.isVisible());
    });
    control->mnuMenu_Click(0);
    EXPECT_TRUE(other.isVisible());
}

// The host lets the control go, from a timer or an event, behind the first question or form of
// each command: when that closes nothing more is sent or shown, and nothing freed is touched.
TEST_F(EMFixture, LetGoBehindEachFirstQuestionItSendsAndShowsNothingMore)
{
    registerEMControl();
    visit.onText(QStringLiteral("TAVCPTPR GETLNAME"), QStringLiteral("OFFICE/OUTPATIENT VISIT EST"));
    using End = std::function<void()>;
    // The control comes from the registry as a plain QWidget, so its parts are looked up by object
    // name here and not through members.
    const auto gridOf = [](QWidget &control) { return control.findChild<grid::Grid *>(QStringLiteral("fgData")); };
    const auto choose = [](QWidget &control, const QString &type) {
        auto *list = control.findChild<QListWidget *>(QStringLiteral("lstType"));
        list->setCurrentItem(list->findItems(type, Qt::MatchExactly).value(0));
    };
    // Space acts on the check column of the current row, so both row and column are set before the
    // key is sent.
    const auto spaceOn = [&](QWidget &control, int row) {
        grid::Grid *g = gridOf(control);
        g->setRow(row);
        g->setCol(0);
        QTest::keyClick(g, Qt::Key_Space);
    };
    // Each run places end behind one question or form and then does what opens it. The step must
    // be in place before the key or the action, because it fires while that call is still on the
    // stack.
    const struct
    {
        const char *name;
        std::function<void(QWidget &, const End &)> run;
    } rows[] = {
        {"Prepare of a level",
         [&](QWidget &control, const End &end) {
             host.encounter()->duringPrepare(end, 44);
             spaceOn(control, 3);
         }},
        {"Delete Record?",
         [&](QWidget &control, const End &end) {
             choose(control, QStringLiteral("Other ER Services"));
             // The 99291 record stored for each row checks row 1 of this table, so Space there
             // asks to delete it. The answer is yes, yet no delete may follow once the control has
             // been let go.
             prompts.answer(ui::IDYES, QStringLiteral("Do you wish to delete this record?")).during(end);
             spaceOn(control, 1);
         }},
        {"Time Required",
         [&](QWidget &control, const End &end) {
             choose(control, QStringLiteral("Other ER Services"));
             grid::Grid *g = gridOf(control);
             g->setRow(1);
             g->setCol(3);
             // Emptying the minutes of a checked row and then leaving it with the Down key brings
             // up the question. The events are processed afterwards so that anything the key left
             // queued also runs.
             g->setTextMatrix(1, 3, QString());
             prompts.answer(ui::IDYES, QStringLiteral("Do you wish to delete the record?")).during(end);
             QTest::keyClick(g, Qt::Key_Down);
             QCoreApplication::processEvents();
         }},
        {"the long name form",
         [&](QWidget &control, const End &end) {
             gridOf(control)->setRow(2);
             prompts.onForm(QStringLiteral("frmLongName"), [&](QDialog &) { end(); });
             control.findChild<QAction *>(QStringLiteral("mnuMenu(0)"))->trigger();
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.services = {service("99291", "501", "45 MINUTES")};
        SiteControl c(KepTavEM::ids::tavEMCtrlProgId());
        // QPointer turns null when the widget is destroyed, which is how the wait below sees that
        // it was freed.
        QPointer<QWidget> control = c.widget;
        ASSERT_TRUE(control);
        std::function<void()> end;
        // The helper passes its step to the first lambda, which stores it in end. The second
        // lambda reads end when it is called, so the step has to be stored by then.
        ExpectQuietWhenLetGoBehindADoor(c.site, session(), prompts, [&](std::function<void()> step) { end = std::move(step); },
                                        [&] { row.run(*control, end); });
        // The control cannot be destroyed while its own calls are on the stack, so the test waits
        // for the deletion instead of expecting it at once.
        EXPECT_TRUE(testkit::waitFor([&] { return control.isNull(); })) << "freed once its doors closed";
        EXPECT_TRUE(saves().isEmpty());
        EXPECT_TRUE(deletes().isEmpty());
    }
}

TEST_F(EMFixture, TheLevelLabelStandsOverTheGridFromTheFirstShowingOn)
{
    tavEMCtrl &c = makeControl();
    c.show(); // its first layout comes before the splitter places the grid
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    // The grid sits inside the splitter, so its position is mapped to the control before it is
    // compared with the label's. As a lambda it is measured anew after the splitter moves.
    const auto gridLeft = [&] { return c.fgData->mapTo(&c, QPoint(0, 0)).x(); };
    EXPECT_EQ(c.lblLevel->x(), gridLeft());
    EXPECT_FALSE(c.lblLevel->geometry().intersects(c.lbl0->geometry()));
    // The splitter moved by the user takes the label with the grid.
    c.SSSplitter1->setSizes({c.SSSplitter1->width() / 2, c.SSSplitter1->width() / 2});
    EXPECT_EQ(c.lblLevel->x(), gridLeft());
}

namespace {

// The application's style and font for a scope; the widgets made in it take them.
class StyleAndFont
{
public:
    // The style is saved by name because QApplication deletes the style object it replaces, so a
    // saved pointer would dangle. Both old values are read in the initialiser list, before the
    // body changes anything.
    StyleAndFont(const char *style, int pointSize)
        : m_style(zv::ui::applicationStyleKind()), m_font(QApplication::font())
    {
        QApplication::setStyle(QStyleFactory::create(QString::fromLatin1(style)));
        // setStyle replaces the whole application style, so the caption style is installed again
        // after each change, here and in the destructor.
        zv::ui::installCaptionStyle();
        if (pointSize > 0) {
            // Working on a copy of the saved font changes the size alone and leaves m_font ready
            // for the destructor.
            QFont font = m_font;
            font.setPointSize(pointSize);
            QApplication::setFont(font);
        }
    }
    ~StyleAndFont()
    {
        QApplication::setFont(m_font);
        QApplication::setStyle(QStyleFactory::create(m_style));
        zv::ui::installCaptionStyle();
    }

private:
    QString m_style;
    QFont m_font;
};

// The text a header shows in a section: its own, or cut with "..." where the label has less room
// than its style and font need.
QString shownHeader(QHeaderView &header, int section)
{
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.state |= QStyle::State_Horizontal;
    option.rect = QRect(0, 0, header.sectionSize(section), header.height());
    option.section = section;
    option.text = header.model()->headerData(section, Qt::Horizontal).toString();
    if (header.isSortIndicatorShown() && header.sortIndicatorSection() == section)
        option.sortIndicator = QStyleOptionHeader::SortDown;
    // The style's label rectangle leaves out the margins and, in a sorted section, the arrow. That
    // is why the sort indicator is set on the option first.
    const QRect label = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
    // elidedText returns the text unchanged when it fits, so a caller can test for a whole header
    // by comparing for equality.
    return header.fontMetrics().elidedText(option.text, Qt::ElideRight, label.width());
}

} // namespace

TEST_F(EMFixture, EveryTablesHeadersShowWholeUnderEachStyleAndFont)
{
    const struct
    {
        const char *style;
        int pointSize; // 0: the application's own
    } looks[] = {{"Fusion", 0}, {"Windows", 0}, {"Fusion", 13}, {"Windows", 15}};
    for (const auto &look : looks) {
        SCOPED_TRACE(std::string(look.style) + " " + std::to_string(look.pointSize));
        // The scope is opened before the control is made, so that its widgets take this style and
        // font.
        const StyleAndFont scope(look.style, look.pointSize);
        makeControl();
        QHeaderView &header = *grid().horizontalHeader();
        for (const QString &type : types()) {
            SCOPED_TRACE(type.toStdString());
            chooseType(type);
            // Both statuses are clicked for every type, because a table's rows can depend on the
            // status, and a change of table must not leave a header cut.
            for (const bool established : {false, true}) {
                control->opt[established ? 1 : 0]->click();
                for (int col = 0; col < grid().cols(); ++col) {
                    const QString text = grid().header(col);
                    // Columns that are hidden, closed to zero width or without a title have
                    // nothing to show and are passed over.
                    if (grid().colHidden(col) || grid().colWidth(col) == 0 || text.isEmpty())
                        continue;
                    EXPECT_EQ(shownHeader(header, col), text);
                }
            }
        }
        control->Terminate();
        // The control is destroyed here, while its style is still in force; the scope restores the
        // old one at the end of the round.
        control.reset();
    }
}

TEST_F(EMFixture, TheLevelsReadInLightAndDarkPalettes)
{
    makeControl();
    control->resize(900, 400);
    chooseType(QStringLiteral("Office Visit"));
    zv::testkit::expectGridReadableInEveryPalette(grid());
}

// Tab reads the control as laid out: the New Patient / Established pair (one stop, the chosen
// button, never the other), then the types, then the levels; the arrows choose within the pair
// and the chosen one takes the stop.
TEST_F(EMFixture, TabStopsAtTheChosenPatientStatusThenTheTypesThenTheLevels)
{
    const struct
    {
        const char *name;
        QString firstVisit;
        const char *chosen;
    } rows[] = {{"established", "0", "opt(1)"}, {"first visit", "1", "opt(0)"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.onText(QStringLiteral("TAVUTL FIRVIS"), row.firstVisit);
        makeControl();
        chooseType(QStringLiteral("Office Visit"));
        // The whole list is compared, so it checks the order and also that the button not chosen
        // is no stop.
        EXPECT_EQ(testkit::tabStops(*control), (QStringList{row.chosen, "lstType", "fgData"}));
        control->Terminate();
    }
    visit.onText(QStringLiteral("TAVUTL FIRVIS"), QStringLiteral("1"));
    makeControl();
    // The arrow key needs real focus, so unlike the controls above this one is shown and made the
    // active window first. Focus may arrive late, hence the wait before the key is sent.
    control->show();
    control->activateWindow();
    QApplication::setActiveWindow(control.get());
    control->opt[0]->setFocus();
    ASSERT_TRUE(testkit::waitFor([&] { return control->opt[0]->hasFocus(); }));
    // Right has to move both the focus and the check to opt[1], and the pair's one tab stop goes
    // with them.
    QTest::keyClick(control->opt[0], Qt::Key_Right);
    EXPECT_TRUE(control->opt[1]->hasFocus());
    EXPECT_TRUE(control->opt[1]->isChecked());
    EXPECT_EQ(testkit::tabStops(*control), (QStringList{"opt(1)", "lstType", "fgData"}));
}
