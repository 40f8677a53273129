/*
 * Tests the historical procedures control directly, with a scripted server behind it. Most tests
 * set the server, patient or visit first, make the control, then read back the grid, the
 * registered event names, the arguments of TAVVCPT GET and the enabled commands. The order
 * matters, because making the control normally shows it, and the first show registers the names
 * and loads. Later changes arrive as server events or as commits of the patient or encounter, and
 * the load count tells which of them asked the server again.
 */
#include "ProcViewFixture.h"

#include "platform/ui/MessageFlags.h"
#include "testkit/WaitFor.h"

#include <QCoreApplication>
#include <QMenu>
#include <QTest>

namespace ui = zv::ui;

namespace {

// Three services, listed out of date order. 7002 belongs to visit 456, the active one, and 7003
// carries an ICD code and an empty CPT IEN.
class HistoricalServices : public ProcViewFixture
{
protected:
    void SetUp() override
    {
        // The base has to set itself up before its server is given the services.
        ProcViewFixture::SetUp();
        server.services = {
            service("7001", "05/02/2023", "99213", "OFFICE VISIT EST", "", "301", {{9, "1~SIGNIFICANT SERVICE"}, {7, "DIABETES"}}),
            service("7002", "11/20/2023", "71020", "CHEST X-RAY", "chest 2 VIEWS", "456", {{8, "Y"}}),
            service("7003", "01/09/2022", "45.23", "COLONOSCOPY", "", "302", {{3, "OUTSIDE HOSPITAL"}, {13, ""}}),
        };
    }
};

} // namespace

TEST_F(HistoricalServices, ShowRegistersThePatientsNamesAndLoadsNewestFirst)
{
    makeControl();
    // Exact comparison, order included: the general name first, then the four made from patient
    // 42.
    EXPECT_EQ(session().registeredEvents(control->sessionSink()),
              (QStringList{"REFRESH", "TKC.42.CPT", "TKC.42.TC", "TKC.42.PRC", "TKC.42.DEN"}));
    // The first piece is the patient and the last is the text of the filter's current entry, not
    // its index.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT GET")), QStringList{"42^250^^Surgical"});
    // By visit date: 11/20/2023, 05/02/2023, 01/09/2022.
    EXPECT_EQ(keys(), (QStringList{"7002", "7001", "7003"}));
    zv::grid::Grid &grid = *control->fgData;
    // Nothing is selected after the first load; row 0 would be the titles.
    EXPECT_EQ(grid.row(), -1);
    // The active visit's row is blue, the others black.
    EXPECT_EQ(grid.cellForeColor(rowOf("7002"), tavProcView::ColDescription), QColor(0, 0, 255));
    EXPECT_EQ(grid.cellForeColor(rowOf("7001"), tavProcView::ColDescription), QColor());
    const int office = rowOf("7001");
    // Without a narrative the stored capitals are turned into word case.
    EXPECT_EQ(grid.textMatrix(office, tavProcView::ColDescription), "Office Visit Est");
    EXPECT_EQ(grid.textMatrix(office, tavProcView::ColFacility), "Main Clinic");
    // Stored as "1~SIGNIFICANT SERVICE"; the part after the tilde is shown.
    EXPECT_EQ(grid.textMatrix(office, tavProcView::ColModifier1), "SIGNIFICANT SERVICE");
    EXPECT_EQ(grid.textMatrix(office, tavProcView::ColDiagnosis), "DIABETES");
    // A narrative shows as sent.
    EXPECT_EQ(grid.textMatrix(rowOf("7002"), tavProcView::ColDescription), "chest 2 VIEWS");
    // The column is hidden but still filled, so the text can be read from it.
    EXPECT_EQ(grid.textMatrix(rowOf("7002"), tavProcView::ColNarrative), "chest 2 VIEWS");
    EXPECT_EQ(grid.rowData(rowOf("7003")).toString(), "7003");

    EXPECT_EQ(grid.cols(), tavProcView::ColumnCount);
    EXPECT_EQ(grid.header(tavProcView::ColLocked), "Locked");
    // One cut decides it: the columns before ColNarrative show, and it and those after it are
    // hidden. A new column meant to be seen has to go before it.
    for (int c = 0; c < tavProcView::ColumnCount; ++c)
        EXPECT_EQ(grid.colHidden(c), c >= tavProcView::ColNarrative) << c;
    EXPECT_EQ(grid.colDataType(tavProcView::ColVisitDate), zv::grid::DataType::Date);
    EXPECT_TRUE(grid.isHeaderSort());
    EXPECT_FALSE(control->cmd[tavProcView::CmdEdit]->isVisibleTo(control.get()));
    // With no row selected only Add is left on.
    EXPECT_EQ(enabling(), "1000");
}

TEST_F(HistoricalServices, WithoutAPatientNothingIsLoadedAndNoPatientNameRegistered)
{
    // A DFN of 0 counts as no patient, so the prefix stays empty and no name is built from the 0.
    host.patient()->setDFN(0);
    makeControl();
    EXPECT_EQ(session().registeredEvents(control->sessionSink()), QStringList{"REFRESH"});
    EXPECT_EQ(loads(), 0);
    // The title row remains when there is nothing to list.
    EXPECT_EQ(control->fgData->rows(), 1);
    EXPECT_EQ(enabling(), "0000");
    EXPECT_EQ(control->eventPrefix(), "");
}

TEST_F(HistoricalServices, NothingLoadsBeforeTheFirstShowAndAShowAgainRegistersNothingTwice)
{
    // Made but not shown, so the commit and the filter change below reach a control that has not
    // loaded yet.
    makeControl(false);
    host.patient()->fireCommitted();
    control->cboType->setCurrentIndex(3);
    EXPECT_EQ(loads(), 0);
    EXPECT_TRUE(session().registeredEvents(control->sessionSink()).isEmpty());
    control->Show();
    // A second Show() must leave five names, not ten.
    control->Show();
    EXPECT_EQ(session().registeredEvents(control->sessionSink()).size(), 5);
    // The filter chosen before the show was not lost: the first load already uses entry 3.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVCPT GET")), "42^250^^Radiology");
}

TEST_F(HistoricalServices, TheFilterSendsItsTextAndIsStoredForTheUser)
{
    makeControl();
    control->cboType->setCurrentIndex(7);
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVCPT GET")), "42^250^^All");
    // The index is stored, while the server is asked with the entry's text.
    EXPECT_EQ(visit.savedParams.last(), "CptHistory-cboType^7");
}

TEST_F(HistoricalServices, TheStoredFilterComesBackAndAnythingElseCountsAsTheFirst)
{
    const struct
    {
        // Only a whole number naming an entry is taken: 7 is, while 8, -1, 2.5, a word and an
        // empty value give entry 0.
        const char *stored;
        int index;
    } rows[] = {{"7", 7}, {"3", 3}, {"", 0}, {"8", 0}, {"-1", 0}, {"two", 0}, {"2.5", 0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.stored);
        visit.userParams.insert(QStringLiteral("CptHistory-cboType"), QString::fromLatin1(row.stored));
        // As a new session would read it: not from the last row's cache.
        session().SetProperty(modShared::UserParamKey(QStringLiteral("CptHistory-cboType")), zv::com::Variant());
        // Clears the earlier row's calls, so the argument read below is this control's own.
        visit.clearLog();
        makeControl();
        EXPECT_EQ(control->cboType->currentIndex(), row.index);
        EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVCPT GET")),
                  QStringLiteral("42^250^^") + control->cboType->itemText(row.index));
        // Ends this row's control before the next one is made in its place.
        control->Terminate();
    }
}

TEST_F(HistoricalServices, EventsOfThePatientsPrefixOrRefreshReloadAnyOtherDoesNot)
{
    makeControl();
    // The prefix is matched from the start of the name, ignoring case and with its closing dot, so
    // TKC.421.CPT does not pass for patient 42. REFRESH needs only to begin the name, as in
    // RefreshNow. The active visit's own event, VISIT.456.CPT, reloads nothing.
    const EventCase rows[] = {
        {"TKC.42.CPT", true},  {"TKC.42.DEN", true},   {"tkc.42.hf", true},      {"TKC.42.", true},
        {"REFRESH", true},     {"refresh.all", true},  {"RefreshNow", true},     {"TKC.421.CPT", false},
        {"TKC.4.CPT", false},  {"VISIT.456.CPT", false}, {"XTKC.42.CPT", false}, {"", false},
    };
    expectReloads(rows);
}

TEST_F(HistoricalServices, AnEventReloadKeepsTheSelectedEntryAndTheUsersSort)
{
    makeControl();
    zv::grid::Grid &grid = *control->fgData;
    // The user sorts by the code, then picks an entry.
    grid.sort(tavProcView::ColCptCode, zv::grid::SortOrder::GenericAscending);
    // Emitted by hand after the sort, as a click on the column's title would end.
    Q_EMIT grid.afterSort(tavProcView::ColCptCode, zv::grid::SortOrder::GenericAscending);
    select("7001");
    // The new code 85025 sorts ahead of 99213, so 7001 moves from row 3 to row 4. A selection kept
    // by row number would land on 7004; it has to be kept by entry.
    server.services.prepend(service("7004", "02/01/2024", "85025", "CBC", "", "303"));
    session().fireServerEvent(QStringLiteral("TKC.42.CPT"));
    // The reload comes some time after the event. Going on without it would compare the old rows,
    // hence the ASSERT.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return loads() == 2; }));
    EXPECT_EQ(keys(), (QStringList{"7003", "7002", "7004", "7001"}));
    EXPECT_EQ(grid.row(), rowOf("7001"));

    // A patient change loads in the default order, nothing selected.
    host.patient()->fireCommitted();
    // The patient is still 42, yet the commit alone drops the user's sort and selection and goes
    // back to newest first.
    EXPECT_EQ(keys(), (QStringList{"7004", "7002", "7001", "7003"}));
    EXPECT_EQ(grid.row(), -1);
}

TEST_F(HistoricalServices, APatientChangeMovesTheFourNames)
{
    makeControl();
    // The number is set before the commit is fired, since the control reads the patient when it is
    // told of the commit.
    host.patient()->setDFN(43);
    host.patient()->fireCommitted();
    EXPECT_EQ(session().registeredEvents(control->sessionSink()),
              (QStringList{"REFRESH", "TKC.43.CPT", "TKC.43.TC", "TKC.43.PRC", "TKC.43.DEN"}));
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVCPT GET")), "43^250^^Surgical");
    // Back to no patient: the four names go, REFRESH stays and the old patient's rows are cleared.
    host.patient()->setDFN(0);
    host.patient()->fireCommitted();
    EXPECT_EQ(session().registeredEvents(control->sessionSink()), QStringList{"REFRESH"});
    EXPECT_EQ(control->fgData->rows(), 1);
}

TEST_F(HistoricalServices, AnEncounterChangeUpdatesTheCommandsButRecoloursNothing)
{
    makeControl();
    select("7001");
    EXPECT_EQ(enabling(), "1111");
    // 301 is the visit of the selected entry 7001, so the encounter moves onto it.
    host.encounter()->setVisitIEN(301);
    host.encounter()->setPrepareResult(12, false);
    host.encounter()->fireCommitted();
    EXPECT_EQ(loads(), 1);
    // Only the third digit changes, Add to Current Visit, and it does so without a load.
    EXPECT_EQ(enabling(), "1101");
    // Colours date from the last load: 7001 now belongs to the current visit but stays plain, and
    // 7002 keeps its blue.
    EXPECT_EQ(control->fgData->cellForeColor(rowOf("7001"), 0), QColor());
    EXPECT_EQ(control->fgData->cellForeColor(rowOf("7002"), 0), QColor(0, 0, 255));
}

TEST_F(HistoricalServices, TheCommandsFollowTheSelectedRow)
{
    // 7005 is locked through piece 18, which takes away Delete, and its empty visit takes away
    // Visit Detail. 7006 has piece 13, the CPT IEN, emptied, which takes away Add to Current
    // Visit.
    server.services << service("7005", "03/03/2021", "93000", "EKG", "", "", {{18, "1"}})
                    << service("7006", "03/04/2021", "", "UNCODED", "", "305", {{13, ""}});
    makeControl();
    const struct
    {
        const char *row;
        const char *enabled; // Add, Delete, Add to Current Visit, Visit Detail
    } rows[] = {
        {"7001", "1111"},
        {"7005", "1010"}, // locked, and without a visit
        {"7006", "1101"}, // no CPT IEN
        {"7003", "1101"}, // an ICD procedure has no CPT IEN either
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.row);
        select(row.row);
        EXPECT_EQ(enabling(), QString::fromLatin1(row.enabled));
    }
    // Losing the selection takes the three commands that need a row with it.
    control->fgData->setRow(-1);
    EXPECT_EQ(enabling(), "1000");
}

TEST_F(HistoricalServices, WithoutEditRightsOnlyTheVisitDetailIsOffered)
{
    // Set before the control is made, so its first look at the rights already finds this reply.
    visit.securityReply = QStringLiteral("0|0|0|0^0~");
    makeControl();
    select("7001");
    EXPECT_EQ(enabling(), "0001");
}

TEST_F(HistoricalServices, HiddenButtonsLeaveTheMenuAndDoubleClickAndEnterDoNothing)
{
    makeControl();
    // Qt's own show(), needed so that the grid is laid out for the key and mouse events below.
    control->show();
    control->setHideButtons(true);
    EXPECT_TRUE(control->HideButtons());
    for (QPushButton *b : {control->cmd[0], control->cmd[2], control->cmdAddProcedure})
        EXPECT_FALSE(b->isVisibleTo(control.get())) << b->objectName().toStdString();
    select("7001");
    // Hiding the buttons does not disable their commands: Delete can still be chosen from the
    // menu.
    EXPECT_TRUE(control->mnuCmd[tavProcView::CmdDelete]->isEnabled());
    control->setHideButtons(false);
    EXPECT_TRUE(control->cmdAddProcedure->isVisibleTo(control.get()));

    // Edit is hidden and never enabled: nothing asks, nothing is called.
    visit.clearLog();
    QTest::keyClick(control->fgData, Qt::Key_Return);
    // The grid counts the titles as row 0 and its model does not, hence the 1 taken off.
    const QRect cell = control->fgData->visualRect(control->fgData->model()->index(rowOf("7001") - 1, 1));
    QTest::mouseDClick(control->fgData->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(visit.calledNames().isEmpty()) << visit.calledNames().join(u' ').toStdString();
}

TEST_F(HistoricalServices, ShortAndStrangeRecordsGiveEmptyPieces)
{
    // The key is piece 10, counted from 0. The first record ends long before it and still gets a
    // row, and a lone "~" gives an empty modifier.
    server.services = {QStringLiteral("01/01/2020^^^99213"), QStringLiteral("^^^^^^^^^^7010"),
                       QStringLiteral("^^^^^^^^25^~^7011")};
    makeControl();
    ASSERT_EQ(control->fgData->rows(), 4);
    const int row = rowOf("7011");
    EXPECT_EQ(control->fgData->textMatrix(row, tavProcView::ColModifier1), "");
    EXPECT_EQ(control->fgData->textMatrix(row, tavProcView::ColModifier2), "");
    select("7010");
    // Delete is on because no lock is set; the missing CPT IEN and visit turn off the last two.
    EXPECT_EQ(enabling(), "1100");
}

TEST_F(HistoricalServices, ErrorAndEmptyRepliesLeaveTheTitlesOnly)
{
    // A reply starting with a negative number is an error whose text is shown to the user, so the
    // answer to that message is queued before the control loads.
    visit.onText(QStringLiteral("TAVVCPT GET"), QStringLiteral("-3^Patient not found"));
    prompts.answer(ui::IDOK, QStringLiteral("Patient not found"));
    makeControl();
    EXPECT_EQ(control->fgData->rows(), 1);
    // An empty reply is no error: no message is expected, just an empty list.
    visit.onText(QStringLiteral("TAVVCPT GET"), QString());
    control->RefreshGrid();
    EXPECT_EQ(control->fgData->rows(), 1);
    // A failed call differs from an error reply: the message names the call and has the title
    // System Error.
    visit.onFailure(QStringLiteral("TAVVCPT GET"), QStringLiteral("Connection lost"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVCPT GET"), QStringLiteral("System Error"));
    control->RefreshGrid();
    EXPECT_EQ(control->fgData->rows(), 1);
    // The status text must be empty again even though the last load failed.
    EXPECT_EQ(session().statusText(), "");
}

TEST_F(HistoricalServices, TerminateUnregistersEveryNameAndDropsLaterNotices)
{
    makeControl();
    control->Terminate();
    EXPECT_TRUE(session().registeredEvents(control->sessionSink()).isEmpty());
    // Called directly, since the session no longer has a name through which to deliver it. The
    // count stays at the one load of the first show.
    control->EventCallback(QStringLiteral("REFRESH"), QString());
    host.patient()->fireCommitted();
    EXPECT_EQ(loads(), 1);
}
