/*
 * Drives a grid of one patient's entries through the host's calls and events. Initialize checks
 * security and sets up the columns, Show makes the first load, and later patient changes and
 * refresh events load again through the derived control's loadEntries, for which loadRows does the
 * common work. A server call or a message box can let the control terminate before it returns, so
 * the steps after one test m_life first. The grid, buttons and menu must exist before
 * connectCommands, Initialize or a load, which use them without a null test.
 */
#include "Objects/shared/control/PatientGridControl.h"

#include "Objects/shared/control/CommandStrip.h"
#include "Objects/shared/control/GridRedrawPause.h"
#include "Objects/shared/control/GridRowCommands.h"
#include "Objects/shared/control/VisitRows.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/modShared.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

namespace modShared {

namespace {

constexpr int MinWidth = 4100, MinHeight = 600;

} // namespace

// m_events is built from m_sessionSink, so the sink has to stay declared before it in the class.
PatientGridControl::PatientGridControl(const Setup &Details, QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<SessionSink<PatientGridControl>>(this))
    , m_forms(Details.formsOrder)
    , m_setup(Details)
{
}

PatientGridControl::~PatientGridControl()
{
    // Virtual calls made from here no longer reach a derived class. A control that overrides
    // controlTerminating or controlTerminated needs Terminate to run before its own part is
    // destroyed; this second call then returns at once.
    try {
        Terminate();
    } catch (...) {
    }
    // The grid goes with the widget, after this part of the control: it must not reach the
    // control's commands on its way out.
    if (fgData)
        fgData->disconnect(this);
}

QLabel *PatientGridControl::createEntryStrip(const QString &TitleName, const QString &Title,
                                             const QStringList &MenuCaptions, int TitleTop)
{
    AppIcon = CreateAppIcon(this, QStyle::SP_DialogYesButton, true);
    m_title = CreateTitle(this, TitleName, Title, font(), 9.75);
    m_titleTop = TitleTop;
    cmd = CreateCommandButtons(this, {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")});
    cmd[CmdAdd]->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    cmd[CmdEdit]->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    fgData = CreateDataGrid(this, true);
    // With the grid as buddy, a mnemonic in the title's text moves the focus to the grid.
    m_title->setBuddy(fgData);

    mnuContextPopup = CreateContextMenu(this);
    mnuCmd = AddMenuCommands(mnuContextPopup, MenuCaptions);
    mnuContextPopup->addSeparator();
    mnuVisitDetail = AddMenuCommand(mnuContextPopup, QStringLiteral("mnuVisitDetail"), QStringLiteral("Display &Visit Detail"));

    setMinimumSize(TwipsToPixels(this, MinWidth), TwipsToPixels(this, MinHeight));
    setTabOrder(cmd[CmdAdd], cmd[CmdEdit]);
    setTabOrder(cmd[CmdEdit], cmd[CmdDelete]);
    setTabOrder(cmd[CmdDelete], fgData);
    return m_title;
}

GridRowCommands *PatientGridControl::connectCommands(const std::function<void(int)> &Command, QMenu *Popup)
{
    ConnectCommands(this, cmd, mnuCmd, Command);
    connect(mnuVisitDetail, &QAction::triggered, this, zv::ui::guarded([this](bool) { mnuVisitDetail_Click(); }));
    ConnectGridUpdates(this, fgData, m_selection, [this] { UpdateControls(); });
    auto *rowCommands = new GridRowCommands(fgData, m_setup.module);
    // The button is asked at the moment of the edit, so the latest enabling counts, not the one at
    // connection time.
    rowCommands->setEdit([this, Command] {
        if (cmd[CmdEdit]->isEnabled())
            Command(CmdEdit);
    });
    rowCommands->setContextMenu(Popup ? Popup : mnuContextPopup, [this] { UpdateControls(); },
                                [this] { return !m_life.isTerminated(); });
    return rowCommands;
}

void PatientGridControl::Initialize()
{
    m_life.initialize(m_setup.module, [this] {
        CheckSecurity(m_setup.securityParam, m_setup.securityKey);
        AppIcon->setToolTip(VersionText());
        SetupGrid();
    });
}

void PatientGridControl::SetupGrid()
{
    RunReported(m_setup.module, QStringLiteral("SetupGrid"), [&] {
        SetUpGridColumns(*fgData, m_setup.columns);
    });
}

void PatientGridControl::Show()
{
    m_life.run(m_setup.module, QStringLiteral("UserControl_Show"), [&] {
        // Set before PatientCommitted, which returns without loading while this is false.
        m_bShown = true;
        showing();
        if (!m_setup.refreshAfterPatient)
            m_events.add(RefreshEvent);
        PatientCommitted();
        // The load's boxes are doors: a control that ended behind one registers nothing more.
        if (m_setup.refreshAfterPatient && !m_life.isTerminated())
            m_events.add(RefreshEvent);
    });
}

void PatientGridControl::setHideButtons(bool Value)
{
    m_bHideButtons = Value;
    for (QPushButton *b : std::as_const(cmd))
        b->setVisible(!Value);
}

void PatientGridControl::PatientCommitted()
{
    if (!m_bShown)
        return;
    m_life.run(m_setup.module, QStringLiteral("ILYS_PatientEvents_Committed"), [&] {
        // Without a host patient the control follows patient 0, for whom loadRows leaves only the
        // title row.
        followPatient(HostPatient ? HostPatient->DFN() : 0);
        // Following the patient may ask the server, and its error box is a door.
        if (!m_life.isTerminated())
            loadEntries();
    });
}

void PatientGridControl::EncounterCommitted()
{
    if (!m_life.isTerminated() && m_bShown)
        HighlightVisitRows();
}

void PatientGridControl::EventCallback(const QString &EventType, const QString &)
{
    m_life.run(m_setup.module, QStringLiteral("ILYS_SessionEvents_EventCallback"), [&] {
        // A refresh event reloads in every control of this kind; isOwnEvent only has to know the
        // names particular to one.
        if (isOwnEvent(EventType) || IsRefreshEvent(EventType))
            RefreshGrid();
    });
}

// The old rows go before the server is asked, so a failed or empty reply leaves an empty list and
// not another patient's entries. AddRows only appends; fitting, sorting and colouring happen here
// afterwards.
void PatientGridControl::loadRows(const QString &Procedure, const QString &Status, const QString &Rpc,
                                  const QString &After, int LastFitted,
                                  const std::function<void(const QString &)> &AddRows)
{
    m_life.run(m_setup.module, Procedure, [&] {
        const int dfn = HostPatient ? HostPatient->DFN() : 0;
        const ShownRows::Load load = m_shownRows.before(dfn);
        if (load == ShownRows::Keep)
            return;
        // Row 0 holds the column titles, so one row means an empty list.
        fgData->setRows(1);
        // The rows count as nobody's until the reply has been added. If the request fails, a later
        // load without a session therefore gives Drop, not Keep.
        m_shownRows.shownFor(0);
        UpdateControls();
        if (dfn == 0 || load == ShownRows::Drop)
            return;
        SetStatus(Status);
        const QString reply = RunRPCText(Rpc, QString::number(dfn) + After);
        // Another control's command word on the line stays; this load's text goes.
        EndLoadStatus(Status);
        // Termination is tested first, so an ended control neither checks the reply nor touches
        // its grid.
        if (m_life.isTerminated() || reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        {
            // The pause lasts to the end of this block, so adding, fitting and sorting are covered
            // by it, while the updates below run after it has ended.
            const GridRedrawPause pause(*fgData);
            AddRows(reply);
            m_shownRows.shownFor(dfn);
            fgData->autoSize(0, LastFitted);
            // The columns after them show their texts whole where there is room.
            fgData->fitToView(LastFitted + 1, fgData->cols() - 1);
            if (fgData->rows() > 1)
                fgData->sort(0, zv::grid::SortOrder::GenericDescending);
            // With no row current, cell returns an empty text until a row is chosen or RefreshGrid
            // restores the selection.
            fgData->setRow(-1);
        }
        UpdateControls();
        HighlightVisitRows();
    });
}

void PatientGridControl::HighlightVisitRows()
{
    const int visit = HostEncounter ? HostEncounter->VisitIEN() : 0;
    const QString visitText = visit > 0 ? QString::number(visit) : QString();
    // A row without a visit (a refusal) is never the visit's.
    for (int row = 1; row < fgData->rows(); ++row) {
        // The comparison is by text: visit 123 matches a cell reading "123" but not "0123".
        // Without a visit the empty text is ruled out first, or rows with an empty visit cell
        // would match it.
        const bool active = !visitText.isEmpty() && fgData->textMatrix(row, m_setup.visitColumn) == visitText;
        ShowVisitRow(*fgData, row, active);
    }
}

void PatientGridControl::RefreshGrid()
{
    // Saved before the load, because loadRows cuts the grid to its titles and leaves no row
    // current.
    m_selection.save(*fgData);
    loadEntries();
    if (m_life.isTerminated())
        return;
    m_selection.restore(*fgData);
    UpdateControls();
}

void PatientGridControl::runCommand(const QString &Procedure, int Index, bool OnlyEnabled)
{
    m_life.run(m_setup.module, Procedure, [&] {
        // The range test comes first, since it protects the index into mnuCmd that follows.
        if (Index < 0 || Index >= mnuCmd.size() || (OnlyEnabled && !mnuCmd[Index]->isEnabled()))
            return;
        // A load skipped while the session was gone runs before the command acts on the rows.
        if (m_shownRows.owesLoad()) {
            // RefreshGrid and not loadEntries, so that the command still finds the user's entry
            // selected after the reload.
            RefreshGrid();
            // The reload updates the commands, and may disable this one, for instance when the
            // selected entry is gone. The menu entry is therefore asked a second time.
            if (m_life.isTerminated() || (OnlyEnabled && !mnuCmd[Index]->isEnabled()))
                return;
        }
        if (Index == CmdAdd)
            Add();
        else if (Index == CmdEdit)
            Edit();
        else if (Index == CmdDelete)
            Delete();
    });
}

void PatientGridControl::enableCommands(bool AddOn, bool EditOn, bool DeleteOn, bool VisitDetailOn)
{
    // The order follows the Command indices 0 to 2, so cmd and mnuCmd must each hold at least
    // three entries.
    const bool on[] = {AddOn, EditOn, DeleteOn};
    for (int i = 0; i < 3; ++i) {
        cmd[i]->setEnabled(on[i]);
        mnuCmd[i]->setEnabled(on[i]);
    }
    mnuVisitDetail->setEnabled(VisitDetailOn);
}

void PatientGridControl::mnuVisitDetail_Click()
{
    RunReported(m_setup.module, QStringLiteral("mnuVisitDetail_Click"), [&] {
        const QString visit = cell(m_setup.visitColumn);
        if (!visit.isEmpty())
            VisitDetail(visit);
    });
}

QString PatientGridControl::cell(int Col) const
{
    // Row 0 is the titles and -1 means no current row; neither gives a text.
    const int row = fgData->row();
    return row > 0 ? fgData->textMatrix(row, Col) : QString();
}

bool PatientGridControl::findAgain(const QString &Key)
{
    return !m_life.isTerminated() && FindRowAgain(*fgData, Key) > 0;
}

void PatientGridControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Exceptions are stopped here, because Qt does not support one leaving an event handler.
    try {
        layoutControls();
    } catch (...) {
    }
}

void PatientGridControl::layoutControls()
{
    // A resize can arrive before createEntryStrip has run, when the title and buttons are still
    // missing.
    if (height() <= 0 || !m_title)
        return;
    PlaceIconAndTitle(this, AppIcon, m_title, m_titleTop);
    PlaceCommandButtons(this, {cmd[CmdDelete], cmd[CmdEdit], cmd[CmdAdd]}, 90, 345);
    PlaceGridUnderStrip(this, fgData);
}

void PatientGridControl::Terminate()
{
    if (m_life.isTerminated())
        return;
    // Runs while the event registrations and open forms are still held; m_life.terminate is given
    // both next.
    controlTerminating();
    // Only a true result leads to controlTerminated and clears the shown flag, after which
    // PatientCommitted returns early.
    if (m_life.terminate(m_events, m_forms)) {
        controlTerminated();
        m_bShown = false;
    }
}

} // namespace modShared
