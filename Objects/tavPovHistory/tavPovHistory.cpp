/*
 * Shows a patient's earlier visit diagnoses in a grid and copies chosen rows to the current visit
 * or the problem list. A showing, a patient change or a session event leads to loadOnce, which
 * fetches the rows in one call and hands the reply to LoadGrid. Buttons and menu entries share
 * mnuHistPov_Click, which holds m_bBusy; a refresh arriving meanwhile is only noted, and
 * EndCommand runs it. Initialize belongs before Show, since it reads the rights and the row limit
 * and sets up the columns. A call that shows a box may return to an ended or deleted control,
 * hence the repeated checks of m_life and QPointer.
 */
#include "Objects/tavPovHistory/tavPovHistory.h"

#include "Objects/shared/control/GridColumn.h"
#include "Objects/shared/control/CommandStrip.h"
#include "Objects/shared/control/GridRedrawPause.h"
#include "Objects/shared/control/GridRowCommands.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/OwedSteps.h"
#include "Objects/shared/TodaysPovCommand.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/modTKC.h"
#include "Objects/shared/modTKCDiagnoses.h"
#include "Objects/shared/records/RecentPovRecord.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace KepTavPovHistory {

using namespace modShared;
using namespace Qt::StringLiterals;

namespace {

// The order must match the Column enum, since cells are written and read by those indexes. The
// hidden columns carry the identifiers and onset date that the commands send on.
const GridColumn columns[] = {
    {.title = u"Visit Date"_s, .width = 1000, .date = true},
    {.title = u"POV Narrative"_s, .width = 2000},
    {.title = u"ICD"_s, .width = 700, .alignment = Qt::AlignLeft | Qt::AlignVCenter},
    {.title = u"ICD Name"_s, .width = 2000},
    {.title = u"Facility"_s, .width = 1000},
    {.title = u"POV IEN"_s, .hidden = true},
    {.title = u"Visit IEN"_s, .hidden = true},
    {.title = u"ICD IEN"_s, .hidden = true},
    {.title = u"Onset Date"_s, .hidden = true},
};
// Catches a column added on one side only; two columns swapped still compile.
static_assert(std::size(columns) == tavPovHistory::ColumnCount);

// 0 stands for no patient: loadOnce then empties the grid and makes no call.
int patientDfn()
{
    return HostPatient ? HostPatient->DFN() : 0;
}

// What Add to Problem List leaves on the patient's list ("A; B are on the problem list"),
// with what cannot be told and, More, the rows not tried.
QString problemsStanding(const QStringList &Added, const QStringList &Unclear, bool More)
{
    // With A added, B unclear and rows left over, the text reads "A is on the problem list. It
    // cannot be told whether B was added: check the problem list. The other rows chosen were not
    // added."
    const QString separator = QStringLiteral("; ");
    QStringList sentences;
    if (!Added.isEmpty())
        sentences << Added.join(separator) + (Added.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are"))
                + QStringLiteral(" on the problem list");
    if (!Unclear.isEmpty())
        sentences << QStringLiteral("It cannot be told whether ") + Unclear.join(separator)
                + (Unclear.size() == 1 ? QStringLiteral(" was") : QStringLiteral(" were"))
                + QStringLiteral(" added: check the problem list");
    if (More)
        sentences << QStringLiteral("The other rows chosen were not added");
    // With nothing to tell this would be a lone full stop; the caller asks only after a row was
    // added or is unclear, so one list has an entry.
    return sentences.join(QStringLiteral(". ")) + QLatin1Char('.');
}

} // namespace

// The sink, the registrations and the event name are each built from the one before, so their
// declaration order in the class matters.
tavPovHistory::tavPovHistory(QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<SessionSink<tavPovHistory>>(this))
    , m_events(m_sessionSink)
    , m_patientEvent(m_events, QStringLiteral("TKC."), {QStringLiteral("POV")}, ContextEventNames::NamesForZero)
{
    setObjectName(QStringLiteral("tavPovHistory"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);

    AppIcon = CreateAppIcon(this, QStyle::SP_FileDialogDetailedView, false);
    lblTitle = CreateTitle(this, QStringLiteral("lblTitle"), QStringLiteral("Historical Diagnosis"),
                           QFont(QStringLiteral("MS Sans Serif")), 9.75);
    cmdAddPL = CreateCommandButton(this, QStringLiteral("cmdAddPL"), QStringLiteral("Add to PL"));
    cmdAddPov = CreateCommandButton(this, QStringLiteral("cmdAddPov"), QStringLiteral("&Set as Today's POV"),
                                    QStringLiteral("Add POV to Current Visit"));
    fgData = CreateDataGrid(this, false);
    lblTitle->setBuddy(fgData);
    fgData->verticalHeader()->setDefaultSectionSize(fgData->fontMetrics().height() + 6);

    mnuContextPopup = CreateContextMenu(this);
    // The index is both the map key and part of the object name, so entry 2 is "mnuHistPov(2)".
    // The same number reaches mnuHistPov_Click as the command.
    const auto entry = [this](int index, const char *caption) {
        mnuHistPov.insert(index, AddMenuCommand(mnuContextPopup, QStringLiteral("mnuHistPov(%1)").arg(index),
                                                QString::fromLatin1(caption)));
    };
    entry(SetAsCurrentPov, "&Set as Current POV");
    entry(AddToProblemList, "Add to &Problem List");
    // The separator takes index 4, between the commands 3 and 5, and is left out of the
    // connections made below.
    QAction *separator = mnuContextPopup->addSeparator();
    separator->setObjectName(QStringLiteral("mnuHistPov(4)"));
    mnuHistPov.insert(4, separator);
    entry(ViewVisitDetail, "&View Visit Detail");

    // Their places at design time; a control too small keeps them there. Each is as wide as
    // designed, or as its caption takes in this font.
    const int plWidth = std::max(TwipsToPixels(this, 930), cmdAddPL->sizeHint().width());
    cmdAddPL->setGeometry(TwipsToPixels(this, 4755), TwipsToPixels(this, 90), plWidth, TwipsToPixels(this, 390));
    // right() is the last pixel inside the rectangle, so one more is the first free one. When a
    // wide caption stretches Add to PL past this button's designed left edge, the button moves
    // right instead of being overlapped.
    cmdAddPov->setGeometry(std::max(TwipsToPixels(this, 5730), cmdAddPL->geometry().right() + 1), TwipsToPixels(this, 90),
                           std::max(TwipsToPixels(this, 1575), cmdAddPov->sizeHint().width()), TwipsToPixels(this, 390));
    setMinimumSize(TwipsToPixels(this, 3000), TwipsToPixels(this, 900));
    resize(TwipsToPixels(this, 7395), TwipsToPixels(this, 2610));
    setTabOrder(cmdAddPL, cmdAddPov);
    setTabOrder(cmdAddPov, fgData);

    using zv::ui::guarded;
    for (const int index : {int(SetAsCurrentPov), int(AddToProblemList), int(ViewVisitDetail)})
        connect(mnuHistPov[index], &QAction::triggered, this, guarded([this, index](bool) { mnuHistPov_Click(index); }));
    connect(cmdAddPov, &QPushButton::clicked, this, guarded([this](bool) { mnuHistPov_Click(SetAsCurrentPov); }));
    connect(cmdAddPL, &QPushButton::clicked, this, guarded([this](bool) { mnuHistPov_Click(AddToProblemList); }));
    ConnectGridUpdates(this, fgData, m_selection, [this] { UpdateControls(); });
    auto *rowCommands = new GridRowCommands(fgData, tavPovHistoryModule);
    rowCommands->setContextMenu(mnuContextPopup, [this] { UpdateControls(); }, [this] { return !m_life.isTerminated(); });
}

tavPovHistory::~tavPovHistory()
{
    Terminate();
}

void tavPovHistory::Initialize()
{
    m_life.initialize(tavPovHistoryModule, [this] {
        AppIcon->setToolTip(VersionText());
        // CanEdit answers from the state the latest CheckSecurity left, so each result must be
        // stored before the next check runs. Grouping the two checks first would give both
        // commands the problem list right.
        CheckSecurity(QStringLiteral("TAV DISABLE POV EDITING"), QStringLiteral("TAVZ VPOV EDIT"));
        m_bCanSetPov = CanEdit(true);
        // The shared access state stays as this second check leaves it.
        CheckSecurity(QStringLiteral("TAV DISABLE PROB LIST EDITING"), QStringLiteral("TAVZ PROBLEM LIST EDIT"));
        m_bCanAddProblem = CanEdit(true);
        m_sMaxEntries = GetFrameworkParam(QStringLiteral("TAV POV HIST MAX ENTRIES"), QStringLiteral("100"));
        SetupGrid();
    });
}

void tavPovHistory::SetupGrid()
{
    GridRedrawPause pause(*fgData);
    SetUpGridColumns(*fgData, columns);
    fgData->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgData->setMultiSelect(true);
}

void tavPovHistory::Show()
{
    if (m_life.isTerminated())
        return;
    // Must be set before the call below, which returns at once for a control not yet shown.
    m_bShown = true;
    PatientCommitted();
    try {
        // PatientCommitted reports its own errors, so a failed first load does not keep the
        // refresh event from being registered.
        m_events.add(RefreshEvent);
    } catch (...) {
        ReportError(tavPovHistoryModule, QStringLiteral("UserControl_Show"));
    }
}

void tavPovHistory::PatientCommitted()
{
    // A patient change before the first showing is passed over; Show calls this itself and picks
    // up whichever patient is current then.
    if (!m_bShown || m_life.isTerminated())
        return;
    try {
        // The event name carries the patient's number, such as "TKC.123.POV" for 123, so it must
        // move to the new patient before the rows are loaded.
        m_patientEvent.follow(patientDfn());
        LoadPOV(false);
    } catch (...) {
        ReportError(tavPovHistoryModule, QStringLiteral("ILYS_PatientEvents_Committed"));
    }
}

void tavPovHistory::EncounterCommitted()
{
    // A change of visit alters which commands are allowed; the rows stay as loaded.
    if (!m_life.isTerminated())
        UpdateControls();
}

void tavPovHistory::EventCallback(const QString &EventType, const QString &)
{
    m_life.run(tavPovHistoryModule, QStringLiteral("ILYS_SessionEvents_EventCallback"), [&] {
        if (EventType == m_patientEvent.name() || IsRefreshEvent(EventType))
            RefreshGrid();
        // Signed on again: what a command left owed for this patient goes now.
        if (IsRefreshEvent(EventType) && !m_bBusy && !m_life.isTerminated()) {
            // Marks the control busy while owed steps run, so a refresh they set off is noted and
            // done once by EndCommand. The busy and ended states are tested after RefreshGrid
            // because its call can let other events in.
            m_bBusy = true;
            QPointer<tavPovHistory> self(this);
            modTKC::SettleOwed(this);
            if (self)
                EndCommand();
        }
    });
}

// The argument has no effect: a first load and a refresh take the same path.
void tavPovHistory::LoadPOV(bool)
{
    m_loads.run([this] { loadOnce(); }, [this] { return m_life.isTerminated(); });
}

void tavPovHistory::loadOnce()
{
    QPointer<tavPovHistory> self(this);
    RunReported(tavPovHistoryModule, QStringLiteral("LoadPOV"), [&] {
        // This load answers any refresh noted so far; one noted from here on sets the flag again.
        m_bRefreshPending = false;
        const int dfn = patientDfn();
        // Keep leaves the grid untouched, Drop empties it without a call, and any other answer
        // empties it and fetches.
        const ShownRows::Load load = m_shownRows.before(dfn);
        if (load == ShownRows::Keep)
            return;
        fgData->setRows(1);
        // The rows are recorded as nobody's before the call, so a load given up halfway does not
        // pass for this patient's rows.
        m_shownRows.shownFor(0);
        UpdateControls();
        if (dfn == 0 || load == ShownRows::Drop)
            return;
        const QString loading = QStringLiteral("Loading Historical POV Data");
        SetStatus(loading);
        const QString maximum = m_sMaxEntries.isEmpty() ? QStringLiteral("100") : m_sMaxEntries;
        // The request is the patient number and the row limit joined by a caret, such as
        // "123^100".
        const QString reply = RunRPCText(QStringLiteral("TAVVPOV RECENT"), QString::number(dfn) + u'^' + maximum);
        // Behind the call's box the host may have moved on, or let the control go.
        if (!self || m_life.isTerminated() || m_loads.isPending())
            return;
        LoadGrid(reply);
        // Row 0 is the header, so more than one row means data arrived. An empty or error reply
        // records 0, as if nothing were shown.
        m_shownRows.shownFor(fgData->rows() > 1 ? dfn : 0);
        EndLoadStatus(loading);
    });
}

void tavPovHistory::LoadGrid(const QString &Reply)
{
    RunReported(tavPovHistoryModule, QStringLiteral("LoadGrid"), [&] {
        fgData->setRows(1);
        UpdateControls();
        // An empty or error reply leaves just the header row, with the commands already disabled
        // by the update above.
        if (Reply.isEmpty() || CheckRPCError(Reply, QString()))
            return;
        const QString visit = QString::number(HostEncounter ? HostEncounter->VisitIEN() : 0);
        {
            GridRedrawPause pause(*fgData);
            for (const RecentPovRecord &r : RecentPovRecord::fromReply(Reply)) {
                // Diagnoses of the visit now open are not history, so they are left out. Without
                // an encounter the comparison is with "0".
                if (r.visitIen == visit)
                    continue;
                QStringList cells(ColumnCount);
                cells[ColVisitDate] = r.visitDate;
                cells[ColNarrative] = r.narrative;
                cells[ColIcd] = r.icdCode;
                cells[ColIcdName] = ProperCase(r.icdName);
                cells[ColFacility] = ProperCase(r.facility);
                cells[ColPovIen] = r.povIen;
                cells[ColVisitIen] = r.visitIen;
                cells[ColIcdIen] = r.icdIen;
                cells[ColOnset] = r.onsetDate;
                fgData->setRowData(fgData->addRow(cells), r.povIen);
            }
            // The dates and facility names show whole; the texts wrap.
            fgData->autoSize(ColVisitDate, ColVisitDate);
            fgData->autoSize(ColFacility, ColFacility);
            fgData->setWordWrap(true);
            // The texts take what room the view has and wrap only where it runs out.
            fgData->fitToView(ColVisitDate, ColFacility);
            // Makes the header the current row, so no diagnosis counts as chosen until the user
            // picks one or RefreshGrid restores the selection.
            fgData->setRow(0);
        }
        UpdateControls();
    });
}

void tavPovHistory::UpdateControls()
{
    // An ended control's host objects are gone: nothing asks them.
    if (m_life.isTerminated())
        return;
    // Row 0 is the header, so only a higher row is a diagnosis.
    const bool current = fgData->row() > 0;
    const bool prepared = PrepareEncounter(12);
    mnuHistPov[SetAsCurrentPov]->setEnabled(current && m_bCanSetPov && prepared);
    // Unlike setting today's POV, adding a problem does not depend on a prepared encounter.
    mnuHistPov[AddToProblemList]->setEnabled(current && m_bCanAddProblem);
    mnuHistPov[ViewVisitDetail]->setEnabled(current);
    // The buttons copy the menu entries' state, so a rule changed above holds for both.
    cmdAddPov->setEnabled(mnuHistPov[SetAsCurrentPov]->isEnabled());
    cmdAddPL->setEnabled(mnuHistPov[AddToProblemList]->isEnabled());
}

void tavPovHistory::RefreshGrid()
{
    // A single flag is enough: three events during one command lead to one reload after it.
    if (m_bBusy) {
        m_bRefreshPending = true;
        return;
    }
    // The selection must be saved first, since loading cuts the grid down to its header.
    m_selection.save(*fgData);
    LoadPOV(true);
    m_selection.restore(*fgData);
    // LoadGrid updated the commands while the header was current; they are worked out again for
    // the restored row.
    UpdateControls();
}

void tavPovHistory::mnuHistPov_Click(int Index)
{
    // Also turns away a second click while a box of the first command is open.
    if (m_bBusy || m_life.isTerminated())
        return;
    m_bBusy = true;
    QPointer<tavPovHistory> self(this);
    // What an earlier command left owed for this patient goes first.
    modTKC::SettleOwed(this);
    if (!self || m_life.isTerminated())
        return;
    // The rows are this patient's history: each goes to the patient and visit the command
    // began with, and none once the host holds another (the user is told once).
    KeptContext kept(this);
    modTKC::TodaysPovCommand pov(kept);
    QStringList problemsAdded;
    QStringList problemsNotAdded;
    QStringList problemsUnclear;
    try {
        // Each row's cells are read before the first question: a reload behind a question
        // rebuilds the grid.
        struct Row
        {
            QString icdIen, narrative, onset, visitIen, label;
        };
        QList<Row> rows;
        for (const int row : fgData->selectedRows()) {
            if (row > 0)
                rows << Row{fgData->textMatrix(row, ColIcdIen), fgData->textMatrix(row, ColNarrative),
                            fgData->textMatrix(row, ColOnset), fgData->textMatrix(row, ColVisitIen),
                            fgData->textMatrix(row, ColIcd) + u' ' + fgData->textMatrix(row, ColNarrative)};
        }
        // row refers to the entry inside the list, so comparing its address with the last entry's
        // tells below whether rows remain. Comparing contents could mistake a duplicate for the
        // last row.
        for (const Row &row : std::as_const(rows)) {
            if (Index == SetAsCurrentPov) {
                // A false answer ends the loop; finish() is still called for the rows taken so
                // far.
                if (!pov.add(row.icdIen, row.narrative, row.onset, row.label))
                    break;
                continue;
            }
            if (Index == ViewVisitDetail) {
                // Only the first selected diagnosis has its visit opened.
                VisitDetail(row.visitIen);
                break;
            }
            if (Index != AddToProblemList)
                break;
            if (!kept.goOnOnce(QStringLiteral("the problems were being added"), modTKC::StoppedAfter(problemsAdded, problemsUnclear)))
                break;
            // Starts as No, so a row counts as added or unclear only when AddProblem says so.
            modTKC::Took stored = modTKC::Took::No;
            const QString result = modTKC::AddProblem(kept, row.icdIen, row.narrative, row.onset, &stored);
            if (!self || m_life.isTerminated())
                return;
            // A failed call or a lost reply has been told and the user's No needs no word; an
            // error reply is shown here.
            if (stored == modTKC::Took::No)
                CheckRPCError(result, QString(), QStringLiteral("The problem"));
            (stored == modTKC::Took::Yes ? problemsAdded : stored == modTKC::Took::Unclear ? problemsUnclear : problemsNotAdded)
                << row.label;
            // The error box just above may have stayed open while the host let the control go.
            if (!self || m_life.isTerminated())
                return;
            // A change behind the last box is told with what the list holds for the patient
            // the command began with.
            if (stored != modTKC::Took::No
                && !kept.goOnStanding(problemsStanding(problemsAdded, problemsUnclear, &row != &rows.constLast())))
                break;
            // With the session gone nothing more can go: the rows left wait for the user.
            if (SessionGone())
                break;
        }
    } catch (...) {
        if (!self)
            return;
        ReportError(tavPovHistoryModule, QStringLiteral("mnuHistPov_Click"));
    }
    if (!self)
        return;
    // Any reload put off goes before the summary, because loading sets a status text of its own.
    EndCommand();
    if (m_life.isTerminated())
        return;
    pov.finish();
    // The summary is left unsaid once the host holds another patient or visit, where it would seem
    // to speak of the wrong one.
    if (const QString said = modTKC::StoredSummary(QStringLiteral("the problem list"), problemsAdded, problemsNotAdded, problemsUnclear);
        !said.isEmpty() && kept.holds())
        SetCommandStatus(said);
}

void tavPovHistory::EndCommand()
{
    // Must be cleared before RefreshGrid, which would otherwise note the refresh again and load
    // nothing.
    m_bBusy = false;
    if (m_bRefreshPending && !m_life.isTerminated())
        RefreshGrid();
}

void tavPovHistory::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void tavPovHistory::layoutControls()
{
    const auto px = [this](int twips) { return TwipsToPixels(this, twips); };
    PlaceIconAndTitle(this, AppIcon, lblTitle, 30);
    if (height() > px(1500) && width() > px(4530)) {
        // As designed, or as wide as the caption takes in this font: never clipped.
        const int povWidth = std::max(px(1575), cmdAddPov->sizeHint().width());
        const int plWidth = std::max(px(930), cmdAddPL->sizeHint().width());
        // The buttons are placed from the right edge. At the design width of 7395 twips, with both
        // at their designed widths, Set as Today's POV starts at 7395 - 60 - 1575 = 5760 and Add
        // to PL directly before it at 4830.
        const int povLeft = width() - px(60) - povWidth;
        cmdAddPov->setGeometry(povLeft, px(90), povWidth, px(390));
        cmdAddPL->setGeometry(povLeft - plWidth, px(90), plWidth, px(390));
    }
    PlaceGridUnderStrip(this, fgData);
}

void tavPovHistory::Terminate()
{
    // The host and the destructor both call this; when markTerminated answers false there is
    // nothing left to do.
    if (!m_life.markTerminated())
        return;
    m_bShown = false;
    // Every name this control registered goes, so the session holds nothing of it.
    m_events.removeAll();
    // The host's notices are cut off before the objects are released, so none reaches a control
    // that no longer has them.
    m_life.disconnectContext();
    m_life.releaseObjects();
}

} // namespace KepTavPovHistory
