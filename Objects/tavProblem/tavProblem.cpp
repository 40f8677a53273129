/*
 * Shows a patient's problem list in a filtered grid and runs the add, edit, delete and POV
 * commands on it. A patient change goes through PatientCommitted and LoadProblems to LoadGrid, at
 * once or when RPCCallback brings the reply whose handle is in m_lHandle. Commands go through
 * cmd_Click or cmdPOV_Click to AddProblem or DoCommand; their boxes let other events in, so
 * control, patient and row are checked again afterwards. m_bBusy holds reloads back while
 * DoCommand works, and it reloads at its end. Initialize has to run before Show, since it builds
 * the columns and reads the default filter; Terminate takes both down once.
 */
#include "Objects/tavProblem/tavProblem.h"

#include "Objects/shared/control/GridColumn.h"
#include "Objects/shared/control/KeyboardMenu.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/OwedSteps.h"
#include "Objects/shared/TodaysPovCommand.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/modTKC.h"
#include "Objects/shared/modTKCReadBack.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/records/ProblemRecord.h"
#include "Objects/shared/records/RecordReply.h"
#include "Objects/tavProblem/ProblemRecord.h"
#include "Objects/shared/forms/entry/UpDown.h"
#include "Objects/tavProblem/frmAddProblem.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"
#include "platform/ui/Prompts.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

using namespace modShared;
using zv::grid::SortOrder;

namespace KepTavProblem {
namespace {

const QString tavProblemModule = QStringLiteral("tavProblem");
using zv::caret;
const QString getRpc = QStringLiteral("TAVPROB GET");
// Initialize reads this parameter and mnuSetFilter_Click writes it, so both have to use the same
// name and the same plain index as value.
const QString filterParam = QStringLiteral("TAV PL DEFAULT FILTER");

// Twips as the control was designed; 15 to a pixel at the usual resolution.
constexpr int px(int twips)
{
    // Adding 7 before the whole-number division rounds to the nearest pixel for sizes of zero and
    // up: 100 twips give 107 / 15 = 7, 80 twips give 87 / 15 = 5.
    return (twips + 7) / 15;
}

// An entry form the command made; it goes when the command ends, however it ends (unless
// its parent, the control, took it first).
struct FormHolder
{
    // The guarded pointer turns null when the parent has deleted the form already, and deleting
    // null does nothing, so the form is not freed twice.
    QPointer<frmAddProblem> form;
    ~FormHolder() { delete form.data(); }
};

// The leading whole number of a text, 0 when it starts with none.
int leadingInt(const QString &text)
{
    // Takes an optional sign and the digits after it, and converts just that part: "3 x" gives 3
    // and "-2" gives -2. A lone sign, an empty text or a number too large for an int fails the
    // conversion and gives 0.
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        ++i;
    while (i < t.size() && t[i].isDigit())
        ++i;
    bool ok = false;
    const int value = t.left(i).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// Builds the child widgets and their connections, but touches no host object: session, patient and
// security wait for Initialize. The event members are built from the one shared session sink,
// which LoadProblems also hands to the asynchronous read.
tavProblem::tavProblem(QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<SessionSink<tavProblem>>(this))
    , m_events(m_sessionSink)
    , m_patientEvent(m_events, QStringLiteral("TKC."), {QStringLiteral("PRB")})
{
    setObjectName(QStringLiteral("tavProblem"));
    resize(px(7860), px(3975));

    AppIcon = new QLabel(this);
    AppIcon->setObjectName(QStringLiteral("AppIcon"));
    AppIcon->setScaledContents(true);
    AppIcon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    AppIcon->setGeometry(px(30), px(30), px(480), px(480));

    lbl36 = new QLabel(QStringLiteral(" &Problem List"), this);
    lbl36->setObjectName(QStringLiteral("lbl(36)"));
    lbl36->setAlignment(Qt::AlignCenter);
    QFont bold = lbl36->font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    lbl36->setFont(bold);
    lbl36->setGeometry(px(600), px(30), px(1365), px(270) + 4);

    cboProblems = new QComboBox(this);
    cboProblems->setObjectName(QStringLiteral("cboProblems"));
    cboProblems->setEditable(false);
    lbl36->setBuddy(cboProblems);

    cmdPOV = new QPushButton(QStringLiteral("&Set as Today's POV"), this);
    cmdPOV->setObjectName(QStringLiteral("cmdPOV"));
    const QStringList captions = {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")};
    for (int i = 0; i < 3; ++i) {
        cmd[i] = new QPushButton(captions[i], this);
        cmd[i]->setObjectName(QStringLiteral("cmd(%1)").arg(i));
        // Off until UpdateControls has looked at the patient, the user's rights and the selection.
        cmd[i]->setEnabled(false);
    }

    fgData = new zv::grid::Grid(this);
    fgData->setObjectName(QStringLiteral("fgData"));
    fgData->setAccessibleName(QStringLiteral("Problem List"));

    mnuContextPopup = new QMenu(this);
    mnuContextPopup->setObjectName(QStringLiteral("mnuContextPopup"));
    mnuPOV = mnuContextPopup->addAction(QStringLiteral("&Set as Today's POV"));
    mnuPOV->setObjectName(QStringLiteral("mnuPOV"));
    mnuContextPopup->addSeparator();
    const QStringList menuCaptions = {QStringLiteral("&Add New Problem"), QStringLiteral("&Edit Problem"),
                                      QStringLiteral("&Delete Problem")};
    for (int i = 0; i < 3; ++i) {
        mnuCmd[i] = mnuContextPopup->addAction(menuCaptions[i]);
        mnuCmd[i]->setObjectName(QStringLiteral("mnuCmd(%1)").arg(i));
    }
    mnuContextPopup->addSeparator();
    mnuSetFilter = mnuContextPopup->addAction(QStringLiteral("Set Current &Filter as Default"));
    mnuSetFilter->setObjectName(QStringLiteral("mnuSetFilter"));

    setTabOrder(cboProblems, cmdPOV);
    setTabOrder(cmdPOV, cmd[0]);
    setTabOrder(cmd[0], cmd[1]);
    setTabOrder(cmd[1], cmd[2]);
    setTabOrder(cmd[2], fgData);

    // The activated signal comes from the user's own choice, not from setCurrentIndex, so code
    // that changes the filter through setFilterIndex has to see to ApplyFilter itself.
    connect(cboProblems, &QComboBox::activated, this, zv::ui::guarded([this](int) { cboProblems_Click(); }));
    for (int i = 0; i < 3; ++i) {
        // The button and its menu entry share one index and one handler: 0 adds, 1 edits, 2
        // deletes. The captions above are in that same order.
        connect(cmd[i], &QPushButton::clicked, this, zv::ui::guarded([this, i](auto &&...) { cmd_Click(i); }));
        connect(mnuCmd[i], &QAction::triggered, this, zv::ui::guarded([this, i](auto &&...) { cmd_Click(i); }));
    }
    connect(cmdPOV, &QPushButton::clicked, this, zv::ui::guarded(this, &tavProblem::cmdPOV_Click));
    connect(mnuPOV, &QAction::triggered, this, zv::ui::guarded(this, &tavProblem::cmdPOV_Click));
    connect(mnuSetFilter, &QAction::triggered, this, zv::ui::guarded(this, &tavProblem::mnuSetFilter_Click));
    connect(fgData, &zv::grid::Grid::beforeSort, this, zv::ui::guarded(this, &tavProblem::fgData_BeforeSort));
    connect(fgData, &zv::grid::Grid::afterSort, this, zv::ui::guarded(this, &tavProblem::fgData_AfterSort));
    connect(fgData, &zv::grid::Grid::mouseReleased, this,
            zv::ui::guarded([this](Qt::MouseButton button, int row, int) { fgData_MouseUp(button, row); }));
    connect(fgData, &zv::grid::Grid::cellDoubleClicked, this, zv::ui::guarded([this](int, int) { fgData_DblClick(); }));
    // Two filters are needed because mouse releases arrive at the grid's viewport, while keys and
    // the keyboard's context menu request arrive at the grid itself.
    fgData->viewport()->installEventFilter(this);
    fgData->installEventFilter(this);
    openContextMenuFromKeyboard(fgData);
    // Edit and Delete depend on a selected row, so each change of the selection works out the
    // enabling again.
    connect(fgData->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            zv::ui::guarded([this](const QItemSelection &, const QItemSelection &) { UpdateControls(); }));
}

// The host may have called Terminate before; the second call returns at its first test.
tavProblem::~tavProblem()
{
    Terminate();
}

int tavProblem::currentDFN() const
{
    // 0 stands for "no patient" throughout: LoadProblems then reads nothing and UpdateControls
    // keeps Add, Edit and Delete off.
    return HostPatient ? HostPatient->DFN() : 0;
}

// --- life cycle ---

void tavProblem::Initialize()
{
    try {
        InitObjects(true);
        // Set straight after InitObjects, so that Terminate releases the objects even when a later
        // step here throws.
        m_bInitialized = true;
        CheckSecurity(QStringLiteral("TAV DISABLE PROB LIST EDITING"), QStringLiteral("TAVZ PROBLEM LIST EDIT"));
        AppIcon->setToolTip(VersionText());
        // Has to come before setFilterIndex below: it empties and refills the filter box, which
        // would lose an index set earlier.
        SetupGrid();
        m_bInclPersHist = HostUser && HostUser->HasKey(QStringLiteral("@TAV PL INCLUDE PERS HIST W ACT"));
        m_bAllowAddPOV = true;
        m_bUseLexicon = true;
        // Only 0 to 4 are stored here; anything else would point at no entry.
        const int filter = leadingInt(GetFrameworkParam(filterParam, QStringLiteral("0")));
        m_iDefFilter = filter >= 0 && filter < ProblemFilterCount ? filter : 0;
        setFilterIndex(m_iDefFilter);
        m_bSortAsc = true;
        if (HostPatient)
            m_patientEvents.connect(HostPatient, std::make_shared<PatientSink<tavProblem>>(this));
        if (HostEncounter)
            m_encounterEvents.connect(HostEncounter, std::make_shared<EncounterSink<tavProblem>>(this));
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("UserControl_Initialize"));
    }
}

void tavProblem::Show()
{
    try {
        // Set before PatientCommitted is called below, which does nothing while the control has
        // not been shown.
        m_bShown = true;
        m_events.add(RefreshEvent);
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("UserControl_Show"));
        return;
    }
    // The patient may have been chosen before the control was on screen, and that event was passed
    // over, so the first load is started here.
    PatientCommitted();
}

// Stops the outside world first and lets go of the host objects last: AbortAsync still needs
// HostSession, and no event may reach a control whose objects are gone. The swallowed exceptions
// keep one failing step from holding up the rest.
void tavProblem::Terminate()
{
    if (m_bTerminated)
        return;
    // Set before any other step, because commands still waiting behind a box test this flag when
    // they get control back.
    m_bTerminated = true;
    // What still runs under one of the control's questions stops when it closes.
    MarkControlEnded(this);
    try {
        AbortAsync();
    } catch (...) {
    }
    m_events.removeAll();
    try {
        m_patientEvents.disconnect();
        m_encounterEvents.disconnect();
    } catch (...) {
    }
    m_forms.closeAll();
    if (m_bInitialized) {
        m_bInitialized = false;
        ReleaseObjects();
    }
}

void tavProblem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int top = px(80);
    const int h = px(360);
    // The designed places, moved right only where this platform's texts need more room.
    lbl36->setGeometry(px(600), px(30), std::max(px(1365), lbl36->sizeHint().width()), px(270) + 4);
    const int cboLeft = std::max(px(2355), lbl36->geometry().right() + 6);
    cboProblems->setGeometry(cboLeft, px(90) - 2, std::max(px(1365), cboProblems->sizeHint().width()),
                             cboProblems->sizeHint().height());
    cmdPOV->setGeometry(std::max(px(3825), cboProblems->geometry().right() + 6), top,
                        std::max(px(1575), cmdPOV->sizeHint().width()), h);
    // The three edit buttons are laid out from the right edge leftwards. At the designed width of
    // 524 pixels Delete starts at 524 - 4 - 45 = 475, Edit at 428 and Add at 381.
    const int del = w - px(60) - px(675);
    cmd[2]->setGeometry(del, top, px(675), h);
    cmd[1]->setGeometry(del - px(675) - px(30), top, px(675), h);
    cmd[0]->setGeometry(cmd[1]->x() - px(675) - px(30), top, px(675), h);
    // The grid takes what is left under the icon and sits on the bottom edge: at the designed
    // height of 265 that is 265 - 2 - 32 - 1 = 230 pixels. In a control lower than the icon the
    // height stops at 0 instead of going negative.
    const int gridHeight = std::max(0, height() - AppIcon->y() - AppIcon->height() - px(20));
    fgData->setGeometry(0, height() - gridHeight, w, gridHeight);
}

bool tavProblem::eventFilter(QObject *watched, QEvent *event)
{
    // The grid tells of the release after this sees it; the keys held go with it.
    if (watched == fgData->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_mouseModifiers = static_cast<QMouseEvent *>(event)->modifiers();
    if (watched == fgData && event->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
        // From the keyboard the menu is for the rows selected as they are.
        zv::ui::guard([this] {
            UpdateControls();
            mnuContextPopup->popup(keyboardMenuPosition(fgData));
        });
        return true;
    }
    // The Delete key does what the Delete button does, and so nothing while that button is off.
    // The key is used up in either case and does not reach the grid.
    if (watched == fgData && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        zv::ui::guard([this] {
            if (cmd[2]->isEnabled())
                cmd_Click(2);
        });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- host events ---

void tavProblem::PatientCommitted()
{
    try {
        // A patient chosen before the first Show is left to Show, which calls this method itself.
        if (!m_bShown || m_bTerminated)
            return;
        // The patient's own PRB event is followed first, so that EventCallback recognises it for
        // the patient whose list is about to be read.
        m_patientEvent.follow(currentDFN());
        // Each patient starts with the default filter, not with the one last picked for the
        // patient before. This sets the box alone; LoadGrid applies it to the rows when they come.
        setFilterIndex(m_iDefFilter);
        LoadProblems(false);
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("ILYS_PatientEvents_Committed"));
    }
}

void tavProblem::EncounterCommitted()
{
    // The visit has no part in the list itself, just in what may be done with it, so nothing is
    // loaded again.
    zv::ui::guard([this] { UpdateControls(); });
}

void tavProblem::EventCallback(const QString &EventType, const QString &)
{
    try {
        // Either event reads the whole list again. While a command has the control busy
        // RefreshProblems drops the call, and the command reads the list at its end.
        if (m_patientEvent.isName(EventType) || IsRefreshEvent(EventType))
            RefreshProblems();
        // Signed on again: what a command left owed for this patient goes now.
        if (IsRefreshEvent(EventType) && !m_bBusy && !m_bTerminated)
            settleOwed();
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("ILYS_SessionEvents_EventCallback"));
    }
}

void tavProblem::RPCCallback(zv::RpcHandle Handle, const QString &Data)
{
    try {
        // A reply counts just when it belongs to the load still waited for. AbortAsync and a newer
        // load change m_lHandle, so a late answer for the patient before is dropped here.
        if (Handle == 0 || Handle != m_lHandle)
            return;
        m_lHandle = 0;
        LoadGrid(Data);
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("ILYS_SessionEvents_RPCCallback"));
    }
}

void tavProblem::RPCCallbackError(zv::RpcHandle Handle, int, const QString &ErrorText)
{
    // An error of a read given up or replaced meanwhile is of no interest to the user, so it
    // passes without a box.
    if (Handle == 0 || Handle != m_lHandle)
        return;
    // An empty list here would read as "no problems".
    m_lHandle = 0;
    zv::ui::guard([&] {
        // The connection went with the load: the gone-session box, with the sign-on, whose
        // REFRESH reads the list again.
        if (SessionGone()) {
            TellUnansweredWhileGone();
            return;
        }
        ErrorBox(QStringLiteral("Error in remote procedure call: ") + getRpc + QStringLiteral("\r\n") + ErrorText,
                 QStringLiteral("System Error"));
    });
}

// --- properties ---

void tavProblem::SetHideButtons(bool Value)
{
    m_bHideButtons = Value;
    cmdPOV->setVisible(!Value);
    for (QPushButton *b : cmd)
        b->setVisible(!Value);
}

// --- grid, load, filter, sort ---

void tavProblem::SetupGrid()
{
    try {
        // -1 means the user has not sorted yet; LoadGrid then picks the order itself.
        m_lUserSortCol = -1;
        // The entries below have to stand in the order of the col constants: the titles are looked
        // up by constant, but the grid takes a column's number from its place in the array.
        const QStringList title = ProblemHeadings();
        const GridColumn columns[] = {
            {.title = title[colID], .width = 750},
            {.title = title[colNarrative], .width = 2700},
            {.title = title[colStatus], .width = 700},
            {.title = title[colModified], .width = 1000, .alignment = Qt::AlignCenter, .date = true},
            {.title = title[colPriority], .width = 600, .alignment = Qt::AlignCenter},
            {.title = title[colNotes], .width = 3000},
            {.title = title[colOnset], .width = 1000, .alignment = Qt::AlignCenter, .date = true},
            {.title = title[colEntered], .hidden = true, .date = true},
            {.title = title[colProvider], .hidden = true},
            {.title = title[colICD], .width = 700, .alignment = Qt::AlignLeft | Qt::AlignVCenter},
            {.title = title[colICDName], .width = 2000},
            {.title = title[colIen], .hidden = true},
            {.title = title[colICDIen], .hidden = true},
            {.title = title[colFacilityIen], .hidden = true},
        };
        // Catches an entry added or left out, though not two entries that changed places.
        static_assert(std::size(columns) == ProblemColumnCount);
        SetUpGridColumns(*fgData, columns);
        fgData->setSelectionBehavior(QAbstractItemView::SelectRows);
        fgData->setMultiSelect(true);
        // A tint keeps every other visible row apart without hiding the selection.
        fgData->setBackColorAlternate(zv::ui::stripeColour(fgData->palette()));
        // The second function fills m_keys for a sort and the first compares two rows through
        // those keys, so the cell texts are not read again for each comparison.
        fgData->setComparer([this](int a, int b) { return fgData_Compare(a, b); }, [this] { prepareSortKeys(); });

        cboProblems->clear();
        cboProblems->addItems(ProblemFilterEntries());
        cboProblems->setCurrentIndex(AllProblems);
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("SetupGrid"));
    }
}

void tavProblem::setFilterIndex(int Index)
{
    // Moves the box and nothing more: the rows keep their hidden state until ApplyFilter runs.
    cboProblems->setCurrentIndex(Index);
}

// Asks m_shownRows first what is to become of this load: Keep leaves grid and any running read
// alone, Drop empties the grid and asks the server nothing, and any other answer goes on to read.
// ForceSync makes the caller wait for the rows.
void tavProblem::LoadProblems(bool ForceSync)
{
    try {
        const int dfn = currentDFN();
        const modShared::ShownRows::Load load = m_shownRows.before(dfn);
        if (load == modShared::ShownRows::Keep)
            return;
        // A read still on its way would otherwise fill the grid after this one was asked for.
        AbortAsync();
        // The patient's rows stay until the reply replaces them: a read the connection goes
        // with leaves the list as it was, not empty as if the patient had no problems.
        if (!m_shownRows.shows(dfn) || load == modShared::ShownRows::Drop) {
            // One row is the heading alone. Rows of another patient may not stay on screen while
            // this patient's are on their way.
            fgData->setRows(1);
            m_shownRows.shownFor(0);
            UpdateControls();
        }
        if (dfn == 0 || load == modShared::ShownRows::Drop)
            return;
        const QString loading = QStringLiteral("Loading Problem List Data");
        SetStatus(loading);
        // RefreshProblems forces the waiting read because it puts the selection back right after,
        // which needs the new rows in place.
        if (ForceSync || !m_bRunAsync) {
            const RpcReply reply = RunRPCTextReply(getRpc, dfn);
            // A failed read leaves the rows and their owner as they were.
            if (!reply.failed)
                LoadGrid(reply.text);
        } else {
            // The handle is kept so that RPCCallback and RPCCallbackError can tell this read's
            // answer from others.
            m_lHandle = HostSession->RPCAsync(getRpc, dfn, m_sessionSink, true);
        }
        EndLoadStatus(loading);
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("LoadProblems"));
    }
}

void tavProblem::AbortAsync()
{
    try {
        if (m_lHandle == 0)
            return;
        // Cleared before the abort goes out, so that a callback for this handle coming during
        // RPCAbort no longer matches.
        const zv::RpcHandle handle = std::exchange(m_lHandle, 0);
        if (HostSession)
            HostSession->RPCAbort(handle);
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("AbortAsync"));
    }
}

void tavProblem::LoadGrid(const QString &Data)
{
    try {
        // The grid is emptied and marked as nobody's before the reply is looked at. With an empty
        // or an error reply it stays that way, so it does not pass for a list that was read.
        fgData->setRows(1);
        m_shownRows.shownFor(0);
        UpdateControls();
        if (Data.isEmpty() || CheckRPCError(Data, QString()))
            return;
        m_shownRows.shownFor(currentDFN());

        bool anyPriority = false;
        fgData->setRedraw(false);
        // One record at a time, its texts moved into the cells: ten thousand problems never
        // stand as a list of records beside the grid's copy of them.
        QStringList cells(ProblemColumnCount);
        // Every column is assigned in each pass, so the reused cells cannot carry a text over from
        // the record before.
        for (modShared::ProblemRecord &r : modShared::ReplyRecordReader<modShared::ProblemRecord>(Data)) {
            // Tested before the priority is moved into its cell, after which the record's own text
            // can no longer be relied on.
            if (!r.priority.isEmpty())
                anyPriority = true;
            cells[colStatus] = ProblemStatusText(r.status, r.historyClass);
            cells[colNotes] = ProblemNotesText(r.notes);
            cells[colProvider] = ProblemProviderText(r.provider);
            cells[colID] = std::move(r.id);
            cells[colNarrative] = std::move(r.narrative);
            cells[colModified] = std::move(r.modified);
            cells[colPriority] = std::move(r.priority);
            cells[colOnset] = std::move(r.onset);
            cells[colEntered] = std::move(r.entered);
            cells[colICD] = std::move(r.icd);
            cells[colICDName] = std::move(r.icdName);
            cells[colIen] = std::move(r.ien);
            cells[colICDIen] = std::move(r.icdIen);
            cells[colFacilityIen] = std::move(r.facilityIen);
            const int row = fgData->addRow(cells);
            // Ties the problem's number to the row itself as well as to the hidden column that
            // findRow searches.
            fgData->setRowData(row, cells[colIen]);
        }
        // Without a sort of the user's own the list goes by priority as soon as one problem has
        // one, and by ID otherwise. A column the user sorted by is left to RestoreSelection.
        if (fgData->rows() > 1 && m_lUserSortCol < 0) {
            m_lSortCol = anyPriority ? colPriority : colID;
            m_bSortAsc = true;
            fgData->sort(m_lSortCol, SortOrder::Custom);
        }
        fgData->setRedraw(true);
        fgData->autoSize(colID, colICD);
        // The ICD name after them shows whole where the grid has room for it.
        fgData->fitToView(colICDName, colICDName);
        ClearSelection();
        // Comes after the sort, because the stripes are painted by the order in which the visible
        // rows stand.
        ApplyFilter();
        UpdateControls();
    } catch (...) {
        // Without this a failure halfway would leave the grid no longer painting.
        fgData->setRedraw(true);
        ReportError(tavProblemModule, QStringLiteral("LoadGrid"));
    }
}

void tavProblem::ApplyFilter()
{
    // The state found is put back instead of simply switching on, so a caller that has painting
    // off keeps it off.
    const bool redraw = fgData->redraw();
    try {
        fgData->setRedraw(false);
        const int filter = cboProblems->currentIndex();
        const QColor back = fgData->backColor();
        const QColor alternate = fgData->backColorAlternate();
        // Flips on visible rows alone: with row 2 of four hidden, row 1 gets the plain colour, row
        // 3 the tint and row 4 the plain colour again.
        bool flag = false;
        for (int r = 1; r < fgData->rows(); ++r) {
            // With no entry chosen in the box the index is negative, and each row stays hidden or
            // shown as it was.
            if (filter >= 0)
                fgData->setRowHidden(r, !ProblemFilterShows(filter, fgData->textView(r, colStatus), m_bInclPersHist));
            if (!fgData->rowHidden(r)) {
                fgData->setCellBackColor(r, -1, flag ? alternate : back);
                flag = !flag;
            }
        }
        fgData->setRedraw(redraw);
    } catch (...) {
        fgData->setRedraw(redraw);
        ReportError(tavProblemModule, QStringLiteral("ApplyFilter"));
    }
}

void tavProblem::prepareSortKeys()
{
    // The key of grid row r stands at index r - 1, since the heading row has none. The keys hold
    // for the rows as they stand now and are built afresh for a later sort.
    m_keys.clear();
    m_keys.reserve(size_t(std::max(0, fgData->rows() - 1)));
    for (int r = 1; r < fgData->rows(); ++r)
        m_keys.emplace_back(fgData->textView(r, colID), fgData->textView(r, colPriority), fgData->textView(r, colModified));
}

int tavProblem::fgData_Compare(int RowA, int RowB)
{
    try {
        // m_lSortCol and m_bSortAsc have to be set before the sort starts: LoadGrid does it for
        // its own order, fgData_BeforeSort for a click on a heading. A row without a key makes
        // at() throw, and the two rows then count as equal.
        return CompareProblemKeys(m_keys.at(size_t(RowA - 1)), m_keys.at(size_t(RowB - 1)), m_lSortCol == colPriority,
                                  m_bSortAsc);
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("fgData_Compare"));
        return 0;
    }
}

void tavProblem::fgData_BeforeSort(int Col, SortOrder *Order)
{
    // The other columns keep the order the grid itself proposes; just ID and priority need the
    // comparer.
    if (Col != colID && Col != colPriority)
        return;
    m_lSortCol = Col;
    // Each sort of the same column turns the direction round. If the column is not marked
    // ascending yet, it becomes ascending; the next time the mark is found and it becomes
    // descending. The mark lives in colSort because the order handed to the grid is Custom both
    // ways and tells no direction.
    m_bSortAsc = fgData->colSort(Col) != SortOrder::GenericAscending;
    fgData->setColSort(Col, m_bSortAsc ? SortOrder::GenericAscending : SortOrder::GenericDescending);
    *Order = SortOrder::Custom;
}

void tavProblem::fgData_AfterSort(int Col, SortOrder Order)
{
    // From here on LoadGrid leaves out its own default order, and RestoreSelection sorts by this
    // column after a reload.
    m_lUserSortCol = Col;
    m_iUserSortOrder = int(Order);
    ApplyFilter();
    UpdateControls();
}

void tavProblem::cboProblems_Click()
{
    ApplyFilter();
    UpdateControls();
}

void tavProblem::RefreshProblems()
{
    // While a command works through its rows a reload would move them under it. DoCommand and
    // settleOwed read the list themselves once they have cleared the flag.
    if (m_bBusy || m_bTerminated)
        return;
    // The selection is kept by problem number across the reload, because LoadGrid empties the grid
    // and row numbers mean nothing afterwards.
    SaveSelection();
    LoadProblems(true);
    RestoreSelection();
}

void tavProblem::SaveSelection()
{
    // The list starts and ends with the delimiter, so each number in it has one on both sides.
    // With nothing selected it is the delimiter alone, which RestoreSelection tests for.
    m_sSelIENs = caret;
    for (int row : fgData->selectedRows()) {
        if (row > 0)
            m_sSelIENs += fgData->textMatrix(row, colIen) + caret;
    }
}

void tavProblem::ClearSelection()
{
    fgData->selectNone();
    // Row 0 is the heading, so no problem is the current row either.
    fgData->setRow(0);
}

void tavProblem::RestoreSelection()
{
    // Sorting comes before the selection, which is set by row number and has to meet the rows in
    // their final places.
    if (fgData->rows() > 1 && m_iUserSortOrder > 0 && m_lUserSortCol >= 0) {
        fgData->sort(m_lUserSortCol, SortOrder(m_iUserSortOrder));
        // The stripes follow the rows into their new order.
        ApplyFilter();
    }
    ClearSelection();
    if (m_sSelIENs == caret)
        return;
    // The delimiters on both sides keep a short number from matching inside a longer one: 12 is
    // not found in a list that holds just 112. A problem no longer in the grid simply drops out of
    // the selection.
    for (int r = 1; r < fgData->rows(); ++r)
        fgData->setRowSelected(r, Contains(m_sSelIENs, caret + fgData->textMatrix(r, colIen) + caret));
}

// --- enabling ---

void tavProblem::UpdateControls()
{
    // Add needs a patient and the right to edit; Edit and Delete need a selected row besides. The
    // menu entries copy the buttons' state, so both ways to a command agree.
    const bool mayAdd = currentDFN() > 0 && CanEdit(true);
    const bool anySelected = !fgData->selectedRows().isEmpty();
    cmd[0]->setEnabled(mayAdd);
    cmd[1]->setEnabled(anySelected && mayAdd);
    cmd[2]->setEnabled(cmd[1]->isEnabled());
    for (int i = 0; i < 3; ++i)
        mnuCmd[i]->setEnabled(cmd[i]->isEnabled());
    const bool pov = modShared::PrepareEncounter(12);
    cmdPOV->setEnabled(pov);
    cmdPOV->setVisible(m_bAllowAddPOV);
    mnuPOV->setEnabled(pov);
    mnuPOV->setVisible(m_bAllowAddPOV);
    mnuSetFilter->setEnabled(cboProblems->currentIndex() >= 0);
}

// --- mouse ---

void tavProblem::fgData_MouseUp(Qt::MouseButton Button, int Row)
{
    try {
        if (Button != Qt::RightButton)
            return;
        // Row 0 is the heading, and a click below the last row hits none; both count as beside the
        // rows.
        const bool overRow = Row > 0 && Row < fgData->rows();
        // A plain right click moves to the row under the mouse, or clears the selection beside the
        // rows. With Shift held the row joins those already selected, so the menu can act on
        // several problems.
        if (!(m_mouseModifiers & Qt::ShiftModifier)) {
            if (overRow)
                fgData->setRow(Row);
            else
                ClearSelection();
        } else if (overRow) {
            fgData->setRowSelected(Row, true);
        }
        // Has to come before the menu opens, which shows its entries as they are enabled at that
        // moment.
        UpdateControls();
        mnuContextPopup->popup(QCursor::pos());
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("fgData_MouseUp"));
    }
}

void tavProblem::fgData_DblClick()
{
    // A double click is a short way to Edit and obeys the same enabling as the button.
    if (cmd[1]->isEnabled())
        cmd_Click(1);
}

// --- commands ---

void tavProblem::cmd_Click(int Index)
{
    try {
        if (!CanEdit(false))
            return;
        // A load skipped while the session was gone runs before the command acts on the rows.
        QPointer<tavProblem> self(this);
        if (m_shownRows.owesLoad()) {
            RefreshProblems();
            // The reload may have taken the selected problem away, and then Edit or Delete is off
            // again and there is nothing to act on.
            if (!self || m_bTerminated || !cmd[Index]->isEnabled())
                return;
        }
        if (Index == 0)
            AddProblem();
        else
            DoCommand(Index);
        // Signed on again behind the command's boxes: the REFRESH that came meanwhile found
        // the control busy, so the list skipped while signed off is read now.
        if (self && !m_bTerminated && m_shownRows.owesLoad())
            RefreshProblems();
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("cmd_Click"));
    }
}

void tavProblem::cmdPOV_Click()
{
    // A view-only user stores nothing on the visit; so does one whose keys are not known.
    if (!SecurityChecked || IsViewOnly) {
        ErrorBox(SecurityMessage, QStringLiteral("Insufficient Permissions"));
        return;
    }
    // -1 marks the POV command, apart from the button indexes 1 and 2 that cmd_Click passes on.
    DoCommand(-1);
}

void tavProblem::mnuSetFilter_Click()
{
    try {
        const int index = cboProblems->currentIndex();
        if (index < 0)
            return;
        // The default in use changes just when the server took the new one, so PatientCommitted
        // does not go by a filter that was not stored.
        if (SetFrameworkParam(filterParam, QString::number(index)))
            m_iDefFilter = index;
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("mnuSetFilter_Click"));
    }
}

// Sends what earlier commands left owed, with the control marked busy so that events arriving
// meanwhile do not start a reload. It leaves the flag false at its end, so a caller wanting it set
// has to set it afterwards.
void tavProblem::settleOwed()
{
    QPointer<tavProblem> self(this);
    m_bBusy = true;
    const bool settled = modTKC::SettleOwed(this);
    // The control may be gone by now, and even clearing the flag would write into a deleted
    // object.
    if (!self)
        return;
    m_bBusy = false;
    // The server's events for what went were passed over meanwhile.
    if (settled)
        RefreshProblems();
}

// Runs one command over the selected problems: -1 sets them as today's POV, 1 edits, 2 deletes. It
// first collects their numbers, then finds each row anew and handles it, and stops early when
// patient, visit, session or control is lost. The list is read once at the end, not after each
// row.
void tavProblem::DoCommand(int Action)
{
    QPointer<tavProblem> self(this);
    // What an earlier command left owed for this patient goes first.
    settleOwed();
    if (!self || m_bTerminated)
        return;
    // The rows are the patient's the user saw: a step behind whose questions the host took
    // another patient or visit ends the command before the next row.
    KeptContext kept(this);
    modTKC::TodaysPovCommand pov(kept);
    // Set after settleOwed, which clears the flag when it is done.
    m_bBusy = true;
    try {
        // The rows are held by their problems' numbers and found again before each command:
        // the questions of one let the rest in, and a reload meanwhile (a patient change, a
        // late answer) moves rows or takes them away.
        QStringList iens;
        for (int row : fgData->selectedRows()) {
            if (row > 0)
                iens << fgData->textMatrix(row, colIen);
        }
        // Becomes true once the user has heard that patient or visit changed, so that the same
        // message does not come again before the loop ends.
        bool told = false;
        for (const QString &ien : std::as_const(iens)) {
            if (!kept.holds()) {
                if (!told)
                    kept.goOnOnce(QStringLiteral("the question was open"), QStringLiteral("the other problems were left as they were"));
                break;
            }
            int row = fgData->findRow(ien, colIen);
            // Not found, or no more than the heading: the problem left the list meanwhile, and the
            // rest still go on.
            if (row <= 0)
                continue;
            QString reply;
            switch (Action) {
            case -1: {
                // Read before the question is asked, since the row may stand elsewhere or be gone
                // once it is answered.
                const QString label = fgData->textMatrix(row, colICD) + u' ' + fgData->textMatrix(row, colNarrative);
                // Refused, or the host moved on behind the question (the next row's check ends
                // the command then).
                if (!historyMayBePOV(row, kept, told)) {
                    if (!self || m_bTerminated)
                        return;
                    // With told still false the problem is named to the POV command as left out.
                    if (!told)
                        pov.leaveOut(label);
                    continue;
                }
                // Found again after the question; gone meanwhile, nothing is stored for it.
                row = fgData->findRow(ien, colIen);
                if (row <= 0)
                    continue;
                // It says what each row met itself; a stop has been told.
                if (!pov.add(fgData->textMatrix(row, colICDIen), fgData->textMatrix(row, colNarrative),
                             fgData->textMatrix(row, colOnset), label))
                    told = true;
                break;
            }
            case 1:
                reply = EditProblem(row, told);
                break;
            case 2:
                // The last argument says whether more problems follow. With 12 and 57 chosen it is
                // true for 12 and false for 57, and it decides whether a stop also mentions the
                // others.
                reply = DeleteProblem(row, kept, told, ien != iens.last());
                break;
            default:
                break;
            }
            if (!self || m_bTerminated)
                return;
            CheckRPCError(reply, QString());
            // With the session gone nothing more can go: the rows left wait for the user.
            if (SessionGone())
                break;
        }
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("DoCommand"));
    }
    if (!self)
        return;
    // Cleared before the reload, because RefreshProblems returns at once while the flag is set.
    m_bBusy = false;
    try {
        RefreshProblems();
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("DoCommand"));
    }
    // Reached after an early stop of the loop too, but not when the control has ended; the reload
    // lies in between, so that is tested again.
    if (self && !m_bTerminated)
        pov.finish();
}

// Returns true at once for a problem that is not history, and otherwise asks. False has two
// meanings that the caller tells apart by Told: unset for an answer of no, set when patient or
// visit changed behind the question.
bool tavProblem::historyMayBePOV(int Row, const KeptContext &Kept, bool &Told)
{
    // Compares the text shown in the status column, so these two words have to match what
    // ProblemStatusText puts there.
    const QString status = fgData->textMatrix(Row, colStatus);
    const bool family = status == QLatin1String("Family History");
    if (!family && status != QLatin1String("Personal History"))
        return true;
    // A relative's problem, or one the patient had, is no diagnosis of today's visit unless
    // the user says so.
    const QString what = family ? QStringLiteral("family history: a problem of the patient's family, not of the patient.")
                                : QStringLiteral("personal history: a problem the patient had in the past.");
    const bool yes = ConfirmBox(fgData->textMatrix(Row, colID) + QStringLiteral(" - ") + fgData->textMatrix(Row, colNarrative)
                                    + QStringLiteral(" is ") + what + QStringLiteral("\r\n\r\n")
                                    + QStringLiteral("Do you still wish to set it as a purpose of today's visit?"),
                                QStringLiteral("Set as Today's POV"));
    // Checked before the answer is used: a yes given for one patient may not count once the host
    // has moved to another.
    if (!Kept.goOnOnce(QStringLiteral("the question was open"), QStringLiteral("nothing more was added to the visit"))) {
        Told = true;
        return false;
    }
    return yes;
}

// Settles what is owed, asks the server for the next ID, fills a new form and runs it. Each of
// these steps can let other events in, so control and patient are tested after them before going
// on.
void tavProblem::AddProblem()
{
    QPointer<tavProblem> self(this);
    FormHolder holder;
    try {
        if (!CanEdit(false))
            return;
        // What an earlier Add left owed for this patient goes first: its problem is then listed.
        settleOwed();
        if (!self || m_bTerminated)
            return;
        const KeptContext kept(this);
        bool failed = false;
        const QString reply = RunRPC(QStringLiteral("TAVPROB NEXTID"), kept.DFN(), &failed);
        QString prefix;
        QString number;
        // An error reply is no ID: its pieces stay out of the ID boxes.
        if (!CheckRPCError(reply, QString())) {
            // The reply is cut at the hyphen: "AB-12" gives the prefix "AB-", with its hyphen put
            // back for the label, and the number "12".
            prefix = GetPiece(reply, QStringLiteral("-"), 1) + QStringLiteral("-");
            number = GetPiece(reply, QStringLiteral("-"), 2);
        }
        // The next ID is the patient's it was asked for.
        if (!kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was added")))
            return;
        // Also given m_forms, whose closeAll in Terminate ends the form when the control closes
        // under it.
        holder.form = new frmAddProblem(this, &m_forms);
        frmAddProblem &form = *holder.form;
        form.txtNarrative->clear();
        form.txtIcd->clear();
        form.setIcdTag(QString());
        form.m_sIcdIEN.clear();
        form.m_sFacilityIEN = HostSite ? QString::number(HostSite->FacilityIEN()) : QString();
        form.lblFacility->setText(prefix);
        form.txtProbNum->setText(number);
        form.txtNotes->setVisible(true);
        form.fgNotes->setVisible(false);
        form.cmdNote[0]->setVisible(false);
        form.cmdNote[2]->setVisible(false);
        form.m_bUseLexicon = m_bUseLexicon;
        // Hands the form a copy of the whole list. Rows the filter hides are included, since
        // hiding does not remove them from the grid.
        for (int row = 1; row < fgData->rows(); ++row) {
            form.m_heldProblems << fgData->textMatrix(row, colIen);
            modShared::ProblemRecord listed;
            listed.id = fgData->textMatrix(row, colID);
            listed.narrative = fgData->textMatrix(row, colNarrative);
            // Just two states are passed on: option 1 becomes "A", and inactive as well as both
            // kinds of history become "I".
            listed.status = ProblemStatusOption(fgData->textMatrix(row, colStatus)) == 1 ? QStringLiteral("A") : QStringLiteral("I");
            listed.icdIen = fgData->textMatrix(row, colICDIen);
            listed.ien = fgData->textMatrix(row, colIen);
            form.m_listedProblems << listed;
        }
        m_forms.add(&form);
        // m_bBusy is not set here as it is in DoCommand, so an event arriving while the form is
        // open can reload the list beneath it.
        zv::ui::runModal(form);
        if (!self || m_bTerminated || !holder.form)
            return;
        // After a lost reply the list read again shows what stands (its event may have gone
        // with the reply).
        if (form.readAgain() && kept.holds())
            RefreshProblems();
        if (form.m_bOK) {
            // Without this a new problem could be saved and at once be hidden by the filter, for
            // example an inactive one under the active filter.
            AdjustFilter(form.statusOption());
            // Looked up by the number the form holds, as its place depends on the sort. If the
            // list does not have it, the selection is cleared so that no other problem seems to be
            // the new one.
            const int row = fgData->findRow(form.m_sProbIEN, colIen);
            if (row > 0) {
                fgData->setRow(row);
                if (!fgData->isRowVisible(row))
                    fgData->setTopRow(row);
            } else {
                ClearSelection();
            }
        }
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("AddProblem"));
    }
}

// Fills the form from the grid's cells, not from a fresh read. The returned text is empty in every
// case; what matters to the caller comes back through Told, and the list is read again by
// DoCommand.
QString tavProblem::EditProblem(int Row, bool &Told)
{
    QPointer<tavProblem> self(this);
    FormHolder holder;
    try {
        holder.form = new frmAddProblem(this, &m_forms);
        frmAddProblem &form = *holder.form;
        // Reads the grid at the moment of the call, so it is used just before the form opens;
        // afterwards Row may be another problem's.
        auto cell = [&](int col) { return fgData->textMatrix(Row, col); };
        if (!cell(colIen).isEmpty())
            form.m_sProbIEN = cell(colIen);
        form.txtNotes->setVisible(false);
        form.fgNotes->setVisible(true);
        form.txtNarrative->setPlainText(cell(colNarrative));
        form.txtPriority->setText(cell(colPriority));
        if (!cell(colPriority).isEmpty())
            form.udPriority->setValue(ToLongDefault(cell(colPriority), 0));
        form.setStatusOption(ProblemStatusOption(cell(colStatus)));
        if (!cell(colOnset).isEmpty())
            form.zvDat->setValue(cell(colOnset));
        form.txtNotes->setPlainText(cell(colNotes));
        form.lblEntered->setText(cell(colEntered));
        form.lblModified->setText(cell(colModified));
        form.m_sFacilityIEN = cell(colFacilityIen);
        QString prefix;
        QString number;
        modTKC::SplitProblemId(cell(colID), prefix, number);
        form.lblFacility->setText(prefix.isEmpty() ? QString() : prefix + QStringLiteral("-"));
        form.txtProbNum->setText(number);
        // Keeps the number as it stood at opening, beside the box in which it can be changed.
        form.m_sOrigID = number;
        form.txtIcd->setText(cell(colICDName));
        form.setIcdTag(cell(colICDIen));
        m_forms.add(&form);
        zv::ui::runModal(form);
        if (!self || m_bTerminated || !holder.form)
            return {};
        // If the form lost its patient or visit, DoCommand takes the user as told and ends without
        // a second message.
        Told = form.contextLost();
        if (form.m_bOK) {
            // A failure while adjusting the filter concerns the display alone and is not reported
            // as a failed edit.
            try {
                AdjustFilter(form.statusOption());
            } catch (...) {
            }
        }
    } catch (...) {
        ReportError(tavProblemModule, QStringLiteral("EditProblem"));
    }
    return {};
}

QString tavProblem::DeleteProblem(int Row, const KeptContext &Kept, bool &Told, bool More)
{
    // Read before the question, because this number, not the row, says which problem was
    // confirmed.
    const QString ien = fgData->textMatrix(Row, colIen);
    if (!ConfirmBox(QStringLiteral("Are you sure that you wish to delete the problem titled:\r\n\r\n")
                        + fgData->textMatrix(Row, colID) + QStringLiteral(" - ") + fgData->textMatrix(Row, colNarrative),
                    QStringLiteral("Delete Problem?")))
        return {};
    // The problem confirmed, of the patient it was asked for, found again by its number;
    // gone meanwhile, nothing is deleted.
    if (!Kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted"))) {
        Told = true;
        return {};
    }
    if (fgData->findRow(ien, colIen) <= 0)
        return {};
    const QString id = fgData->textMatrix(Row, colID);
    const QString what = QStringLiteral("the problem ") + id;
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVPROB DEL"), ien);
    // The list is read again when the command ends: after a lost reply it shows what stands.
    if (reply.unknown()) {
        // A lost reply leaves open whether the server deleted the problem, so it is looked up by
        // its number. Missing means it was deleted, Found that it still stands, and any other
        // answer that it cannot be told.
        const ReadBack found = modTKC::FindProblem(Kept.DFN(), ien).found;
        modTKC::TellLostDelete(found, what, {});
        // The box was a door: another patient by now hears what stands for this one.
        const QString stands = found == ReadBack::Missing ? QStringLiteral("The problem ") + id + QStringLiteral(" was deleted")
            : found == ReadBack::Found ? QStringLiteral("The problem ") + id + QStringLiteral(" is still on file")
                                       : QStringLiteral("It cannot be told whether the problem ") + id + QStringLiteral(" was deleted");
        // The sentence on the other problems is added just when some were still to come; for the
        // last one chosen there are none to speak of.
        if (!Kept.goOnStanding(More ? stands + QStringLiteral(". The other problems chosen were left as they were.") : stands))
            Told = true;
    } else if (!reply.failed)
        CheckRPCError(reply.text, QString(), QStringLiteral("The removal of ") + what);
    return {};
}

void tavProblem::AdjustFilter(int StatusOption)
{
    const int filter = cboProblems->currentIndex();
    // Options 1 to 4 pair with the active, inactive, personal and family history filters. With the
    // active filter and a problem saved as option 2 the problem would vanish, so the box goes to
    // all problems; under all problems no pair applies and nothing changes.
    const bool leaves = (filter == ActiveOnly && StatusOption != 1) || (filter == InactiveOnly && StatusOption != 2)
        || (filter == PersonalHistoryOnly && StatusOption != 3) || (filter == FamilyHistoryOnly && StatusOption != 4);
    if (!leaves)
        return;
    setFilterIndex(AllProblems);
    // Needed because setFilterIndex moves the box without touching the rows.
    ApplyFilter();
    UpdateControls();
}

} // namespace KepTavProblem
