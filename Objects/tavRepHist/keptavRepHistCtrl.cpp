#include "Objects/tavRepHist/keptavRepHistCtrl.h"

#include "Objects/shared/control/CommandStrip.h"
#include "Objects/shared/control/GridRedrawPause.h"
#include "Objects/shared/control/VisitRows.h"
#include "Objects/shared/control/GridRowCommands.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/modShared.h"
#include "Objects/tavRepHist/PersonalHealthRow.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace KEPtavRepHist {

using namespace modShared;

namespace {

const QString prompt = QStringLiteral(" To add, select a form...");

// Runs a step whose failure only its own routine would notice.
template <class F>
void quietly(F &&f)
{
    try {
        f();
    } catch (...) {
    }
}

} // namespace

keptavRepHistCtrl::keptavRepHistCtrl(QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<SessionSink<keptavRepHistCtrl>>(this))
    , m_events(m_sessionSink)
{
    setObjectName(QStringLiteral("keptavRepHistCtrl"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);

    AppIcon = CreateAppIcon(this, QStyle::SP_FileDialogDetailedView, false);
    lblTitle = CreateTitle(this, QStringLiteral("lblTitle"), QStringLiteral("Personal Health"), QFont(QStringLiteral("MS Sans Serif")), 9.75);
    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cmd = CreateCommandButtons(this, {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")},
                               {QStringLiteral("Add Record"), QStringLiteral("Edit Record"), QStringLiteral("Delete Record")});
    fgData = CreateDataGrid(this, false);
    lblTitle->setBuddy(fgData);
    fgData->setMouseTracking(true);
    fgData->setWordWrap(true);
    // The grid has no title row: its first row stays empty and out of sight.
    fgData->horizontalHeader()->hide();

    mnuContextPopup = CreateContextMenu(this);
    mnuCmd = AddMenuCommands(mnuContextPopup, {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")});
    mnuContextPopup->addSeparator();
    // D is Delete's.
    mnuVisitDetail = AddMenuCommand(mnuContextPopup, QStringLiteral("mnuVisitDetail"), QStringLiteral("Display &Visit Detail"));

    setMinimumSize(TwipsToPixels(this, 4800), TwipsToPixels(this, 1200));
    resize(TwipsToPixels(this, 8400), TwipsToPixels(this, 3000));
    setTabOrder(cboType, cmd[0]);
    setTabOrder(cmd[0], cmd[1]);
    setTabOrder(cmd[1], cmd[2]);
    setTabOrder(cmd[2], fgData);

    ConnectCommands(this, cmd, mnuCmd, [this](int i) { mnuCmd_Click(i); });
    using zv::ui::guarded;
    connect(mnuVisitDetail, &QAction::triggered, this, guarded([this](bool) { mnuVisitDetail_Click(); }));
    connect(cboType, &QComboBox::activated, this, guarded([this](int) { UpdateControls(); }));
    connect(cboType, &QComboBox::currentIndexChanged, this, guarded([this](int) { UpdateControls(); }));
    connect(fgData, &zv::grid::Grid::currentCellChanged, this, guarded([this](int, int) { UpdateControls(); }));
    connect(fgData, &zv::grid::Grid::afterSort, this, guarded([this](int, zv::grid::SortOrder) { UpdateControls(); }));
    auto *rowCommands = new GridRowCommands(fgData, tavRepHistModule);
    rowCommands->setEdit([this] {
        if (cmd[1]->isEnabled())
            mnuCmd_Click(1);
    });
    rowCommands->setContextMenu(mnuContextPopup, [this] { UpdateControls(); }, [this] { return !m_life.isTerminated(); });
}

keptavRepHistCtrl::~keptavRepHistCtrl()
{
    Terminate();
}

int keptavRepHistCtrl::dfn() const
{
    return HostPatient ? HostPatient->DFN() : 0;
}

void keptavRepHistCtrl::Initialize()
{
    try {
        m_life.holdObjects();
        // Before the check: the tip carries a security message only from an earlier check.
        AppIcon->setToolTip(VersionText());
        CheckSecurity(QStringLiteral("TAV DISABLE REP HIST EDITING"), QStringLiteral("TAVZ REP HIST EDIT"));
        SetupGrid();
    } catch (...) {
        ReportError(tavRepHistModule, QStringLiteral("UserControl_Initialize"));
    }
    // A HasKeys that fails grants nothing.
    try {
        m_rights = TypeRights::fromReply(HostUser ? HostUser->HasKeys(TypeRights::keyNames()) : QString());
    } catch (...) {
        m_rights = TypeRights();
    }
    m_life.connectContext();
}

void keptavRepHistCtrl::SetupGrid()
{
    fgData->clear();
    fgData->setCols(ColumnCount);
    fgData->setRows(1);
    fgData->setFixedRows(1);
    fgData->setFixedCols(1);
    fgData->setColWidth(ColName, 1600);
    fgData->setColAlignment(ColName, Qt::AlignRight | Qt::AlignTop);
    fgData->setColAlignment(ColText, Qt::AlignLeft | Qt::AlignTop);
    for (int col : {ColKey, ColVisit, ColLock, ColType})
        fgData->setColHidden(col, true);
    fgData->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgData->setSelectionMode(QAbstractItemView::SingleSelection);
}

void keptavRepHistCtrl::Show()
{
    if (m_life.isTerminated())
        return;
    m_bShown = true;
    PatientCommitted();
    EncounterCommitted();
    try {
        // Registered once: a later showing finds it registered.
        m_events.add(QStringLiteral("REFRESH"));
    } catch (...) {
        ReportError(tavRepHistModule, QStringLiteral("UserControl_Show"));
    }
}

void keptavRepHistCtrl::PatientCommitted()
{
    if (!m_bShown)
        return;
    m_life.run(tavRepHistModule, QStringLiteral("ILYS_PatientEvents_Committed"), [&] {
        if (!m_patientEventName.isEmpty()) {
            m_events.remove(m_patientEventName);
            m_events.remove(m_refusalEventName);
        }
        const int patient = dfn();
        if (patient == 0) {
            m_patientEventName.clear();
            m_refusalEventName.clear();
            // Cleared through the load: one running under an error box ends first.
            LoadGrid();
            return;
        }
        m_patientEventName = QStringLiteral("TKC.") + QString::number(patient);
        m_refusalEventName = QStringLiteral("REFUSAL.") + QString::number(patient);
        m_events.add(m_patientEventName);
        m_events.add(m_refusalEventName);
        LoadRecordTypes();
        LoadGrid();
    });
}

void keptavRepHistCtrl::EncounterCommitted()
{
    if (!m_bShown || m_life.isTerminated())
        return;
    UpdateControls();
    HighlightVisitRows();
}

void keptavRepHistCtrl::EventCallback(const QString &EventType, const QString &)
{
    if (m_life.isTerminated())
        return;
    // The server's names compare case-sensitively here; the patient's bare name is no change.
    const auto under = [&](const QString &name) {
        return !name.isEmpty() && EventType.startsWith(name + QLatin1Char('.'));
    };
    if (under(m_refusalEventName) || under(m_patientEventName) || EventType.startsWith(QLatin1String("REFRESH")))
        RefreshGrid();
}

bool keptavRepHistCtrl::loadKind(int Type, const QString &Rpc, const QString &Argument, bool Single, int Dfn,
                                 QList<QPair<QStringList, QString>> &Rows)
{
    bool failed = false;
    const QString reply = Single ? RunRPC(Rpc, Argument, &failed) : RunRPCText(Rpc, Argument, &failed);
    if (failed)
        return false;
    if (reply.isEmpty() || CheckRPCError(reply, QString()))
        return true;
    QList<PersonalHealthRow> rows;
    if (Single)
        rows << PersonalHealthRow::fromLine(Type, QStringView(reply).left(reply.indexOf(QStringLiteral("\r\n"))), Dfn);
    else
        rows = PersonalHealthRow::fromReply(Type, reply, Dfn);
    const RecordTypeInfo *info = recordType(Type);
    for (const PersonalHealthRow &r : rows) {
        QStringList cells(ColumnCount);
        cells[ColName] = info ? info->gridName : QString();
        cells[ColText] = r.text;
        cells[ColKey] = r.recordKey;
        cells[ColVisit] = r.visit;
        cells[ColLock] = r.lock;
        cells[ColType] = QString::number(Type);
        Rows.append({cells, r.rowKey});
    }
    return true;
}

void keptavRepHistCtrl::LoadGrid()
{
    // A load is no user command: an event or a patient committed while one runs (under one of
    // its error boxes) only marks another, which runs once this one has ended.
    if (m_bLoading) {
        m_bReloadPending = true;
        return;
    }
    m_bLoading = true;
    do {
        m_bReloadPending = false;
        loadOnce();
    } while (m_bReloadPending && !m_life.isTerminated());
    m_bLoading = false;
}

void keptavRepHistCtrl::loadOnce()
{
    const int patient = dfn();
    // Signed off, nothing can be read: the patient's rows stay until the next sign-on's REFRESH
    // reads them again, rather than being cleared for a read that cannot be made.
    const modShared::ShownRows::Load load = m_shownRows.before(patient);
    m_bLoadSkipped = load != modShared::ShownRows::Read;
    if (load == modShared::ShownRows::Keep)
        return;
    if (patient == 0) {
        m_shownRows.shownFor(0);
        ClearPatientControls();
        return;
    }
    // Another patient's rows go; this one's cannot be read until the next sign-on.
    if (load == modShared::ShownRows::Drop) {
        m_shownRows.shownFor(0);
        fgData->clear();
        fgData->setRows(1);
        fgData->setRow(-1);
        UpdateControls();
        return;
    }
    // After an error box: a control that ended asks nothing more, and another patient's rows
    // come with the reload that patient's commit marked.
    const auto stopped = [&] { return m_life.isTerminated() || dfn() != patient; };
    const QString loading = QStringLiteral("Loading Personal Health Data");
    SetStatus(loading);
    bool whole = true;
    try {
        const QString dfnText = QString::number(patient);
        const QString sex = HostPatient->Sex();
        const double age = HostPatient->Age();
        const struct
        {
            int type;
            const char *rpc;
            bool single;
            bool offered;
        } kinds[] = {
            {ReproductiveHistory, "TAVREP GET", true, sex == QLatin1String("F")},
            {BirthMeasurements, "TAVBMSR GET", true, age < 7},
            {InfantFeeding, "TAVVIF GET", false, age < 7},
            {FunctionalStatus, "TAVVELD GET", false, true},
            {AsthmaStatus, "TAVVAST GET", false, true},
            {TreatmentContract, "TAVVTXC GET", false, true},
            {Refusal, "TAVREF GET", false, true},
        };
        QList<QPair<QStringList, QString>> rows;
        for (const auto &kind : kinds) {
            // Once the connection has gone (a lost reply, No to reconnecting) nothing more is
            // read: one box has said so.
            if (stopped() || SessionGone())
                break;
            if (kind.offered) {
                const QString argument = kind.type == ReproductiveHistory ? dfnText + QStringLiteral("^^1") : dfnText;
                whole = loadKind(kind.type, QString::fromLatin1(kind.rpc), argument, kind.single, patient, rows) && whole;
            }
        }
        whole = whole && !SessionGone();
        m_bLoadSkipped = !whole;
        // Half read as the connection went, the patient's rows shown before stay: the next
        // sign-on's REFRESH reads them all again.
        if (!stopped() && (whole || m_shownRows.before(patient) != modShared::ShownRows::Keep)) {
            GridRedrawPause pause(*fgData);
            fgData->clear();
            fgData->setRows(1);
            fgData->setColHidden(ColName, false);
            for (const auto &[cells, key] : rows)
                fgData->setRowData(fgData->addRow(cells), key);
            fgData->setColMerge(ColName, true);
            if (fgData->rows() > 1) {
                fgData->setColBold(ColName, true);
                fgData->setColForeColor(ColName, QApplication::palette().color(QPalette::Highlight));
                // Case-sensitive and stable: a kind's rows keep the server's order.
                fgData->sort(ColName, zv::grid::SortOrder::StringAscending);
            }
            // Rows half read are not kept over a later load while signed off.
            m_shownRows.shownFor(whole ? patient : 0);
        }
    } catch (...) {
        if (!m_life.isTerminated())
            ReportError(tavRepHistModule, QStringLiteral("LoadGrid"));
    }
    // The status and the commands come back however the load ended.
    quietly([&] { EndLoadStatus(loading); });
    if (m_life.isTerminated())
        return;
    // Another patient's rows follow, even when nobody's commit asked for them.
    if (dfn() != patient)
        m_bReloadPending = true;
    fitText();
    fgData->setRow(-1);
    UpdateControls();
    HighlightVisitRows();
}

void keptavRepHistCtrl::RefreshGrid()
{
    // During a load this only marks the reload that follows it.
    if (m_bLoading) {
        m_bReloadPending = true;
        return;
    }
    m_selection.save(*fgData);
    LoadGrid();
    if (m_life.isTerminated())
        return;
    m_selection.restore(*fgData);
    UpdateControls();
}

void keptavRepHistCtrl::ClearPatientControls()
{
    RunReported(tavRepHistModule, QStringLiteral("ClearPatientControls"), [&] {
        fgData->clear();
        fgData->setRows(2);
        fgData->setColHidden(ColName, true);
        fgData->setTextMatrix(1, ColText, QStringLiteral("Patient Not Selected"));
        fgData->setRow(-1);
        UpdateControls();
    });
}

QString keptavRepHistCtrl::cell(int Col) const
{
    const int row = fgData->row();
    return row > 0 ? fgData->textMatrix(row, Col) : QString();
}

void keptavRepHistCtrl::UpdateControls()
{
    // An ended control's host objects are gone: nothing asks them.
    if (m_life.isTerminated())
        return;
    const int kind = cboType->currentIndex() >= 0 ? cboType->currentData().toInt() : 0;
    // The readiness test is asked at every evaluation, whatever the kind.
    const bool ready = modShared::PrepareEncounter(12);
    const bool withoutVisit = kind == ReproductiveHistory || kind == BirthMeasurements || kind == Refusal;
    cmd[0]->setEnabled(CanEditType(kind, true) && (withoutVisit || ready));
    bool editable = false;
    bool visitDetail = false;
    if (fgData->row() > 0) {
        editable = cell(ColLock) != QLatin1String("1") && CanEditType(cell(ColType).toInt(), true);
        visitDetail = !cell(ColVisit).isEmpty();
    }
    cmd[1]->setEnabled(editable);
    cmd[2]->setEnabled(editable);
    mnuVisitDetail->setEnabled(visitDetail);
    for (int i = 0; i < 3; ++i)
        mnuCmd[i]->setEnabled(cmd[i]->isEnabled());
}

void keptavRepHistCtrl::HighlightVisitRows()
{
    const QString visit = QString::number(HostEncounter ? HostEncounter->VisitIEN() : 0);
    for (int row = 1; row < fgData->rows(); ++row) {
        const bool current = fgData->textMatrix(row, ColVisit) == visit;
        ShowVisitRow(*fgData, row, current, ColText);
    }
}

void keptavRepHistCtrl::LoadRecordTypes()
{
    cboType->blockSignals(true);
    cboType->clear();
    const QString sex = HostPatient ? HostPatient->Sex() : QString();
    const double age = HostPatient ? HostPatient->Age() : 0;
    for (int type : offeredTypes(sex, age)) {
        if (const RecordTypeInfo *info = recordType(type))
            AddRecordType(type, info->listName);
    }
    AddRecordType(NoRecordType, prompt);
    cboType->blockSignals(false);
    cboType->setCurrentIndex(cboType->findData(NoRecordType));
    UpdateControls();
}

void keptavRepHistCtrl::AddRecordType(int Type, const QString &Name)
{
    if (dfn() == 0 || (Type != NoRecordType && !CanEditType(Type, true)))
        return;
    // The list keeps its entries sorted, as a sorted list box does: the prompt stands first.
    int at = 0;
    while (at < cboType->count() && QString::compare(cboType->itemText(at), Name, Qt::CaseInsensitive) < 0)
        ++at;
    cboType->insertItem(at, Name, Type);
}

void keptavRepHistCtrl::mnuVisitDetail_Click()
{
    RunReported(tavRepHistModule, QStringLiteral("mnuVisitDetail_Click"), [&] {
        const QString visit = cell(ColVisit);
        if (!visit.isEmpty())
            VisitDetail(visit);
    });
}

void keptavRepHistCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    quietly([this] { layoutControls(); });
}

void keptavRepHistCtrl::layoutControls()
{
    if (height() <= 0)
        return;
    const auto px = [this](int twips) { return TwipsToPixels(this, twips); };
    PlaceIconAndTitle(this, AppIcon, lblTitle, 30);
    PlaceCommandButtons(this, {cmd[2], cmd[1], cmd[0]}, 80, 360);
    const int comboWidth = std::max(cboType->sizeHint().width(), px(2400));
    cboType->setGeometry(cmd[0]->x() - px(50) - comboWidth, px(80), comboWidth, px(360));
    PlaceGridUnderStrip(this, fgData);
    fitText();
}

void keptavRepHistCtrl::fitText()
{
    // The text takes the width beside the names, and each row the height of its wrapped text.
    quietly([this] {
        const int beside = fgData->width() - 2 * fgData->frameWidth() - fgData->columnWidth(ColName)
            - fgData->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        if (beside > 0)
            fgData->setColWidth(ColText, fgData->pixelsToTwips(beside));
        fgData->fitRowHeights(ColName, ColText);
    });
}

void keptavRepHistCtrl::Terminate()
{
    // Every name this control registered goes, and only its own forms close; another
    // control's stay with it.
    if (m_life.terminate(m_events, m_forms))
        m_bShown = false;
}

} // namespace KEPtavRepHist
