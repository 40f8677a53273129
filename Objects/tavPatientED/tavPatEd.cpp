/*
 * Shows one patient's education events in a grid and keeps the buttons and context menu in step
 * with the row selected. Initialize prepares the columns, and Show then starts loading; host
 * notices that arrive before the first showing load nothing. Patient changes and server events end
 * in LoadEd, which empties the grid, fetches the events and fills it again, while an encounter
 * change only recolours rows. Hidden columns carry the entry numbers the commands work from. Once
 * Terminate has run, the notices and control updates do nothing.
 */
#include "Objects/tavPatientED/tavPatEd.h"

#include "Objects/shared/control/CommandStrip.h"
#include "Objects/shared/control/GridColumn.h"
#include "Objects/shared/control/GridRedrawPause.h"
#include "Objects/shared/control/VisitRows.h"
#include "Objects/shared/control/GridRowCommands.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/lookups/frmLookupEd2.h"
#include "Objects/shared/records/RecordReply.h"
#include "Objects/shared/records/VPedRecord.h"
#include "Objects/tavPatientED/frmLookupEd.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>

#include <cmath>

namespace KepTavPatientED {

using namespace modShared;
using namespace Qt::StringLiterals;

namespace {

// The grid's columns; those from "VPED IEN" on are hidden.
const GridColumn columns[] = {
    {.title = u"Visit Date"_s, .width = 1000, .date = true},
    // Left and on the row's line as the texts beside it: the rows hold one line each, and text
    // at a row's top edge stands higher than its neighbours.
    {.title = u"Education Topic"_s, .width = 4000, .alignment = Qt::AlignLeft | Qt::AlignVCenter},
    {.title = u"Comprehension"_s, .width = 1000},
    {.title = u"Status"_s},
    {.title = u"Objectives"_s},
    {.title = u"Comment"_s},
    {.title = u"Provider"_s},
    {.title = u"Length"_s, .alignment = Qt::AlignCenter},
    {.title = u"Type"_s},
    {.title = u"Location"_s},
    {.title = u"VPED IEN"_s, .hidden = true},
    {.title = u"VIEN"_s, .hidden = true},
    {.title = u"EDT IEN"_s, .hidden = true},
    {.title = u"LOC IEN"_s, .hidden = true},
    {.title = u"PRV IEN"_s, .hidden = true},
    {.title = u"Visit Cat"_s, .hidden = true},
    {.title = u"ICD Name"_s, .hidden = true},
    {.title = u"Goals"_s, .hidden = true},
    {.title = u"ICD IEN"_s, .hidden = true},
    {.title = u"CPT IEN"_s, .hidden = true},
    {.title = u"CPT Name"_s, .hidden = true},
    {.title = u"Visit Locked"_s, .hidden = true},
};
// Cells are addressed through the Column enum, so the table must list its entries in the enum's
// order. This check catches a differing count, not two entries swapped.
static_assert(std::size(columns) == tavPatEd::ColumnCount);

// The leading number of a text, to the nearest whole number; 0 when it has none.
qint16 leadingWholeNumber(const QString &text)
{
    // Only the front of the text has to be a number: " 3.7abc" gives 3.7 and then 4. Exponents are
    // not part of the pattern, so "1e3" gives 1.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return 0;
    const double value = std::nearbyint(m.captured(0).trimmed().toDouble());
    // The range is tested on the double, before the cast, because converting a value that does not
    // fit is not defined. "40000" therefore gives 0, as a text without a number does.
    return value < -32768 || value > 32767 ? 0 : qint16(value);
}

} // namespace

// The members are built in their order in the class: the sink first, then the registrations that
// use it, then the patient event name that uses the registrations. Reordering the declarations
// would hand over a member not yet built.
tavPatEd::tavPatEd(QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<SessionSink<tavPatEd>>(this))
    , m_events(m_sessionSink)
    , m_patientEvent(m_events, QStringLiteral("TKC."), {QStringLiteral("PED")}, ContextEventNames::NamesForZero)
{
    setObjectName(QStringLiteral("tavPatEd"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);

    AppIcon = CreateAppIcon(this, QStyle::SP_FileDialogInfoView, false);
    lbl1 = CreateTitle(this, QStringLiteral("lbl(1)"), QStringLiteral("Education"), QFont(QStringLiteral("MS Sans Serif")), 9.75);
    cmdWebRef = new QToolButton(this);
    cmdWebRef->setObjectName(QStringLiteral("cmdWebRef"));
    cmdWebRef->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    cmdWebRef->setToolTip(QStringLiteral("Search Web Reference Sites"));
    cmdWebRef->setAccessibleName(cmdWebRef->toolTip());
    cmdStandard = CreateCommandButton(this, QStringLiteral("cmdStandard"), QStringLiteral("&Show Standard"),
                                      QStringLiteral("Display Outcome and Standard for a Patient Education Record"));
    // The position in this list is the command index that mnuCmd_Click switches on, and the menu
    // entries below follow the same order. UpdateControls also pairs button and entry by index.
    cmd = CreateCommandButtons(this, {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")},
                               {QStringLiteral("Add Patient Education Record"), QStringLiteral("Edit Patient Education Record"),
                                QStringLiteral("Delete Patient Education Record")});
    fgData = CreateDataGrid(this, false);
    lbl1->setBuddy(fgData);
    // Without mouse tracking Qt reports moves only while a button is held, and the diagnosis
    // tooltip would not follow the pointer.
    fgData->setMouseTracking(true);
    fgData->verticalHeader()->setDefaultSectionSize(fgData->fontMetrics().height() + 6);

    mnuContextPopup = CreateContextMenu(this);
    mnuCmd = AddMenuCommands(mnuContextPopup, {QStringLiteral("&Add Patient Education"), QStringLiteral("&Edit Patient Education"),
                                               QStringLiteral("&Delete Patient Education")});
    mnuContextPopup->addSeparator();
    mnuVisitDetail = AddMenuCommand(mnuContextPopup, QStringLiteral("mnuVisitDetail"), QStringLiteral("Display &Visit Detail"));
    mnuContextPopup->addSeparator();
    mnuStandard = AddMenuCommand(mnuContextPopup, QStringLiteral("mnuStandard"), QStringLiteral("&Show Standard"));
    mnuWebRef = mnuContextPopup->addAction(QStringLiteral("Web &References"));
    mnuWebRef->setObjectName(QStringLiteral("mnuWebRef"));

    setMinimumSize(TwipsToPixels(this, 4100), TwipsToPixels(this, 600));
    resize(TwipsToPixels(this, 7575), TwipsToPixels(this, 1815));
    setTabOrder(cmdWebRef, cmdStandard);
    setTabOrder(cmdStandard, cmd[0]);
    setTabOrder(cmd[0], cmd[1]);
    setTabOrder(cmd[1], cmd[2]);
    setTabOrder(cmd[2], fgData);

    // A button's failure is reported as its menu entry's is.
    ConnectCommands(this, cmd, mnuCmd, [this](int i) { mnuCmd_Click(i); });
    using zv::ui::guarded;
    connect(cmdStandard, &QPushButton::clicked, this, guarded([this](bool) { mnuStandard_Click(); }));
    connect(mnuStandard, &QAction::triggered, this, guarded([this](bool) { mnuStandard_Click(); }));
    connect(cmdWebRef, &QToolButton::clicked, this, guarded([this](bool) { mnuWebRef_Click(); }));
    connect(mnuWebRef, &QAction::triggered, this, guarded([this](bool) { mnuWebRef_Click(); }));
    connect(mnuVisitDetail, &QAction::triggered, this, guarded([this](bool) { mnuVisitDetail_Click(); }));
    ConnectGridUpdates(this, fgData, m_selection, [this] { UpdateControls(); });
    // A failure while finding the tooltip is dropped here, so it neither raises a message on each
    // mouse move nor escapes into Qt's event loop.
    connect(fgData, &zv::grid::Grid::mouseMoved, this, [this](int row, int col) {
        try {
            fgData_MouseMove(row, col);
        } catch (...) {
        }
    });
    auto *rowCommands = new GridRowCommands(fgData, tavPatEdModule);
    rowCommands->setEdit([this] { fgData_DblClick(); });
    // mnuCmd_Click checks the right to edit but not the visit lock. The button's enabled state
    // carries the lock, so the key has to ask it first.
    rowCommands->setDelete([this] {
        if (cmd[2]->isEnabled())
            mnuCmd_Click(2);
    });
    rowCommands->setContextMenu(mnuContextPopup, [this] { UpdateControls(); }, [this] { return !m_life.isTerminated(); });
}

tavPatEd::~tavPatEd()
{
    Terminate();
}

// The stored lookup option becomes the starting choice for the selector in Add and for the form in
// Edit. A parameter without a leading number starts them at 0.
void tavPatEd::Initialize()
{
    m_life.initialize(tavPatEdModule, [this] {
        CheckSecurity(QStringLiteral("TAV DISABLE PAT EDU EDITING"), QString());
        AppIcon->setToolTip(VersionText());
        SetupData();
        m_bRequireCACKey = false;
        m_iLastLookupOpt = leadingWholeNumber(GetUserParam(QStringLiteral("VPatED-LookupOpt"), QString()));
    });
}

void tavPatEd::SetupData()
{
    RunReported(tavPatEdModule, QStringLiteral("SetupData"), [&] {
        SetUpGridColumns(*fgData, columns);
        fgData->setSelectionBehavior(QAbstractItemView::SelectRows);
        fgData->setSelectionMode(QAbstractItemView::SingleSelection);
    });
}

// The flag is stored before the layout runs, because layoutControls reads it to decide whether
// Show Standard is visible; that button is not set here.
void tavPatEd::setHideButtons(bool Value)
{
    m_bHideButtons = Value;
    for (QPushButton *b : cmd)
        b->setVisible(!Value);
    cmdWebRef->setVisible(!Value);
    layoutControls();
}

// The shown flag must be set before PatientCommitted, which returns at once without it. A failed
// registration of the refresh event is reported, and the patient's events are still loaded.
void tavPatEd::Show()
{
    if (m_life.isTerminated())
        return;
    m_bShown = true;
    try {
        // Once is enough: a later showing finds it registered.
        m_events.add(RefreshEvent);
    } catch (...) {
        ReportError(tavPatEdModule, QStringLiteral("UserControl_Show"));
    }
    PatientCommitted();
}

void tavPatEd::PatientCommitted()
{
    if (!m_bShown)
        return;
    m_life.run(tavPatEdModule, QStringLiteral("ILYS_PatientEvents_Committed"), [&] {
        // The event name contains the DFN, so it has to change with the patient: DFN 123 listens
        // for "TKC.123.PED". With no patient, 0 is followed.
        m_patientEvent.follow(HostPatient ? HostPatient->DFN() : 0);
        LoadEd();
    });
}

// The rows depend on the patient alone, so a new encounter needs no call to the server, only a
// fresh comparison of each row's visit.
void tavPatEd::EncounterCommitted()
{
    if (m_bShown && !m_life.isTerminated())
        ColorVisitRows();
}

void tavPatEd::EventCallback(const QString &EventType, const QString &)
{
    if (m_life.isTerminated())
        return;
    if (m_patientEvent.isName(EventType) || IsRefreshEvent(EventType))
        RefreshGrid();
}

void tavPatEd::LoadEd()
{
    RunReported(tavPatEdModule, QStringLiteral("LoadEd"), [&] {
        const int dfn = HostPatient ? HostPatient->DFN() : 0;
        // Keep leaves the grid untouched, and Drop empties it without asking the server. Any other
        // answer goes on to a full load.
        const modShared::ShownRows::Load load = m_shownRows.before(dfn);
        if (load == modShared::ShownRows::Keep)
            return;
        // Row 0 is the header, so one row means an empty list. The tracker is set to 0 with it: if
        // the call then fails or brings nothing, the grid does not count as showing this patient.
        fgData->setRows(1);
        m_shownRows.shownFor(0);
        // Run before the server call, so that Edit and Delete are not left enabled for a row just
        // removed.
        UpdateControls();
        if (dfn == 0 || load == modShared::ShownRows::Drop)
            return;
        const QString loading = QStringLiteral("Loading Patient Education Data");
        SetStatus(loading);
        const QString reply = RunRPCText(QStringLiteral("TAVVPED GET"), QString::number(dfn));
        EndLoadStatus(loading);
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        {
            // The pause lasts to the end of this block, covering the filling, sizing and sorting
            // of the rows.
            GridRedrawPause pause(*fgData);
            // One list serves all records. This works because the loop assigns every column each
            // time; a column filled only under a condition would carry over the previous record's
            // text.
            QStringList cells(ColumnCount);
            for (VPedRecord &r : ReplyRecordReader<VPedRecord>(reply)) {
                cells[ColVisitDate] = std::move(r.visitDate);
                cells[ColTopic] = frmLookupEd2::ProperTopicName(r.topic);
                cells[ColComprehension] = std::move(r.comprehension);
                cells[ColStatus] = std::move(r.status);
                cells[ColObjectives] = std::move(r.objectives);
                cells[ColComment] = std::move(r.comment);
                cells[ColProvider] = std::move(r.educator);
                cells[ColLength] = std::move(r.minutes);
                cells[ColType] = std::move(r.trainingType);
                cells[ColLocation] = std::move(r.location);
                cells[ColVpedIen] = std::move(r.vpedIen);
                cells[ColVien] = std::move(r.visitIen);
                cells[ColEdtIen] = std::move(r.topicIen);
                cells[ColLocIen] = std::move(r.locationIen);
                cells[ColPrvIen] = std::move(r.educatorIen);
                cells[ColVisitCat] = std::move(r.visitCategory);
                cells[ColIcdName] = std::move(r.icdName);
                cells[ColGoals] = std::move(r.goal);
                cells[ColIcdIen] = std::move(r.icdIen);
                cells[ColCptIen] = std::move(r.cptIen);
                cells[ColCptName] = std::move(r.procedure);
                cells[ColVisitLocked] = std::move(r.visitLocked);
                const int row = fgData->addRow(cells);
                // The row also carries its entry number as row data. Delete looks it up again
                // after its question, so a sort or reload in between cannot direct it to another
                // event.
                fgData->setRowData(row, cells[ColVpedIen]);
            }
            m_shownRows.shownFor(dfn);
            fgData->autoSize(ColVisitDate, ColLocation);
            // The header row is made current, so no event is selected after a plain load. Callers
            // that want the earlier selection restore it afterwards.
            fgData->setRow(0);
            fgData->setCol(0);
            fgData->sort(ColVisitDate, zv::grid::SortOrder::GenericDescending);
        }
        UpdateControls();
        ColorVisitRows();
    });
}

// Returns an empty text when no event is selected, so that a header title is never taken for an
// event's data.
QString tavPatEd::cell(int Col) const
{
    const int row = fgData->row();
    return row > 0 ? fgData->textMatrix(row, Col) : QString();
}

void tavPatEd::UpdateControls()
{
    // An ended control's host objects are gone: nothing asks them.
    if (m_life.isTerminated())
        return;
    // Web References is not switched here: without a selected row, its command opens a search form
    // instead.
    const bool allowed = CanEdit(true);
    const bool patient = HostPatient && HostPatient->DFN() > 0;
    cmd[0]->setEnabled(patient && allowed);
    cmd[1]->setEnabled(false);
    cmd[2]->setEnabled(false);
    cmdStandard->setEnabled(false);
    mnuVisitDetail->setEnabled(false);
    if (fgData->row() > 0) {
        // A row with "1" in Visit Locked loses Edit and Delete, but keeps Show Standard, and Visit
        // Detail if it has a visit number. Add does not depend on the row.
        const bool editable = patient && cell(ColVisitLocked) != QLatin1String("1") && allowed;
        cmd[1]->setEnabled(editable);
        cmd[2]->setEnabled(editable);
        mnuVisitDetail->setEnabled(!cell(ColVien).isEmpty());
        cmdStandard->setEnabled(true);
    }
    // The menu copies the buttons' states, and a double click tests the menu entry. Both therefore
    // follow the rules above.
    for (int i = 0; i < 3; ++i)
        mnuCmd[i]->setEnabled(cmd[i]->isEnabled());
    mnuStandard->setEnabled(cmdStandard->isEnabled());
}

void tavPatEd::ColorVisitRows()
{
    const QString visit = QString::number(HostEncounter ? HostEncounter->VisitIEN() : 0);
    // Inactive rows are passed on as well, so that rows of the previously active visit are updated
    // when the encounter changes.
    for (int row = 1; row < fgData->rows(); ++row) {
        const bool active = fgData->textMatrix(row, ColVien) == visit;
        ShowVisitRow(*fgData, row, active);
    }
}

// The selection must be saved first, since LoadEd removes the rows and makes the header current.
// The controls are updated again at the end because LoadEd set them before the selection was back.
void tavPatEd::RefreshGrid()
{
    m_selection.save(*fgData);
    LoadEd();
    m_selection.restore(*fgData);
    UpdateControls();
}

void tavPatEd::fgData_DblClick()
{
    if (mnuCmd[1]->isEnabled())
        mnuCmd_Click(1);
}

// The ICD name is in a hidden column, so the tooltip is where the grid shows a row's diagnosis,
// whichever cell of the row is under the pointer.
void tavPatEd::fgData_MouseMove(int Row, int Col)
{
    if (Row <= 0 || Col < 0)
        return;
    if (Row == m_lTipRow && Col == m_lTipCol)
        return;
    const QString diagnosis = fgData->textMatrix(Row, ColIcdName);
    if (diagnosis.isEmpty()) {
        fgData->setToolTip(QString());
        return;
    }
    m_lTipRow = Row;
    m_lTipCol = Col;
    fgData->setToolTip(diagnosis);
}

void tavPatEd::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void tavPatEd::layoutControls()
{
    // The control is never smaller than its minimum size, 4100 by 600.
    const auto px = [this](int twips) { return TwipsToPixels(this, twips); };
    PlaceIconAndTitle(this, AppIcon, lbl1, 30);
    cmdWebRef->setGeometry(px(1800), px(80), px(405), px(360));
    cmdStandard->setGeometry(px(2340), px(80), px(1245), px(360));
    PlaceCommandButtons(this, {cmd[2], cmd[1], cmd[0]}, 80, 360);
    // This has to follow the placing of the command buttons, because it compares against Add's new
    // position. Show Standard ends near 2340 + 1245 = 3585 twips and is hidden when Add begins
    // left of that. Its menu entry follows the enabled state, not the visibility, and stays
    // usable.
    cmdStandard->setVisible(cmdStandard->geometry().right() < cmd[0]->x() && !m_bHideButtons);
    PlaceGridUnderStrip(this, fgData);
}

void tavPatEd::Terminate()
{
    // The container's call and the destructor both arrive here; the second one finds the mark set
    // and leaves.
    if (!m_life.markTerminated())
        return;
    m_bShown = false;
    // Every name this control registered goes, so the session holds nothing of it.
    m_events.removeAll();
    m_life.disconnectContext();
    // Only this control's own forms close; another control's stay with it. They go while
    // the host objects are still held, since a closing selector stores its parameters.
    m_forms.closeAll();
    try {
        // This is the selector kept after a quick save that stopped early. The pointer is null if
        // there is none or it is already gone, and deleting null does nothing. Exceptions stop
        // here because the destructor also takes this path.
        delete m_selector.data();
    } catch (...) {
    }
    m_life.releaseObjects();
}

} // namespace KepTavPatientED
