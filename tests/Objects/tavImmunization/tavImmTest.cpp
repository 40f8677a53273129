/*
 * Drives the immunization control against a fake session, scripted message boxes and a clock moved
 * by hand, and checks the rows, lists, buttons and server calls that result. Some tests create it
 * through the registered library and an OLE site, as a host would; the others get the control
 * itself from makeControl() and read its widgets directly. A test sets replies, keys and expected
 * boxes first, because the control reads them while it is shown or loaded. It then triggers a
 * showing, a patient or encounter commit, a server event or a clock step. Replies and events sent
 * through the session arrive by the event loop, hence the waitFor() calls before their effects are
 * checked.
 */
#include "ImmFixture.h"

#include "../ControlLibrary.h"
#include "../LetGoBehindADoor.h"
#include "../PressEveryCommand.h"

#include "Objects/tavImmunization/ImmClassIds.h"
#include "Objects/tavImmunization/_tavImm.h"
#include "platform/com/OleControl.h"
#include "testkit/Mnemonics.h"
#include "testkit/WaitFor.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace zv;
using testkit::FakeReply;

// Adds nothing to ImmFixture and only gives the tests their suite name, so the state they share
// (host, session, prompts, clock, imm, visit) is set up outside this class.
class ImmunizationControl : public ImmFixture
{
};

// The library has its own copy of the shared services: everything is seen through the host.
TEST_F(ImmunizationControl, TheHostCreatesItByItsClassNameAndShowLoadsThePatient)
{
    // The library has to be registered before create(), which is given nothing but the program id
    // to find the control by.
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVIMMUNIZATION_FILE));
    // Set before the control exists, because the key is asked for once during creation and first
    // showing; the manager's button checked further down depends on the answer.
    host.user()->setKey(QStringLiteral("QOZ MANAGER"), true);
    QWidget window;
    com::OleControlSite site;
    QWidget *widget = site.create(KepTavImmunization::ids::tavImmProgId(), &window);
    ASSERT_NE(widget, nullptr);
    auto properties = site.as<KepTavImmunization::_tavImm>();
    ASSERT_TRUE(properties);
    // Nothing loads before the first showing.
    EXPECT_EQ(loads(), 0);
    EXPECT_TRUE(session().registeredEvents().isEmpty());

    // The first showing does the real start: it asks for the key, marks the patient, loads the
    // grid and registers the events. Creating the control did none of the loading or registering,
    // as the two checks above show.
    site.show();
    EXPECT_EQ(host.user()->keyQueries(), QStringList{"QOZ MANAGER"});
    EXPECT_EQ(session().registeredEvents(),
              (QStringList{"TKC.7.IMM", "REFUSAL.7.IMMUNIZATION", "CONTRAINDICATION.7.IMMUNIZATION", "REFRESH"}));
    // The registry call with the DFN alone comes before the load.
    const QStringList names = visit.calledNames();
    // indexOf() gives -1 for a name that was not called, so this comparison alone would also hold
    // without any SETREG call; the check of its arguments on the next line shows that it was made.
    EXPECT_LT(names.indexOf("TAVVIMM SETREG"), names.indexOf("TAVVIMM GET"));
    EXPECT_EQ(visit.argumentsOf("TAVVIMM SETREG"), QStringList{"7"});
    auto *grid = widget->findChild<grid::Grid *>(QStringLiteral("fgData"));
    ASSERT_NE(grid, nullptr);
    // One header row and the three standard records: two vaccinations and a refusal. An empty grid
    // therefore has 1 row, which is what later tests compare with after a failed load.
    EXPECT_EQ(grid->rows(), 4);
    EXPECT_TRUE(widget->findChild<QPushButton *>(QStringLiteral("cmdVac(3)"))->isVisibleTo(widget));

    // Hiding the buttons takes the commands and the manager's registry button away but leaves
    // cmdWebRef, so holding the manager key does not override the property.
    properties->SetHideButtons(true);
    EXPECT_TRUE(properties->HideButtons());
    EXPECT_FALSE(widget->findChild<QPushButton *>(QStringLiteral("cmd(0)"))->isVisibleTo(widget));
    EXPECT_FALSE(widget->findChild<QPushButton *>(QStringLiteral("cmdVac(3)"))->isVisibleTo(widget));
    EXPECT_TRUE(widget->findChild<QToolButton *>(QStringLiteral("cmdWebRef"))->isVisibleTo(widget));
    properties->SetUseTKCPlus(true);
    EXPECT_TRUE(properties->UseTKCPlus());

    site.terminate();
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

// The parameter is compared as text, not as a number: "1.0" gives false although its value is one.
// The stored property changes between the calls to the same control and the answer follows it, so
// the value must not be cached.
TEST_F(ImmunizationControl, LookupActiveLotsOnlyIsTheUserParameterReadAsOne)
{
    tavImm &c = makeControl(false);
    const std::pair<const char *, bool> cases[] = {{"1", true}, {"0", false}, {"", false}, {"yes", false}, {"1.0", false}};
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(value);
        session().SetProperty(modShared::UserParamKey(QStringLiteral("Imm-LookupOpt")), QString::fromLatin1(value));
        EXPECT_EQ(c.LookupActiveLotsOnly(), expected);
    }
    // Each set saves the parameter as name^value, with 1 for true and 0 for false, and the two
    // saves are expected in the order of the calls.
    c.setLookupActiveLotsOnly(true);
    c.setLookupActiveLotsOnly(false);
    EXPECT_EQ(visit.savedParams, (QStringList{"Imm-LookupOpt^1", "Imm-LookupOpt^0"}));
}

TEST_F(ImmunizationControl, TheContraindicationsShowUnderHeadersEachTextInItsColumn)
{
    tavImm &c = makeControl();
    // The size is fixed before showing, because the checks below compare real positions and
    // widths, which need a laid-out, visible list.
    c.resize(900, 500);
    c.show();
    auto *header = c.lstContra->findChild<QHeaderView *>(QStringLiteral("hdrContra"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->isVisible());
    QStringList captions;
    for (int i = 0; i < header->count(); ++i)
        captions << header->model()->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"Date", "Reason", "Vaccine"}));
    // Above the rows, inside the list.
    EXPECT_LE(header->geometry().bottom(), c.lstContra->viewport()->geometry().top());
    // Under the header, room for two whole rows at least.
    ASSERT_GT(c.lstContra->count(), 0);
    EXPECT_GE(c.lstContra->viewport()->height(), 2 * c.lstContra->visualItemRect(c.lstContra->item(0)).height());
    // Each column as wide as its text, the last one taking the rest of the row.
    const QFontMetrics metrics(c.lstContra->font());
    EXPECT_GE(header->sectionSize(0), metrics.horizontalAdvance(QStringLiteral("01/10/2024")));
    EXPECT_GE(header->sectionSize(1), metrics.horizontalAdvance(QStringLiteral("EGG ALLERGY")));
    // Position plus width is the right edge of the last column; it has to meet the viewport's edge
    // exactly, with neither a gap nor a part to scroll to.
    EXPECT_EQ(header->sectionPosition(2) + header->sectionSize(2), c.lstContra->viewport()->width());
    // The lines stay the tab-joined texts the commands read.
    EXPECT_EQ(texts(c.lstContra), QStringList{"01/10/2024\tEGG ALLERGY\tINFLUENZA"});
}

TEST_F(ImmunizationControl, LoadFillsTheGridListsAndForecastInReplyOrder)
{
    tavImm &c = makeControl();
    // The row key is built from the record: I^123^7 holds the cells 14 and 11 of the vaccination
    // listed below, and a refusal has R and its own entry number. Later tests find rows by these
    // keys, since row numbers change with sorting.
    EXPECT_EQ(keys(), (QStringList{"I^123^7", "I^99^9", "R^601"}));
    // Row -1 means that no row is current: a first load selects nothing, so the commands that need
    // a row start disabled.
    EXPECT_EQ(c.fgData->row(), -1);
    // One text for each column, in column order. The loop below indexes this list up to
    // ColumnCount, so a column added to the control needs its text added here as well.
    const QStringList flu{"FLU", "01/15/2024", "43Y", "CLINIC", "", "0.5", "Left Deltoid IM", "L11", "08/06/2023", "DR A",
                          "FLU", "7", "501", "12", "123", "A", "INFLUENZA VIRUS VACCINE", "5", "", "0"};
    for (int col = 0; col < tavImm::ColumnCount; ++col)
        EXPECT_EQ(c.fgData->textMatrix(rowOf("I^123^7"), col), flu[col]) << col;
    // An empty location piece takes the name of piece 19.
    EXPECT_EQ(c.fgData->textMatrix(rowOf("I^99^9"), tavImm::ColLocation), QStringLiteral("OUTSIDE CLINIC"));
    const int refusal = rowOf("R^601");
    EXPECT_EQ(c.fgData->textMatrix(refusal, tavImm::ColVaccine), QStringLiteral("TDAP"));
    EXPECT_EQ(c.fgData->textMatrix(refusal, tavImm::ColReaction), QStringLiteral("REFUSED"));
    EXPECT_EQ(c.fgData->textMatrix(refusal, tavImm::ColVimmIen), QStringLiteral("601"));
    EXPECT_EQ(c.fgData->textMatrix(refusal, tavImm::ColProviderIen), QStringLiteral("30"));
    // A refusal has no visit number, so its colour cannot come from comparing visits; it is
    // decided by the date instead.
    EXPECT_EQ(c.fgData->textMatrix(refusal, tavImm::ColVisitIen), QString());
    for (int col = tavImm::ColGroup; col < tavImm::ColumnCount; ++col)
        EXPECT_TRUE(c.fgData->colHidden(col)) << col;
    EXPECT_EQ(texts(c.lstContra), QStringList{"01/10/2024\tEGG ALLERGY\tINFLUENZA"});
    // The displayed line has no room for the entry number, so the item carries it as user data,
    // here 31. It must be a number, which is why a contraindication record with a letter there
    // ends a load.
    EXPECT_EQ(c.lstContra->item(0)->data(Qt::UserRole).toInt(), 31);
    // A forecast line without detail has no trailing tab.
    EXPECT_EQ(texts(c.lstForecast), (QStringList{"MMR due", "Td due\t02/01/2024"}));
    // The visit's rows are blue: its vaccination, and the refusal on its day.
    EXPECT_EQ(c.fgData->cellForeColor(rowOf("I^123^7"), 0), QColor(0, 0, 255));
    // Colour is kept cell by cell. Looking at column 4 here and at column 0 above shows that more
    // than the first cell is coloured; an invalid QColor() below means that the cell has no colour
    // of its own.
    EXPECT_EQ(c.fgData->cellForeColor(refusal, 4), QColor(0, 0, 255));
    EXPECT_EQ(c.fgData->cellForeColor(rowOf("I^99^9"), 0), QColor());
    EXPECT_EQ(session().statusText(), QString());
    // None of the standard forecast lines is marked as still being worked out, so the load sends
    // no background request.
    EXPECT_EQ(asyncCalls(), 0);
}

TEST_F(ImmunizationControl, ARefusalIsTheVisitsOnlyWhenItsDateFallsOnTheVisitDay)
{
    // The date goes into the refusal record, visitIen and visitDay into the host's encounter. Blue
    // needs both a visit and a readable date on its day: with visit 0 the same day stays
    // uncoloured, and so does "SOMETIME" or an empty date.
    struct Case
    {
        const char *name;
        const char *date;
        int visitIen;
        QDate visitDay;
        bool blue;
    } cases[] = {
        {"the visit's day", "01/15/2024", 123, QDate(2024, 1, 15), true},
        {"another day", "01/14/2024", 123, QDate(2024, 1, 15), false},
        {"no visit", "01/15/2024", 0, QDate(2024, 1, 15), false},
        {"an unreadable date", "SOMETIME", 123, QDate(2024, 1, 15), false},
        {"an empty date", "", 123, QDate(2024, 1, 15), false},
    };
    tavImm &c = makeControl();
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // The pairs are piece numbers and texts, the leading R counting as piece 1: piece 2 is the
        // entry, 6 the vaccine and 9 the date. With this single record the refusal is at row 1,
        // below the header.
        imm.records = {refusal({{2, "601"}, {6, "TDAP"}, {9, QString::fromLatin1(row.date)}})};
        host.encounter()->setVisitIEN(row.visitIen);
        // The visit starts at 09:00 while the refusal's date has no time, so the comparison must
        // be made on the day alone.
        host.encounter()->setVisitDate(com::toOleDate(QDateTime(row.visitDay, QTime(9, 0))));
        // The encounter is changed without a commit here, so the colours come from LoadGrid()
        // reading the visit as it stands at that moment.
        c.LoadGrid();
        ASSERT_EQ(c.fgData->rows(), 2);
        EXPECT_EQ(c.fgData->cellForeColor(1, 0), row.blue ? QColor(0, 0, 255) : QColor());
    }
    // An encounter change recolours without a load.
    imm.records = standardRecords();
    host.encounter()->setVisitIEN(123);
    c.LoadGrid();
    const int before = loads();
    host.encounter()->setVisitIEN(99);
    // The commit is what tells the control about the new visit. Blue moves from the row of visit
    // 123 to the row of visit 99, while the load count shows that the rows already in the grid
    // were reused.
    host.encounter()->fireCommitted();
    EXPECT_EQ(loads(), before);
    EXPECT_EQ(c.fgData->cellForeColor(rowOf("I^99^9"), 0), QColor(0, 0, 255));
    EXPECT_EQ(c.fgData->cellForeColor(rowOf("I^123^7"), 0), QColor());
}

TEST_F(ImmunizationControl, BadRepliesLoadWhatTheyCan)
{
    // The last record without its CR LF is not read; short records give empty cells.
    session().reply(QStringLiteral("TAVVIMM GET"), com::Variant(QStringLiteral("7")),
                    FakeReply::text("I^SHORT^01/02/2024^77\r\nR^88\r\nI^LAST^01/03/2024^99"));
    tavImm &c = makeControl();
    // The first record stops after piece 4, so both numbers of its key are missing and the key
    // shrinks to I^^. The third record has no line end and is left out, which keeps a cut-off
    // reply from adding half a row.
    EXPECT_EQ(keys(), (QStringList{"I^^", "R^88"}));
    EXPECT_EQ(c.fgData->textMatrix(1, tavImm::ColVaccine), QStringLiteral("SHORT"));
    EXPECT_EQ(c.fgData->textMatrix(1, tavImm::ColAdminBy), QString());
    EXPECT_EQ(c.fgData->textMatrix(2, tavImm::ColVaccine), QString());

    // A contraindication whose entry is no number ends the load; the rows before it stay.
    session().reply(QStringLiteral("TAVVIMM GET"), com::Variant(QStringLiteral("7")),
                    FakeReply::text("R^61^^^8^TDAP\r\nC^X^A^B^C\r\nR^62\r\n"));
    // The box opens inside LoadGrid(), so its answer has to be scripted before the call. R^61 is
    // already in the grid when the X fails to convert, and R^62 behind it is not reached.
    prompts.answer(ui::IDOK, QStringLiteral("Error in module tavImm at LoadGrid"), QStringLiteral("System Error"));
    c.LoadGrid();
    EXPECT_EQ(keys(), QStringList{"R^61"});

    // An error reply and a failed call leave everything empty.
    session().reply(QStringLiteral("TAVVIMM GET"), com::Variant(QStringLiteral("7")), FakeReply::text("-1^Patient is locked"));
    // A reply that starts with -1 is an error, and the text after the caret is what the user is
    // told. No rows from the previous load may stay, so the grid falls back to its header.
    prompts.answer(ui::IDOK, QStringLiteral("Patient is locked"), QStringLiteral("Error"));
    c.LoadGrid();
    EXPECT_EQ(c.fgData->rows(), 1);
    session().reply(QStringLiteral("TAVVIMM GET"), com::Variant(QStringLiteral("7")), FakeReply::failure("link down"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVIMM GET"));
    c.LoadGrid();
    EXPECT_EQ(c.fgData->rows(), 1);
    EXPECT_EQ(c.lstContra->count(), 0);
}

// "#212" anywhere in a forecast text marks a forecast that is not ready. Such a line is shown as
// "Retrieving..." and makes the control ask again in the background, until a reply comes without
// the mark.
TEST_F(ImmunizationControl, AForecastBeingWorkedOutIsFetchedInTheBackgroundAndAskedAgainAfterAPause)
{
    imm.records << QStringLiteral("F^Forecast #212 pending^");
    // What the server answers the background requests (each reply is taken at its call).
    imm.forecast = {QStringLiteral("F^Still #212^"), QStringLiteral("F^Hep B due^03/01/2024")};
    // With replies held, the state between request and answer can be checked: the placeholder in
    // the list and a handle other than 0.
    session().setHoldAsyncReplies(true);
    tavImm &c = makeControl();
    EXPECT_EQ(texts(c.lstForecast), (QStringList{"MMR due", "Td due\t02/01/2024", "Retrieving..."}));
    ASSERT_EQ(asyncCalls(), 1);
    const testkit::FakeCall first = session().callsOf(QStringLiteral("TAVVIMM GET")).back();
    // The background request adds ^F to the patient number, where the full load sends the number
    // alone. The fake session tells the two apart by this argument.
    EXPECT_EQ(first.params.toString(), QStringLiteral("7^F"));
    EXPECT_NE(c.forecastHandle(), 0);

    // A reload abandons the request and starts another; the first one's late reply is dropped.
    session().setDeliverRepliesAfterAbort(true);
    c.ReloadGrid();
    EXPECT_EQ(session().abortedHandles(), QList<RpcHandle>{first.handle});
    EXPECT_EQ(asyncCalls(), 2);
    c.sessionSink()->RPCCallback(first.handle, QStringLiteral("F^LATE^\r\n"));
    EXPECT_FALSE(texts(c.lstForecast).contains("LATE"));

    // The reply still works on it: shown as retrieving, and asked again only after 3 seconds.
    session().releaseAsyncReplies();
    ASSERT_TRUE(testkit::waitFor([&] { return c.forecastHandle() == 0; }));
    // The background reply replaces the whole forecast list, so the MMR and Td lines of the full
    // load are gone. The handle is already 0 while the retry waits, so only
    // isForecastRetryPending() tells this state from a finished one.
    EXPECT_EQ(texts(c.lstForecast), (QStringList{"Retrieving...", "Hep B due\t03/01/2024"}));
    EXPECT_TRUE(c.isForecastRetryPending());
    imm.forecast = {QStringLiteral("F^Influenza due^01/20/2024")};
    // One millisecond short of the pause nothing may be sent, and the next millisecond must send
    // exactly one request.
    clock.advance(tavImm::ForecastRetryMs - 1);
    EXPECT_EQ(asyncCalls(), 2);
    clock.advance(1);
    EXPECT_EQ(asyncCalls(), 3);

    // The finished forecast replaces the list; no further request.
    session().releaseAsyncReplies();
    ASSERT_TRUE(testkit::waitFor([&] { return c.forecastHandle() == 0; }));
    EXPECT_EQ(texts(c.lstForecast), QStringList{"Influenza due\t01/20/2024"});
    // Ten more pauses pass without a request, so no timer was left running after the finished
    // forecast.
    clock.advance(10 * tavImm::ForecastRetryMs);
    EXPECT_EQ(asyncCalls(), 3);

    // A failed request leaves the list as it was.
    c.ReloadGrid();
    const RpcHandle failing = c.forecastHandle();
    c.sessionSink()->RPCCallbackError(failing, 5, QStringLiteral("timed out"));
    EXPECT_EQ(c.forecastHandle(), 0);
    EXPECT_EQ(texts(c.lstForecast).back(), QStringLiteral("Retrieving..."));
}

// Replies are not held here: the background answer arrives, is still marked "#212" and starts the
// pause. The abort thus comes when no request is outstanding and only the timer is left to stop.
TEST_F(ImmunizationControl, AbortForecastStopsTheRetryToo)
{
    imm.records << QStringLiteral("F^#212^");
    imm.forecast = {QStringLiteral("F^#212^")};
    tavImm &c = makeControl();
    ASSERT_TRUE(testkit::waitFor([&] { return c.isForecastRetryPending(); }));
    c.AbortForecast();
    const int before = asyncCalls();
    clock.advance(10 * tavImm::ForecastRetryMs);
    EXPECT_EQ(asyncCalls(), before);
}

TEST_F(ImmunizationControl, TheForecastRetryAsksNothingWhileTheSessionIsGone)
{
    imm.records << QStringLiteral("F^#212^");
    imm.forecast = {QStringLiteral("F^#212^")};
    tavImm &c = makeControl();
    ASSERT_TRUE(testkit::waitFor([&] { return c.isForecastRetryPending(); }));
    const int before = asyncCalls();
    // The session goes away during the pause. When the timer then fires, the control has to look
    // at the connection before asking, or the call would fail and raise a box.
    session().setConnectionState(0);
    clock.advance(tavImm::ForecastRetryMs);
    EXPECT_EQ(asyncCalls(), before) << "no request, and no error box, while signed off";
    EXPECT_EQ(texts(c.lstForecast).back(), QStringLiteral("Retrieving..."));
    // Signed on again before the fixture takes the control down.
    session().setConnectionState(1);
}

TEST_F(ImmunizationControl, ServerEventsReloadByTheirNamesKeepingSortAndSelection)
{
    tavImm &c = makeControl();
    // The control learns from afterSort which column and order to put back after a reload, so the
    // signal is emitted here together with the sort. Descending by vaccine puts TDAP first and FLU
    // last.
    c.fgData->sort(tavImm::ColVaccine, grid::SortOrder::GenericDescending);
    Q_EMIT c.fgData->afterSort(tavImm::ColVaccine, grid::SortOrder::GenericDescending);
    c.fgData->setRow(rowOf("I^99^9"));
    ASSERT_EQ(keys(), (QStringList{"R^601", "I^99^9", "I^123^7"}));
    // Names with a patient number must match in full, letter case included: another patient's
    // number, lower case or an extra letter is ignored. REFRESH is matched loosely, so "refresh"
    // and "REFRESH.ALL" both reload.
    struct Case
    {
        const char *event;
        bool reloads;
    } cases[] = {
        {"TKC.7.IMM", true},
        {"REFUSAL.7.IMMUNIZATION", true},
        {"CONTRAINDICATION.7.IMMUNIZATION", true},
        {"refresh", true},
        {"REFRESH.ALL", true},
        {"TKC.8.IMM", false},
        {"tkc.7.imm", false},
        {"TKC.7.IMMX", false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.event);
        const int before = loads();
        // Calling the sink directly skips the session's own registration, so the control's
        // matching of the name alone decides whether it reloads.
        c.sessionSink()->EventCallback(QString::fromLatin1(row.event), QString());
        EXPECT_EQ(loads() - before, row.reloads ? 1 : 0);
        EXPECT_EQ(keys(), (QStringList{"R^601", "I^99^9", "I^123^7"}));
        // The selection is found again by row key rather than by row number, so it stays on the
        // same vaccination after the rows are reloaded and sorted.
        EXPECT_EQ(c.fgData->rowData(c.fgData->row()).toString(), QStringLiteral("I^99^9"));
    }
    // Delivered through the session, the name registered for the patient.
    session().fireServerEvent(QStringLiteral("TKC.7.IMM"));
    // Taken after firing and still the old count, because the session delivers the event later
    // through the event loop; the wait below then looks for one load more.
    const int before = loads();
    ASSERT_TRUE(testkit::waitFor([&] { return loads() == before + 1; }));

    // A patient change reloads in reply order with nothing selected, under the new names.
    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    EXPECT_EQ(c.eventNames(), QStringList{"TKC.8.IMM"});
    // REFRESH comes first now although it was registered last at the first showing: it stays
    // registered across the patient change, while the three names holding the patient number are
    // dropped and registered anew.
    EXPECT_EQ(session().registeredEvents(c.sessionSink()),
              (QStringList{"REFRESH", "TKC.8.IMM", "REFUSAL.8.IMMUNIZATION", "CONTRAINDICATION.8.IMMUNIZATION"}));
    EXPECT_EQ(c.fgData->row(), -1);
}

// The registry flag each patient change sends fails in each way: the user is told in words that
// fit (a lost reply may well have been done, and is sent again at the next selection), and the
// patient loads all the same.
TEST_F(ImmunizationControl, TheRegistryFlagAtAPatientChangeSaysWhatStandsWhenItFails)
{
    // The first three rows leave the flag certainly unset, through a failed call or a refusal with
    // or without a text. With lost set, the call was carried out but its answer is missing, so the
    // wording must not claim a failure.
    const struct
    {
        const char *name;
        FakeReply reply;
        bool lost;
        const char *told;
        const char *title;
    } rows[] = {
        {"never reached", FakeReply::failure(QStringLiteral("link down")), false, "Error in remote procedure call: TAVVIMM SETREG",
         "System Error"},
        {"refused", FakeReply::text(QStringLiteral("-1^Registry locked")), false, "Registry locked", "Error"},
        {"refused without a word", FakeReply::text(QStringLiteral("-1")), false,
         "Marking the patient for the immunization registry was refused by the server (error 1), which gave no reason.", "Error"},
        {"its reply lost", FakeReply::text(QStringLiteral("1")), true,
         "The server did not answer when this patient was marked for the immunization registry; it may well have been done. It "
         "is sent again when the patient is next selected.",
         "No Reply from the Server"},
    };
    makeControl();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The handler keeps its own copy of the reply, since it stays installed after the loop has
        // moved on, until the next row replaces it.
        visit.on(QStringLiteral("TAVVIMM SETREG"), [reply = row.reply](const testkit::FakeCall &) { return reply; });
        if (row.lost)
            session().loseReplies(QStringLiteral("TAVVIMM SETREG"));
        visit.clearLog();
        prompts.clearShown();
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QString::fromLatin1(row.title));
        // Switching between 7 and 8 makes every round a real patient change, and each change sends
        // the flag once.
        host.patient()->setDFN(host.patient()->DFN() == 7 ? 8 : 7);
        host.patient()->fireCommitted();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETREG")), 1);
        EXPECT_EQ(loads(), 1) << "the patient loads all the same";
        EXPECT_EQ(prompts.shown().size(), 1);
    }
}

// The registry flag's reply lost while the host took another patient (the reconnect question is
// a door): the box names the patient it was sent for, not "this patient" on screen now.
TEST_F(ImmunizationControl, ALostRegistryFlagNamesThePatientItWasSentForAfterAChange)
{
    makeControl();
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    bool changed = false;
    // Runs while the flag is being sent, so the host has moved on to patient 9 before the reply is
    // lost. The name for the box must therefore be taken before the call. The changed flag limits
    // the switch to the first call.
    visit.on(QStringLiteral("TAVVIMM SETREG"), [&](const testkit::FakeCall &) {
        if (!changed) {
            changed = true;
            host.patient()->setDFN(9);
            host.patient()->setPatientName(QStringLiteral("OTHER,PATIENT"));
        }
        return FakeReply::text(QStringLiteral("1"));
    });
    session().loseReplies(QStringLiteral("TAVVIMM SETREG"));
    prompts.answer(ui::IDOK,
                   QStringLiteral("The server did not answer when FIRST,PATIENT was marked for the immunization registry; it may well "
                                  "have been done. It is sent again when that patient is next selected."),
                   QStringLiteral("No Reply from the Server"));
    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    EXPECT_EQ(prompts.messages().size(), 1);
}

TEST_F(ImmunizationControl, NothingLoadsBeforeShowAndNoPatientCallsNothing)
{
    tavImm &c = makeControl(false);
    // A patient commit reaches a control that has not been shown; it must neither mark the patient
    // nor load, as the first showing does both.
    host.patient()->fireCommitted();
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETREG")), 0);
    EXPECT_TRUE(host.patient()->firePending().isEmpty());

    host.patient()->setDFN(0);
    visit.clearLog();
    c.Show();
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETREG")), 0);
    EXPECT_EQ(session().registeredEvents(c.sessionSink()), QStringList{"REFRESH"});
    EXPECT_EQ(c.fgData->rows(), 1);
    // Without a patient the result is the same as for a view-only user: just the three commands
    // that change nothing stay enabled.
    EXPECT_EQ(enabling(), QStringLiteral("00011100 00"));

    // A showing again registers "REFRESH" no second time.
    c.Show();
    EXPECT_EQ(session().registeredEvents(c.sessionSink()), QStringList{"REFRESH"});
}

TEST_F(ImmunizationControl, EnablingFollowsTheRightsTheRowAndTheManagerKey)
{
    // In the expected text, digits 2 and 3 need a current row that is not locked, digit 8 a
    // selected contraindication, and view-only turns off digits 1 to 3, 7 and 8. The last pair
    // follows the manager key, and its second digit drops to 0 when the buttons are hidden.
    struct Case
    {
        const char *name;
        const char *security; // the CHKSEC reply
        bool manager;
        bool hide;
        const char *row;      // the row made current, "" none
        bool contraSelected;
        const char *expected;
    } cases[] = {
        {"no row", "1|0|0|1^0~", false, false, "", false, "10011110 00"},
        {"an open row", "1|0|0|1^0~", false, false, "I^123^7", false, "11111110 00"},
        {"a locked row", "1|0|0|1^0~", false, false, "I^99^9", false, "10011110 00"},
        {"a refusal", "1|0|0|1^0~", false, false, "R^601", true, "11111111 00"},
        {"view-only", "1|0|1|1^0~", false, false, "I^123^7", true, "00011100 00"},
        {"a manager", "1|0|0|1^0~", true, false, "", false, "10011110 11"},
        {"a manager with buttons hidden", "1|0|0|1^0~", true, true, "", false, "10011110 10"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // The rights and the key are set before makeControl(), as the control reads them while it
        // starts; the row and the contraindication are chosen afterwards, because a load leaves
        // nothing selected.
        visit.securityReply = QString::fromLatin1(row.security);
        host.user()->setKey(QStringLiteral("QOZ MANAGER"), row.manager);
        tavImm &c = makeControl();
        c.setHideButtons(row.hide);
        if (*row.row)
            c.fgData->setRow(rowOf(row.row));
        if (row.contraSelected)
            c.lstContra->item(0)->setSelected(true);
        EXPECT_EQ(enabling(), QString::fromLatin1(row.expected));
        // Menu entries and buttons are two ways to the same commands, so each pair must agree
        // whatever the case; the visit detail and web reference entries stay enabled throughout.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.mnuCmd[i]->isEnabled(), c.cmd[i]->isEnabled());
            EXPECT_EQ(c.mnuVac[i]->isEnabled(), c.cmdVac[i]->isEnabled());
        }
        EXPECT_EQ(c.mnuContra[0]->isEnabled(), c.cmdContra[0]->isEnabled());
        EXPECT_EQ(c.mnuContra[1]->isEnabled(), c.cmdContra[1]->isEnabled());
        EXPECT_TRUE(c.mnuVisitDetail->isEnabled());
        EXPECT_TRUE(c.mnuWebRef->isEnabled());
        // Every round builds its own control, so the old one is ended and released first, and then
        // the shared state is reset and set up again. Otherwise rights, keys or events of one case
        // would carry over into the next.
        control->Terminate();
        control.reset();
        SharedFixture::resetState();
        modShared::InitObjects(true);
    }
}

TEST_F(ImmunizationControl, TerminateLetsGoOfEverythingAndLaterRepliesAndEventsDoNothing)
{
    imm.records << QStringLiteral("F^#212^");
    // The request is kept unanswered so that it is still outstanding at Terminate(), and late
    // delivery is switched on so that its reply really reaches the ended control.
    session().setHoldAsyncReplies(true);
    session().setDeliverRepliesAfterAbort(true);
    tavImm &c = makeControl();
    const RpcHandle pending = c.forecastHandle();
    ASSERT_NE(pending, 0);
    // A form of another control stays open.
    QDialog other;
    other.show();
    c.Terminate();
    EXPECT_EQ(session().abortedHandles(), QList<RpcHandle>{pending});
    EXPECT_TRUE(session().registeredEvents().isEmpty());
    EXPECT_TRUE(other.isVisible());
    const int before = loads();
    imm.forecast = {QStringLiteral("F^#212^")};
    // From here each source that could wake the control is tried in turn: the held reply, a direct
    // callback, a server event, a patient commit and the retry's time. The single background call
    // counted at the end is the one from the first load.
    session().releaseAsyncReplies();
    c.sessionSink()->RPCCallback(pending, QStringLiteral("F^#212^\r\n"));
    c.sessionSink()->EventCallback(QStringLiteral("TKC.7.IMM"), QString());
    host.patient()->fireCommitted();
    clock.advance(10 * tavImm::ForecastRetryMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(loads(), before);
    EXPECT_EQ(asyncCalls(), 1);
    EXPECT_FALSE(c.isForecastRetryPending());
}

TEST_F(ImmunizationControl, TheGridShowsTheFullVaccineNameOverItsVaccineCell)
{
    tavImm &c = makeControl();
    Q_EMIT c.fgData->mouseMoved(rowOf("I^123^7"), tavImm::ColVaccine);
    EXPECT_EQ(c.fgData->toolTip(), QStringLiteral("INFLUENZA VIRUS VACCINE"));
    Q_EMIT c.fgData->mouseMoved(rowOf("I^123^7"), tavImm::ColLot);
    EXPECT_EQ(c.fgData->toolTip(), QString());
    Q_EMIT c.fgData->mouseMoved(rowOf("I^99^9"), tavImm::ColVaccine);
    EXPECT_EQ(c.fgData->toolTip(), QStringLiteral("MEASLES MUMPS RUBELLA"));
    // Leaving the cells reports -1, -1 and keeps the last tip, whereas the header row below clears
    // it, although it is the vaccine column there too.
    Q_EMIT c.fgData->mouseMoved(-1, -1);
    EXPECT_EQ(c.fgData->toolTip(), QStringLiteral("MEASLES MUMPS RUBELLA"));
    Q_EMIT c.fgData->mouseMoved(0, tavImm::ColVaccine);
    EXPECT_EQ(c.fgData->toolTip(), QString());
}

// The first showing's error boxes are doors: a control let go behind one registers nothing
// more, "REFRESH" neither, and asks nothing more.
TEST_F(ImmunizationControl, LetGoBehindTheFirstShowingsErrorBoxItRegistersNothing)
{
    for (const char *rpc : {"TAVVIMM SETREG", "TAVVIMM GET"}) {
        SCOPED_TRACE(rpc);
        session().reply(QString::fromLatin1(rpc), com::Variant(QStringLiteral("7")), FakeReply::text("-1^Not now"));
        // The box opens while makeControl() is still showing the control, so the fixture's control
        // pointer must already be set at that point for the lambda to end it.
        prompts.answer(ui::IDOK, QStringLiteral("Not now"), QStringLiteral("Error")).during([&] { control->Terminate(); });
        visit.clearLog();
        tavImm &c = makeControl();
        EXPECT_TRUE(prompts.unused().isEmpty());
        EXPECT_TRUE(session().registeredEvents(c.sessionSink()).isEmpty());
        // Let go behind the box of SETREG, the control must not go on to the load, so the count is
        // 0. Behind the load's own box that one call has already been made.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM GET")), QString::fromLatin1(rpc) == u"TAVVIMM GET" ? 1 : 0);
        // Takes the refusal back, so that the second round gets past SETREG and meets its box at
        // the load.
        session().reply(QString::fromLatin1(rpc), com::Variant(QStringLiteral("7")), FakeReply::text(""));
    }
}

TEST_F(ImmunizationControl, AnEndedControlRunsNoCommandAndOpensNoMenu)
{
    tavImm &c = makeControl();
    c.Terminate();
    // Counted after Terminate(), so that whatever ending the control sends is not mistaken for a
    // call made by a command.
    const qsizetype calls = session().calls().size();
    PressEveryCommand(c.fgData, c.cmd + c.cmdVac + c.cmdContra, c.mnuCmd + c.mnuVac + c.mnuContra);
    Q_EMIT c.lstContra->customContextMenuRequested(QPoint(1, 1));
    EXPECT_FALSE(c.mnuImmPopup->isVisible());
    EXPECT_FALSE(c.mnuContraPopup->isVisible());
    EXPECT_EQ(session().calls().size(), calls);
}

// The host lets the control go behind the first question of each command or form: what runs
// under the question stops when it closes, sends nothing and shows nothing more.
TEST_F(ImmunizationControl, LetGoBehindACommandsFirstQuestionItStopsQuietly)
{
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVIMMUNIZATION_FILE));
    host.user()->setKey(QStringLiteral("QOZ MANAGER"), true);
    imm.primaryProvider = QStringLiteral("12^DEMO,USER");
    imm.reasons = {QStringLiteral("3^EGG ALLERGY")};
    // %1 takes the text to search for. Both searches used below, the empty one and FLU, are given
    // two vaccines, so the lookup form has a choice to offer.
    const QString vaccines = QStringLiteral("9999999.14^%1^^^^^.07'=1^^.01;1.14");
    visit.dicLookups.insert(vaccines.arg(QString()), {QStringLiteral("7^FLU^FLU^INFLUENZA"), QStringLiteral("9^MMR^MMR^MEASLES")});
    visit.dicLookups.insert(vaccines.arg(QStringLiteral("FLU")), {QStringLiteral("7^FLU^FLU^INFLUENZA"), QStringLiteral("8^FLU2^FLU2^FLU")});
    const auto pickFirst = [](QDialog &lookup) {
        if (auto *grid = lookup.findChild<grid::Grid *>(QStringLiteral("fgLookup")))
            grid->setRow(1);
        click(lookup, "cmdSelect");
    };
    // key and button say how the command is started, and door scripts its first question and runs
    // the given step while that question is open. Where the answer is Yes, OK, Add or Select, the
    // command would carry on with its work if it did not notice that the control had gone.
    struct Command
    {
        const char *name;
        const char *key; // the row made current first ("" none)
        const char *button;
        // The first question, with the step that lets the control go behind it.
        std::function<void(std::function<void()>)> door;
    } commands[] = {
        {"add: the vaccine lookup", "", "cmd(0)",
         [&](std::function<void()> step) { prompts.onForm(QStringLiteral("frmLookupImm"), pickFirst).during(step); }},
        {"edit: the vaccination form", "I^123^7", "cmd(1)",
         [&](std::function<void()> step) {
             prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &form) { click(form, "cmdAdd"); }).during(step);
         }},
        {"delete: the question", "I^123^7", "cmd(2)",
         [&](std::function<void()> step) { prompts.answer(ui::IDYES, QStringLiteral("FLU Vaccination?")).during(step); }},
        {"add contraindication: the form", "", "cmdContra(0)",
         [&](std::function<void()> step) {
             prompts.onForm(QStringLiteral("frmContra"), [](QDialog &form) { click(form, "cmdCancel"); }).during(step);
         }},
        {"add contraindication: its vaccine lookup", "", "cmdContra(0)",
         [&](std::function<void()> step) {
             // Here the control goes behind the second of two stacked forms, the lookup opened
             // from the contraindication form. Letting go may already have closed the outer form,
             // so Cancel is pressed only while it is still visible.
             prompts.onForm(QStringLiteral("frmContra"), [&](QDialog &form) {
                 auto *vaccine = form.findChild<QLineEdit *>(QStringLiteral("txtImm"));
                 vaccine->setText(QStringLiteral("FLU"));
                 click(form, "cmdImm");
                 if (form.isVisible())
                     click(form, "cmdCancel");
             });
             prompts.onForm(QStringLiteral("frmLookupImm"), pickFirst).during(step);
         }},
        {"delete contraindication: the question", "", "cmdContra(2)",
         [&](std::function<void()> step) {
             prompts.answer(ui::IDYES, QStringLiteral("contraindication of INFLUENZA")).during(step);
         }},
        {"case data: the form", "", "cmdVac(3)",
         [&](std::function<void()> step) {
             prompts.onForm(QStringLiteral("frmCase"), [](QDialog &form) { click(form, "cmdOk"); }).during(step);
         }},
    };
    for (const Command &command : commands) {
        SCOPED_TRACE(command.name);
        // A new control for each command, as every round ends with the site letting go of it.
        SiteControl c(KepTavImmunization::ids::tavImmProgId());
        auto *grid = c.widget->findChild<grid::Grid *>(QStringLiteral("fgData"));
        if (*command.key)
            grid->setRow(grid->findRowData(QString::fromLatin1(command.key), 1));
        // Deleting needs a selected contraindication; without one its button is disabled and there
        // would be no question to let go behind.
        if (QByteArray(command.button) == "cmdContra(2)")
            c.widget->findChild<QListWidget *>(QStringLiteral("lstContra"))->item(0)->setSelected(true);
        ExpectQuietWhenLetGoBehindADoor(c.site, session(), prompts, command.door,
                                        [&] { ClickEnabled(c.widget, command.button); });
    }
}

TEST_F(ImmunizationControl, EachAccessKeyReachesOneCommand)
{
    host.user()->setKey(QStringLiteral("QOZ MANAGER"), true);
    tavImm &c = makeControl();
    ASSERT_TRUE(c.cmdVac[3]->isVisibleTo(&c)) << "the registry's button too";
    EXPECT_EQ(testkit::duplicateMnemonics(c), QStringList());
}

TEST_F(ImmunizationControl, ShiftF10OpensTheVaccinationsAndTheContraindicationsMenus)
{
    tavImm &c = makeControl();
    c.resize(900, 500);
    c.show();
    // A row is made current and, further down, a contraindication line too, before the key is
    // pressed, since the menu is opened from the keyboard for the chosen line and its entries
    // depend on that choice.
    c.fgData->setRow(1);
    QTest::keyClick(c.fgData, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(c.mnuImmPopup->isVisible());
    c.mnuImmPopup->hide();
    c.lstContra->setCurrentRow(0);
    QTest::keyClick(c.lstContra, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(c.mnuContraPopup->isVisible());
    EXPECT_TRUE(c.mnuContra[1]->isEnabled()) << "the commands updated for the line chosen";
    c.mnuContraPopup->hide();
}

// The registry flag's reply lost with the connection at a patient change (No to reconnecting):
// its box offers the sign-on, and nothing more is read or raised; the list loads, and the flag
// goes again, once when the host's REFRESH comes after the sign-on.
TEST_F(ImmunizationControl, ALostRegistryFlagWhileSignedOffGoesOnceWithTheLoadAfterTheSignOn)
{
    tavImm &c = makeControl();
    // From here a lost reply takes the connection with it, so the load that normally follows the
    // flag has no session to ask. That is why the box promises the flag again at the load after
    // the sign-on, not at the next selection.
    session().setConnectionGoesWithLostReply(true);
    session().loseReplies(QStringLiteral("TAVVIMM SETREG"));
    visit.clearLog();
    prompts.clearShown();
    prompts.answer(ui::IDOK,
                   QStringLiteral("The server did not answer when this patient was marked for the immunization registry, and the "
                                  "connection to it is gone; it may well have been done. It is sent again when the list loads "
                                  "after you sign on again."),
                   modShared::LostReplyTitle());
    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(prompts.shown().size(), 1) << prompts.messages().join(u'|').toStdString();
    EXPECT_EQ(loads(), 0) << "nothing is read while signed off";
    // Only the header is left: the rows belonged to patient 7 and must not stand under patient 8,
    // even though nothing could be read to replace them.
    EXPECT_EQ(c.fgData->rows(), 1) << "the other patient's rows went";

    session().setConnectionState(1);
    visit.clearLog();
    session().fireServerEvent(QStringLiteral("REFRESH"));
    ASSERT_TRUE(testkit::waitFor([&] { return loads() == 1; }));
    // The wait ends at the first load; running the queued events afterwards gives a second load or
    // another box the chance to appear before the counts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVIMM SETREG")), QStringList{"8"});
    EXPECT_EQ(loads(), 1);
    EXPECT_GT(c.fgData->rows(), 1);
    EXPECT_EQ(prompts.shown().size(), 1);
}

// A reload whose read goes with the connection (its reply lost, No to reconnecting): the lists
// and the grid keep every line with its text; the REFRESH after the sign-on reads them once.
TEST_F(ImmunizationControl, AReloadWhoseReadGoesWithTheConnectionKeepsEveryLine)
{
    tavImm &c = makeControl();
    // The texts and keys are noted before the failing reload, so that the comparison afterwards
    // covers every line rather than just the number of lines.
    const QStringList contra = texts(c.lstContra);
    const QStringList forecast = texts(c.lstForecast);
    const QStringList rows = keys();
    ASSERT_FALSE(contra.isEmpty());
    session().setConnectionGoesWithLostReply(true);
    session().loseReplies(QStringLiteral("TAVVIMM GET"));
    prompts.answer(ui::IDOK, QStringLiteral("what was asked cannot be told now"), QStringLiteral("Not Connected"));
    session().fireServerEvent(QStringLiteral("CONTRAINDICATION.7.IMMUNIZATION"));
    // The reload runs from a queued event, so the test waits until its box has been answered; only
    // then has the failed read taken place.
    ASSERT_TRUE(testkit::waitFor([&] { return prompts.unused().isEmpty(); }));
    QCoreApplication::processEvents();
    // The patient is the same as before, so the old lines are still true of him and stay, unlike
    // after a patient change, where the grid is emptied. The control must therefore not clear
    // anything until the read has succeeded.
    EXPECT_EQ(texts(c.lstContra), contra);
    EXPECT_EQ(texts(c.lstForecast), forecast);
    EXPECT_EQ(keys(), rows);

    session().setConnectionState(1);
    // Counted after the failed read, so that the reload after the sign-on has to add exactly one.
    const int before = syncLoads();
    session().fireServerEvent(QStringLiteral("REFRESH"));
    ASSERT_TRUE(testkit::waitFor([&] { return syncLoads() == before + 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(syncLoads(), before + 1);
    EXPECT_EQ(texts(c.lstContra), contra);
}
