/*
 * Shows one visit's diagnoses in a grid and offers commands on them through buttons, a context
 * menu and grid keys, which share one set of command numbers. Commits from the host and session
 * events lead to LoadGrid, which asks the server for the current encounter's records and refills
 * the grid. UpdateControls then works out from the current row which menu actions are enabled, and
 * the buttons copy that state. Initialize prepares the grid before Show adds the refresh event,
 * and Terminate ends the event registrations. Callbacks check the terminated state, because the
 * control can end while a request or a prompt is under way.
 */
#include "Objects/tavVPOV/tavVPOV.h"

#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/records/VPovRecord.h"
#include "Objects/shared/control/CommandStrip.h"
#include "Objects/shared/control/GridColumn.h"
#include "Objects/shared/control/GridListReply.h"
#include "Objects/shared/control/GridRedrawPause.h"
#include "Objects/shared/control/GridRowCommands.h"
#include "Objects/shared/control/VisitRows.h"
#include "Objects/shared/OwedSteps.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/forms/FormText.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace KepTavVPOV {

using namespace modShared;
using namespace Qt::StringLiterals;

namespace {

// Compared with the whole event type in EventCallback; the visit number travels in the stub, not
// in the name.
const QString notifyEvent = QStringLiteral("NOTIFY.VPOV");

// The grid's columns.
const GridColumn columns[] = {
    {.title = u"#"_s, .hidden = true},
    {.title = u"Provider Narrative"_s, .width = 2000},
    // Codes are texts, not numbers to align right.
    {.title = u"ICD"_s, .width = 700, .alignment = Qt::AlignLeft | Qt::AlignVCenter},
    {.title = u"ICD Name"_s, .width = 2000},
    {.title = u"Priority"_s, .width = 900},
    {.title = u"Cause"_s},
    {.title = u"Injury Date"_s},
    {.title = u"Injury Cause"_s},
    {.title = u"Injury Place"_s},
    {.title = u"Modifier"_s},
    {.title = u"Onset Date"_s},
    {.title = u"Stage"_s},
    {.title = u"1st/Revisit"_s, .hidden = true},
    {.title = u"Provider"_s, .hidden = true},
    {.title = u"VPOV IEN"_s, .hidden = true},
    {.title = u"ICD IEN"_s, .hidden = true},
    {.title = u"Visit IEN"_s, .hidden = true},
    {.title = u"Visit Locked"_s, .hidden = true},
};
// The table, rowCells and the Col constants share one column order. This catches a wrong count at
// build time, but not two swapped columns.
static_assert(std::size(columns) == tavVPOV::ColumnCount);

// The position in this array is the command number passed to mnuCmd_Click. The null entry at 3
// keeps its number but gets no action, so mnuCmd[3] is null and must be tested before use; "-"
// becomes a separator.
const char *const menuCaptions[tavVPOV::MenuCount] = {
    "&Add New POV", "&Edit POV", "&Delete POV", nullptr, "-", "Add to &Problem List", "-", "&View Visit Detail",
    "D&ocument Education", "-", "&Web References"};

// The cells of one record, in column order.
QStringList rowCells(const VPovRecord &r, int number)
{
    // The values must stay in the order of the columns table. Injury cause and place keep only the
    // text before the first "~", so "FALL~12" is reduced to "FALL" before ProperCase sees it.
    return {QString::number(number), r.narrative, r.icdCode, r.icdName, ProperCase(r.priority), ProperCase(r.cause),
            r.injuryDate, ProperCase(GetPiece(r.injuryCause, QStringLiteral("~"), 1)),
            ProperCase(GetPiece(r.injuryPlace, QStringLiteral("~"), 1)), ProperCase(r.modifier), r.onsetDate, r.stage,
            ProperCase(r.visitKind), r.provider, r.vpovIen, r.icdIen, r.visitIen, r.visitLocked};
}

} // namespace

// m_events is built from m_sessionSink, and both event followers from m_events. Members are
// initialised in the order the class declares them, so the declarations have to keep this order.
tavVPOV::tavVPOV(QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<SessionSink<tavVPOV>>(this))
    , m_events(m_sessionSink)
    , m_visitEvent(m_events, QStringLiteral("VISIT."), {QStringLiteral("POV")})
    , m_patientEvent(m_events, QStringLiteral("TKC."), {QStringLiteral("VST")})
{
    setObjectName(QStringLiteral("tavVPOV"));

    AppIcon = CreateAppIcon(this, QStyle::SP_FileDialogDetailedView, false);
    lbl34 = CreateTitle(this, QStringLiteral("lbl(34)"), QStringLiteral("Visit Diagnosis"), font(), font().pointSizeF() * 1.2);
    cmdInfo = CreateWebButton(this, QStringLiteral("cmdInfo"));
    cmd = CreateCommandButtons(this, {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")});
    fgData = CreateDataGrid(this, true);
    lbl34->setBuddy(fgData);
    // Without tracking, Qt reports mouse moves only while a button is held, and the cell tooltips
    // would not follow the pointer.
    fgData->setMouseTracking(true);

    mnuContextPopup = CreateContextMenu(this);
    for (int i = 0; i < MenuCount; ++i) {
        QAction *a = nullptr;
        if (menuCaptions[i] && QLatin1String(menuCaptions[i]) == QLatin1String("-"))
            a = mnuContextPopup->addSeparator();
        else if (menuCaptions[i])
            a = mnuContextPopup->addAction(QString::fromLatin1(menuCaptions[i]));
        if (a) {
            a->setObjectName(QStringLiteral("mnuCmd(%1)").arg(i));
            // Commands that depend on a row or visit start disabled and wait for UpdateControls;
            // those from CmdWeb on need neither.
            a->setEnabled(i >= CmdWeb || a->isSeparator());
        }
        // Null is appended too, so that list positions and command numbers stay equal.
        mnuCmd << a;
    }

    setMinimumSize(TwipsToPixels(this, 3000), TwipsToPixels(this, 900));
    resize(TwipsToPixels(this, 7575), TwipsToPixels(this, 2400));
    chainTabOrder({cmdInfo, cmd[0], cmd[1], cmd[2], fgData});
    LayOutOnResize(this, [this] { layoutControls(); });

    // The buttons send 0, 1 and 2, the same numbers as the first three menu entries.
    ConnectCommands(this, cmd, {}, [this](int i) { mnuCmd_Click(i); });
    using zv::ui::guarded;
    for (int i = 0; i < MenuCount; ++i) {
        if (mnuCmd[i] && !mnuCmd[i]->isSeparator())
            connect(mnuCmd[i], &QAction::triggered, this, guarded([this, i](bool) { mnuCmd_Click(i); }));
    }
    connect(cmdInfo, &QToolButton::clicked, this, guarded([this](bool) { cmdInfo_Click(); }));
    ConnectGridUpdates(this, fgData, m_selection, [this] { UpdateControls(); });
    connect(fgData, &zv::grid::Grid::mouseMoved, this, [this](int row, int col) {
        // An exception must not leave a slot into Qt's event loop, and a missing tooltip is not
        // worth a report.
        try {
            fgData_MouseMove(row, col);
        } catch (...) {
        }
    });
    auto *rowCommands = new GridRowCommands(fgData, tavVPOVModule);
    rowCommands->setEdit([this] { editIfEnabled(); });
    // Delete in the grid, as in the visit's other grids.
    rowCommands->setDelete([this] {
        // The key does not pass through the menu action, so its enabled state has to be asked for
        // here.
        if (mnuCmd[CmdDelete]->isEnabled())
            mnuCmd_Click(CmdDelete);
    });
    rowCommands->setContextMenu(mnuContextPopup, [this] { UpdateControls(); }, [this] { return !m_life.isTerminated(); });
}

tavVPOV::~tavVPOV()
{
    Terminate();
}

void tavVPOV::Initialize()
{
    m_life.initialize(tavVPOVModule, [this] {
        CheckSecurity(QStringLiteral("TAV DISABLE POV EDITING"), QStringLiteral("TAVZ VPOV EDIT"));
        AppIcon->setToolTip(VersionText());
        SetupGrid();
        setHideButtons(false);
        m_events.add(notifyEvent);
    });
}

void tavVPOV::SetupGrid()
{
    RunReported(tavVPOVModule, QStringLiteral("SetupGrid"), [&] {
        SetUpGridColumns(*fgData, columns);
    });
}

void tavVPOV::Show()
{
    m_life.run(tavVPOVModule, QStringLiteral("InitControl"), [&] {
        m_events.add(RefreshEvent);
    });
}

QString tavVPOV::SecurityText() const
{
    return SecurityMessage;
}

// Affects the three command buttons only; the same commands stay in the context menu.
void tavVPOV::setHideButtons(bool Value)
{
    m_bHideButtons = Value;
    for (QPushButton *b : cmd)
        b->setVisible(!Value);
}

// The parameter is stored the other way round: "1" means the lexicon is off, and any other text
// means it is on. The setter therefore writes 0 for true and 1 for false.
bool tavVPOV::UseLexicon() const
{
    return GetUserParam(QStringLiteral("PovLookup-Opt"), QString()) != QLatin1String("1");
}

void tavVPOV::setUseLexicon(bool Value)
{
    SetUserParam(QStringLiteral("PovLookup-Opt"), zv::com::Variant(Value ? 0 : 1));
}

// Points both event followers at the current visit and patient, with 0 standing for none, before
// reading the list. It is run for a committed encounter and for a patient event.
void tavVPOV::RegisterEvents()
{
    m_visitEvent.followChange(HostEncounter ? HostEncounter->VisitIEN() : 0);
    m_patientEvent.followChange(HostPatient ? HostPatient->DFN() : 0);
    LoadGrid();
}

void tavVPOV::LoadGrid()
{
    RunReported(tavVPOVModule, QStringLiteral("LoadGrid"), [&] {
        const int visit = HostEncounter ? HostEncounter->VisitIEN() : 0;
        // With the session gone nothing can be read: the rows stay while they are the visit's
        // on show, and the REFRESH of the next sign-on loads them again.
        const ShownRows::Load shown = m_shownRows.before(visit);
        if (shown == ShownRows::Keep)
            return;
        // The old rows and marks go before the request. If the request fails, the grid is left
        // with its header row alone, tied to no visit and not counted as listed.
        m_bListed = false;
        fgData->setRows(1);
        m_shownRows.shownFor(0);
        UpdateControls();
        if (visit == 0 || shown == ShownRows::Drop)
            return;
        const std::optional<QString> reply =
            GridListReply(QStringLiteral("Loading Visit ICD Data"), QStringLiteral("TAVVPOV GET"), QString::number(visit));
        if (!reply)
            return;
        // Set before the empty check, because an empty reply is still an answer.
        // EncounterCommitted relies on this to tell "no diagnoses" from "not loaded".
        m_bListed = true;
        m_shownRows.shownFor(visit);
        if (reply->isEmpty())
            return;
        {
            GridRedrawPause pause(*fgData);
            // Numbers follow the order of the reply, and the sort by priority comes later, so the
            // hidden first column need not run 1, 2, 3 down the grid.
            int number = 0;
            for (const VPovRecord &record : VPovRecord::fromReply(*reply)) {
                const int row = fgData->addRow(rowCells(record, ++number));
                // The record's own identifier stays with the row, since its position changes with
                // sorting.
                fgData->setRowData(row, record.vpovIen);
                fgData->setOpenVisitRow(row, true);
                // Every row is the visit's: the colour alone tells nothing apart here, so no bold.
                fgData->setCellForeColor(row, -1, zv::ui::openVisitColour());
            }
            fgData->autoSize(ColNumber, ColRevisit);
            fgData->sort(ColPriority, zv::grid::SortOrder::GenericAscending);
            // The commands are worked out next with no row current, not with whichever row was
            // filled last.
            fgData->setRow(-1);
        }
        UpdateControls();
    });
}

QString tavVPOV::cell(int Col) const
{
    return CurrentCell(*fgData, Col);
}

// Delete and education follow the edit permission, and the problem list follows the detail
// permission.
void tavVPOV::UpdateControls()
{
    if (m_life.isTerminated())
        return;
    const VisitRowCommands allowed = CurrentVisitRowCommands(*fgData, ColVisitLocked, ColVisitIen);
    mnuCmd[CmdAdd]->setEnabled(allowed.add);
    mnuCmd[CmdEdit]->setEnabled(allowed.edit);
    mnuCmd[CmdDelete]->setEnabled(allowed.edit);
    mnuCmd[CmdVisitDetail]->setEnabled(allowed.detail);
    // Has to come after the first three actions are set, as the buttons copy their state.
    for (int i = 0; i < 3; ++i)
        cmd[i]->setEnabled(mnuCmd[i]->isEnabled());
    mnuCmd[CmdProblem]->setEnabled(allowed.detail);
    mnuCmd[CmdEducation]->setEnabled(allowed.edit);
    mnuCmd[CmdWeb]->setEnabled(true);
    cmdInfo->setEnabled(true);
}

// Only the commands are worked out again here; the rows are left as they are.
void tavVPOV::PatientCommitted()
{
    if (!m_life.isTerminated())
        UpdateControls();
}

// Reloads the list for the new visit, then, for categories "C" and "T" alone, asks the server to
// add an automatic diagnosis if the list came back empty.
void tavVPOV::EncounterCommitted()
{
    m_life.run(tavVPOVModule, QStringLiteral("ILYS_EncounterEvents_Committed"), [&] {
        RegisterEvents();
        if (!HostEncounter)
            return;
        const QString category = HostEncounter->VisitCategory();
        if (category != QLatin1String("C") && category != QLatin1String("T"))
            return;
        // Only a list the server gave counts as none: after a failed load the visit may well
        // hold its automatic diagnosis already.
        if (!m_bListed || fgData->rows() > 1)
            return;
        // Prepare is a door: a visit committed behind it has had its own notice, and the
        // diagnosis goes to none but the visit that was found without one.
        const int listed = HostEncounter->VisitIEN();
        const int patient = HostPatient ? HostPatient->DFN() : 0;
        // The encounter and patient are read again because either can change or vanish during the
        // call. If visit 500 was found empty and 501 is current afterwards, nothing is sent.
        if (!PrepareEncounter(44) || m_life.isTerminated() || !HostEncounter
            || HostEncounter->VisitIEN() != listed || (HostPatient ? HostPatient->DFN() : 0) != patient)
            return;
        // The new row comes with the visit's server event.
        const QString visit = QString::number(listed);
        const QString name = category == QLatin1String("C") ? QStringLiteral("TAVVPOV CHRTREVW")
                                                             : QStringLiteral("TAVVPOV TELEPHON");
        const RpcReply reply = RunStepRPC(name, visit);
        // The server gives a visit one such diagnosis however often it is asked; after a lost
        // reply the list read again shows whether it has it (its event may have gone too).
        if (reply.unknown())
            RefreshGrid();
        else if (!reply.failed)
            CheckRPCError(reply.text, QString(), QStringLiteral("The visit's automatic diagnosis"));
    });
}

void tavVPOV::EventCallback(const QString &EventType, const QString &EventStub)
{
    m_life.run(tavVPOVModule, QStringLiteral("ILYS_SessionEvents_EventCallback"), [&] {
        if (EventType == notifyEvent) {
            // With "VSIT=123^X", the text after "VSIT=" is "123^X", and its first "^" piece is
            // "123".
            const QString number = GetPiece(GetPiece(EventStub, QStringLiteral("VSIT="), 2), QStringLiteral("^"), 1);
            bool ok = false;
            const int visit = number.trimmed().toInt(&ok);
            // A stub without a visit number changes nothing.
            if (!ok)
                throw std::runtime_error("Type mismatch: no visit number in \"" + EventStub.toStdString() + "\"");
            if (HostEncounter)
                HostEncounter->SetVisitIEN(visit);
            // Runs even when there is no encounter to receive the visit number.
            ActivateInHost();
        } else if (m_visitEvent.isName(EventType) || IsRefreshEvent(EventType)) {
            // The list is read before owed steps are settled, and the terminated state is tested
            // between the two because the reload can outlast the control.
            RefreshGrid();
            // Signed on again: what a command left owed for this visit goes now.
            if (IsRefreshEvent(EventType) && !m_life.isTerminated())
                modTKC::SettleOwed(this);
        } else if (m_patientEvent.isName(EventType)) {
            RegisterEvents();
        }
    });
}

void tavVPOV::ActivateInHost()
{
    // Bringing the control forward is optional: a failure here must not undo or report the visit
    // change already made.
    try {
        if (HostJEX)
            HostJEX->ActivateControl(this);
    } catch (...) {
    }
}

// LoadGrid ends with no current row, so the commands are worked out once more after m_selection
// has finished the reload.
void tavVPOV::RefreshGrid()
{
    // The control may end while the list is asked for.
    if (m_selection.reload(*fgData, [this] { LoadGrid(); }, [this] { return m_life.isTerminated(); }))
        UpdateControls();
}

void tavVPOV::editIfEnabled()
{
    if (mnuCmd[CmdEdit]->isEnabled())
        mnuCmd_Click(CmdEdit);
}

void tavVPOV::fgData_MouseMove(int Row, int Col)
{
    // Row 0 is the header and column 0 the hidden number; over either, the empty text clears the
    // previous cell's tooltip.
    fgData->setToolTip(Row > 0 && Col > 0 ? fgData->textMatrix(Row, Col) : QString());
}

void tavVPOV::layoutControls()
{
    const auto px = [this](int twips) { return TwipsToPixels(this, twips); };
    // Too small a control keeps its last layout.
    if (width() <= px(1000) || height() <= px(1000))
        return;
    // The title is placed first because cmdInfo takes its left edge from the title's right edge.
    PlaceIconAndTitle(this, AppIcon, lbl34, 120);
    cmdInfo->setGeometry(lbl34->geometry().right() + px(120), px(90), px(405), px(360));
    PlaceCommandButtons(this, {cmd[2], cmd[1], cmd[0]}, 90, 360);
    PlaceGridUnderStrip(this, fgData);
}

void tavVPOV::Terminate()
{
    // Every name this control registered goes, "NOTIFY.VPOV" and "REFRESH" too, and only its
    // own forms close; another control's stay with it.
    m_life.terminate(m_events, m_forms);
}

} // namespace KepTavVPOV
