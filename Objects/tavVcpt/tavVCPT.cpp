#include "Objects/tavVcpt/tavVCPT.h"

#include "Objects/shared/control/CommandStrip.h"
#include "Objects/shared/control/GridColumn.h"
#include "Objects/shared/control/GridRedrawPause.h"
#include "Objects/shared/control/GridRowCommands.h"
#include "Objects/shared/control/VisitRows.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/records/VPovRecord.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/forms/FormText.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace KepTavVCPT {

using namespace modShared;

namespace {

constexpr Qt::Alignment centred = Qt::AlignCenter;
constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;

const modShared::GridColumn columns[tavVCPT::ColumnCount] = {
    {QStringLiteral("Code"), 700, centred},
    {QStringLiteral("Narrative"), 2000, left},
    {QStringLiteral("Qty"), 800, centred},
    {QStringLiteral("Diagnosis"), 1000},
    {QStringLiteral("Prim"), 500, centred},
    {QStringLiteral("Modifier 1"), 1000},
    {QStringLiteral("Modifier 2"), 1000},
    {QStringLiteral("Provider"), 2000},
    {QStringLiteral("CPT Name"), 2000},
    {QStringLiteral("Facility")}, // shown, but 0 wide (below)
    {QStringLiteral("Visit Date"), 1000, {}, false, true},
    {QStringLiteral("V CPT IEN"), 0, {}, true},
    {QStringLiteral("Visit IEN"), 0, {}, true},
    {QStringLiteral("CPT IEN"), 0, {}, true},
    {QStringLiteral("Mod1 IEN"), 0, {}, true},
    {QStringLiteral("Mod2 IEN"), 0, {}, true},
    {QStringLiteral("Trans Code IEN"), 0, {}, true},
    {QStringLiteral("ICD0 IEN"), 0, {}, true},
    {QStringLiteral("V File Type"), 0, {}, true},
    {QStringLiteral("Visit Locked"), 0, {}, true},
};

// Sizes a column whose texts wrap to its longest word and its title, so that neither is cut;
// the room the view has left is shared out after.
void fitLongestWord(zv::grid::Grid &grid, int col)
{
    const QFontMetrics fm(grid.font());
    // The title leaves room for the sort mark a click on it shows.
    int widest = QFontMetrics(grid.horizontalHeader()->font()).horizontalAdvance(grid.header(col)) + (grid.isHeaderSort() ? 16 : 0);
    for (int row = 1; row < grid.rows(); ++row) {
        for (const QString &word : grid.displayText(row, col).split(u' ', Qt::SkipEmptyParts))
            widest = std::max(widest, fm.horizontalAdvance(word));
    }
    const int margin = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1) + 4;
    grid.setColWidth(col, grid.pixelsToTwips(widest + margin));
}

QAction *menuItem(QMenu *menu, const QString &name, const char *caption)
{
    QAction *a = QLatin1String(caption) == QLatin1String("-") ? menu->addSeparator()
                                                               : menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(name);
    return a;
}

} // namespace

tavVCPT::tavVCPT(QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<SessionSink<tavVCPT>>(this))
    , m_patientNames(m_events, QStringLiteral("TKC."), {QStringLiteral("CPT"), QStringLiteral("PRC"), QStringLiteral("TC")})
{
    setObjectName(QStringLiteral("tavVCPT"));

    AppIcon = CreateAppIcon(this, QStyle::SP_FileDialogContentsView, true);
    lbl = CreateTitle(this, QStringLiteral("lbl"), QStringLiteral("Visit Services"), font(), font().pointSizeF() * 1.2);
    cmdInfo = CreateWebButton(this, QStringLiteral("cmdInfo"));
    cmd = CreateCommandButtons(this, {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")});
    fgData = CreateDataGrid(this, true);
    lbl->setBuddy(fgData);

    mnuContextPopup = CreateContextMenu(this);
    mnuCmd = AddMenuCommands(mnuContextPopup, {QStringLiteral("&Add New Procedure"), QStringLiteral("&Edit Procedure"),
                                               QStringLiteral("&Delete Procedure")});
    mnuCmd << nullptr << menuItem(mnuContextPopup, QStringLiteral("mnuCmd(4)"), "-");
    mnuVisitDetail = AddMenuCommand(mnuContextPopup, QStringLiteral("mnuVisitDetail"), QStringLiteral("&View Visit Detail"));
    mnuVisitProcedure6 = menuItem(mnuContextPopup, QStringLiteral("mnuVisitProcedure(6)"), "-");
    mnuVisitProcedure7 = menuItem(mnuContextPopup, QStringLiteral("mnuVisitProcedure(7)"), "&Web References");

    setMinimumSize(TwipsToPixels(this, 3000), TwipsToPixels(this, 900));
    resize(TwipsToPixels(this, 6400), TwipsToPixels(this, 2400));
    chainTabOrder({cmdInfo, cmd[0], cmd[1], cmd[2], fgData});
    LayOutOnResize(this, [this] { layoutControls(); });

    ConnectCommands(this, cmd, mnuCmd, [this](int i) { cmd_Click(i); });
    using zv::ui::guarded;
    connect(mnuVisitDetail, &QAction::triggered, this, guarded([this](bool) { mnuVisitDetail_Click(); }));
    // The menu's web item does what the button does.
    connect(mnuVisitProcedure7, &QAction::triggered, this, guarded([this](bool) { cmdInfo_Click(); }));
    connect(cmdInfo, &QToolButton::clicked, this, guarded([this](bool) { cmdInfo_Click(); }));
    ConnectGridUpdates(this, fgData, m_selection, [this] { UpdateControls(); });
    auto *rowCommands = new GridRowCommands(fgData, tavVCPTModule);
    rowCommands->setEdit([this] {
        if (cmd[CmdEdit]->isEnabled())
            cmd_Click(CmdEdit);
    });
    rowCommands->setDelete([this] {
        if (cmd[CmdDelete]->isEnabled())
            cmd_Click(CmdDelete);
    });
    rowCommands->setContextMenu(mnuContextPopup, [this] { UpdateControls(); }, [this] { return !m_life.isTerminated(); });
}

tavVCPT::~tavVCPT()
{
    try {
        Terminate();
    } catch (...) {
    }
}

void tavVCPT::Initialize()
{
    m_life.initialize(tavVCPTModule, [this] {
        CheckSecurity(QStringLiteral("TAV DISABLE E&M EDITING"), QStringLiteral("TAVZ VCPT EDIT"));
        AppIcon->setToolTip(VersionText());
        SetupGrid();
        m_bAllowAddProcedure = true;
        readCodeSetFlags();
    });
}

void tavVCPT::readCodeSetFlags()
{
    const QString name = QStringLiteral("XANQMRPC GETPAR");
    m_codeSetFlags.TransactionCodesEnabled =
        RunRPC(name, QStringLiteral("TAV ENABLE CHARGEMASTER ENTRY")) == QLatin1String("1");
    m_codeSetFlags.IcdProceduresEnabled =
        RunRPC(name, QStringLiteral("TAV ENABLE ICD PROCEDURE ENTRY")) == QLatin1String("1");
}

void tavVCPT::SetupGrid()
{
    RunReported(tavVCPTModule, QStringLiteral("SetupGrid"), [&] {
        SetUpGridColumns(*fgData, columns);
        fgData->setColWidth(ColFacility, 0);
    });
}

void tavVCPT::Show()
{
    m_life.run(tavVCPTModule, QStringLiteral("UserControl_Show"), [&] {
        m_bIsShown = true;
        PatientCommitted();
        LoadGrid();
        m_events.add(RefreshEvent);
    });
}

void tavVCPT::setHideButtons(bool Value)
{
    m_bHideButtons = Value;
    for (QPushButton *b : cmd)
        b->setVisible(!Value);
}

void tavVCPT::setProcedureFormOpeners(AddOpener Add, EditOpener Edit)
{
    m_addForm = Add ? std::move(Add) : AddOpener(AddProcedureForm);
    m_editForm = Edit ? std::move(Edit) : EditOpener(EditProcedureForm);
}

void tavVCPT::loadDiagnosisNames(int Visit)
{
    const RpcReply got = RunRPCTextReply(QStringLiteral("TAVVPOV GET"), QString::number(Visit));
    // No reply keeps the names of the same visit.
    if (got.failed && Visit == m_loadedVisit)
        return;
    const QString &reply = got.text;
    // As pairs: a name holding "|" or ";" would break the list's text form.
    QList<std::pair<QString, QString>> entries;
    if (!reply.isEmpty() && !CheckRPCError(reply, QString())) {
        for (const VPovRecord &diagnosis : VPovRecord::fromReply(reply)) {
            // A diagnosis without an ICD IEN would name every service linked to none.
            if (!diagnosis.icdIen.isEmpty())
                entries.append({diagnosis.icdIen, ProperCase(diagnosis.icdName)});
        }
    }
    fgData->setColValueTexts(ColDiagnosis, entries);
}

void tavVCPT::LoadGrid()
{
    m_loads.run([this] { loadOnce(); }, [this] { return m_life.isTerminated(); });
}

void tavVCPT::loadOnce()
{
    QPointer<tavVCPT> self(this);
    m_life.run(tavVCPTModule, QStringLiteral("LoadGrid"), [&] {
        const int visit = HostEncounter ? HostEncounter->VisitIEN() : 0;
        const int dfn = HostPatient ? HostPatient->DFN() : 0;
        // A reload that gets no reply keeps the rows of the same visit: they are still on it,
        // and an empty list would read as none. Another visit's rows never stay.
        const bool sameVisit = visit != 0 && visit == m_loadedVisit && dfn == m_loadedDfn;
        // With the session gone nothing can be read: the rows stay while they are the visit's
        // on show, and the REFRESH of the next sign-on loads them again.
        const ShownRows::Load shown = m_shownRows.before(sameVisit ? visit : 0);
        if (shown == ShownRows::Keep)
            return;
        if (!sameVisit || shown == ShownRows::Drop) {
            fgData->setRows(1);
            m_loadedVisit = m_loadedDfn = 0;
        }
        UpdateControls();
        if (visit == 0 || shown == ShownRows::Drop)
            return;
        const QString loading = QStringLiteral("Loading Visit CPT Data");
        SetStatus(loading);
        // Behind a call's box the host may move on or let the control go: the rows of this
        // load no longer matter then.
        const auto stale = [&] { return !self || m_life.isTerminated() || m_loads.isPending(); };
        loadDiagnosisNames(visit);
        if (stale())
            return;
        const RpcReply got = RunRPCTextReply(QStringLiteral("TAVVCPT GET"),
                                             QStringLiteral("%1^100^%2").arg(dfn).arg(visit));
        if (stale())
            return;
        EndLoadStatus(loading);
        if (got.failed)
            return;
        fgData->setRows(1);
        m_loadedVisit = visit;
        m_loadedDfn = dfn;
        m_shownRows.shownFor(visit);
        UpdateControls();
        const QString &reply = got.text;
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        {
            const GridRedrawPause pause(*fgData);
            for (const VCptRecord &record : VCptRecord::fromReply(reply)) {
                const int row = fgData->addRow(record.columns);
                fgData->setRowData(row, record.key());
                fgData->setOpenVisitRow(row, true);
                // Every row is the visit's: the colour alone tells nothing apart here, so no bold.
                fgData->setCellForeColor(row, -1, zv::ui::openVisitColour());
            }
            fgData->setWordWrap(true);
            // Neither the principal flag nor a date wraps: their columns take the width of
            // their texts and titles, the sort mark included.
            fgData->autoSize(ColPrim, ColPrim);
            fgData->autoSize(ColVisitDate, ColVisitDate);
            for (int col = ColCode; col <= ColCptName; ++col) {
                if (col != ColPrim)
                    fitLongestWord(*fgData, col);
            }
            // The texts take what room the view has and wrap only where it runs out.
            fgData->fitToView(ColCode, ColVisitDate);
            fgData->sort(ColPrim, zv::grid::SortOrder::GenericDescending);
            fgData->setRow(-1);
        }
        UpdateControls();
    });
}

QString tavVCPT::cell(int Col) const
{
    return CurrentCell(*fgData, Col);
}

VCptRecord tavVCPT::currentRecord() const
{
    VCptRecord record;
    for (int c = 0; c < ColumnCount; ++c)
        record.columns << cell(c);
    return record;
}

void tavVCPT::UpdateControls()
{
    if (m_life.isTerminated())
        return;
    const VisitRowCommands allowed = CurrentVisitRowCommands(*fgData, ColVisitLocked, ColVisitIen);
    cmd[CmdAdd]->setEnabled(allowed.add);
    cmd[CmdEdit]->setEnabled(allowed.edit);
    cmd[CmdDelete]->setEnabled(allowed.edit);
    mnuVisitDetail->setEnabled(allowed.detail);
    for (int i = 0; i < 3; ++i)
        mnuCmd[i]->setEnabled(cmd[i]->isEnabled());
}

void tavVCPT::PatientCommitted()
{
    if (!m_bIsShown)
        return;
    m_life.run(tavVCPTModule, QStringLiteral("ILYS_PatientEvents_Committed"), [&] {
        // The list itself comes with the encounter's change.
        m_patientNames.follow(HostPatient ? HostPatient->DFN() : 0);
    });
}

void tavVCPT::EncounterCommitted()
{
    if (!m_life.isTerminated() && m_bIsShown)
        LoadGrid();
}

void tavVCPT::EventCallback(const QString &EventType, const QString &)
{
    m_life.run(tavVCPTModule, QStringLiteral("ILYS_SessionEvents_EventCallback"), [&] {
        // Any name of the patient counts, not only the three registered; without a patient
        // there is no prefix to match.
        if (m_patientNames.hasPrefix(EventType) || IsRefreshEvent(EventType))
            RefreshGrid();
    });
}

void tavVCPT::RefreshGrid()
{
    // The control may end while the list is asked for.
    if (m_selection.reload(*fgData, [this] { LoadGrid(); }, [this] { return m_life.isTerminated(); }))
        UpdateControls();
}

void tavVCPT::layoutControls()
{
    if (height() <= 0)
        return;
    const auto px = [this](int twips) { return TwipsToPixels(this, twips); };
    PlaceIconAndTitle(this, AppIcon, lbl, 120);
    cmdInfo->setGeometry(qMax(px(2190), lbl->geometry().right() + px(120)), px(90), px(405), px(345));
    PlaceCommandButtons(this, {cmd[2], cmd[1], cmd[0]}, 90, 360);
    PlaceGridUnderStrip(this, fgData);
}

void tavVCPT::closeOwnForms()
{
    // The forms this control opened are its children; another control's stay with it.
    QList<QPointer<QDialog>> forms;
    for (QDialog *form : findChildren<QDialog *>())
        forms << form;
    for (auto it = forms.crbegin(); it != forms.crend(); ++it) {
        try {
            if (*it && (*it)->isVisible())
                (*it)->reject();
        } catch (...) {
        }
    }
}

void tavVCPT::Terminate()
{
    if (!m_life.markTerminated())
        return;
    // Every name this control registered goes, so the session holds nothing of a control
    // that is gone.
    m_events.removeAll();
    try {
        m_patientNames.follow(0);
    } catch (...) {
    }
    m_life.disconnectContext();
    closeOwnForms();
    m_life.releaseObjects();
}

} // namespace KepTavVCPT
