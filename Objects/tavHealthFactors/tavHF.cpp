#include "Objects/tavHealthFactors/tavHF.h"

#include "Objects/shared/control/GridColumn.h"
#include "Objects/shared/control/GridRedrawPause.h"
#include "Objects/shared/control/GridRowCommands.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/frmAddHF.h"
#include "Objects/shared/modShared.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>

namespace KepTavHealthFactors {

using namespace modShared;

namespace {

constexpr Qt::Alignment centred = Qt::AlignCenter;
constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
const QColor activeVisitColor(0, 0, 255);
constexpr int MinWidth = 4100, MinHeight = 600;

const GridColumn columns[tavHF::ColumnCount] = {
    {QStringLiteral("Visit Date"), 1000, left, false, true},
    {QStringLiteral("Health Factor"), 2000},
    {QStringLiteral("Category"), 1000},
    {QStringLiteral("Qty"), 0, centred, true},
    {QStringLiteral("Severity"), 0, {}, true},
    {QStringLiteral("Visit IEN"), 0, {}, true},
    {QStringLiteral("vHF IEN"), 0, {}, true},
    {QStringLiteral("HF ien"), 0, {}, true},
    {QStringLiteral("Comment")},
    {QStringLiteral("Refusal IEN"), 0, {}, true},
};

QPushButton *commandButton(QWidget *parent, int index, const QString &caption, QStyle::StandardPixmap icon)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QStringLiteral("cmd(%1)").arg(index));
    if (icon != QStyle::SP_CustomBase)
        b->setIcon(parent->style()->standardIcon(icon));
    b->setEnabled(false);
    b->setAutoDefault(false);
    return b;
}

} // namespace

tavHF::tavHF(QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<SessionSink<tavHF>>(this))
    , m_patientNames(m_events, QStringLiteral("TKC."), {QStringLiteral("HF")}, ContextEventNames::NamesForZero)
{
    setObjectName(QStringLiteral("tavHF"));

    AppIcon = new QLabel(this);
    AppIcon->setObjectName(QStringLiteral("AppIcon"));
    AppIcon->setScaledContents(true);
    AppIcon->setPixmap(style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(TwipsToPixels(this, 480)));
    lbl0 = new QLabel(QStringLiteral("Health Factors"), this);
    lbl0->setObjectName(QStringLiteral("lbl(0)"));
    QFont bold = font();
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    lbl0->setFont(bold);
    cmd << commandButton(this, 0, QStringLiteral("&Add"), QStyle::SP_FileDialogNewFolder)
        << commandButton(this, 1, QStringLiteral("&Edit"), QStyle::SP_FileDialogDetailedView)
        << commandButton(this, 2, QStringLiteral("&Delete"), QStyle::SP_CustomBase);
    fgData = new zv::grid::Grid(this);
    fgData->setObjectName(QStringLiteral("fgData"));
    fgData->setEditable(false);
    fgData->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgData->setSelectionMode(QAbstractItemView::SingleSelection);

    mnuContextPopup = new QMenu(this);
    mnuContextPopup->setObjectName(QStringLiteral("mnuContextPopup"));
    const char *const captions[] = {"&Add Health Factor", "&Edit Health Factor", "&Delete Health Factor"};
    for (int i = 0; i < 3; ++i) {
        QAction *a = mnuContextPopup->addAction(QString::fromLatin1(captions[i]));
        a->setObjectName(QStringLiteral("mnuCmd(%1)").arg(i));
        a->setEnabled(false);
        mnuCmd << a;
    }
    mnuContextPopup->addSeparator();
    mnuVisitDetail = mnuContextPopup->addAction(QStringLiteral("Display &Visit Detail"));
    mnuVisitDetail->setObjectName(QStringLiteral("mnuVisitDetail"));
    mnuVisitDetail->setEnabled(false);

    setMinimumSize(TwipsToPixels(this, MinWidth), TwipsToPixels(this, MinHeight));
    resize(TwipsToPixels(this, 7110), TwipsToPixels(this, 1800));
    setTabOrder(cmd[0], cmd[1]);
    setTabOrder(cmd[1], cmd[2]);
    setTabOrder(cmd[2], fgData);

    using zv::ui::guarded;
    for (int i = 0; i < 3; ++i) {
        connect(cmd[i], &QPushButton::clicked, this, guarded([this, i](bool) { mnuCmd_Click(i); }));
        connect(mnuCmd[i], &QAction::triggered, this, guarded([this, i](bool) { mnuCmd_Click(i); }));
    }
    connect(mnuVisitDetail, &QAction::triggered, this, guarded([this](bool) { mnuVisitDetail_Click(); }));
    connect(fgData, &zv::grid::Grid::currentCellChanged, this, guarded([this](int, int) { UpdateControls(); }));
    connect(fgData, &zv::grid::Grid::afterSort, this, guarded([this](int col, zv::grid::SortOrder order) {
                m_selection.setUserSort(col, order);
                UpdateControls();
            }));
    auto *rowCommands = new GridRowCommands(fgData, tavHFModule);
    rowCommands->setEdit([this] {
        if (mnuCmd[CmdEdit]->isEnabled())
            mnuCmd_Click(CmdEdit);
    });
    rowCommands->setContextMenu(mnuContextPopup, [this] { UpdateControls(); }, [this] { return !m_life.isTerminated(); });
}

tavHF::~tavHF()
{
    try {
        Terminate();
    } catch (...) {
    }
}

void tavHF::Initialize()
{
    // Guarded, unlike the control it follows: a failing first call must not leave the host
    // with an exception from the control's creation.
    try {
        m_life.holdObjects();
        CheckSecurity(QStringLiteral("TAV DISABLE HF EDITING"), QString());
        AppIcon->setToolTip(VersionText());
        SetupGrid();
    } catch (...) {
        ReportError(tavHFModule, QStringLiteral("UserControl_Initialize"));
    }
    m_life.connectContext();
}

void tavHF::SetupGrid()
{
    try {
        SetUpGridColumns(*fgData, columns);
    } catch (...) {
        ReportError(tavHFModule, QStringLiteral("SetupGrid"));
    }
}

void tavHF::Show()
{
    if (m_life.isTerminated())
        return;
    try {
        m_bShown = true;
        m_events.add(RefreshEvent);
        PatientCommitted();
    } catch (...) {
        ReportError(tavHFModule, QStringLiteral("UserControl_Show"));
    }
}

void tavHF::setHideButtons(bool Value)
{
    m_bHideButtons = Value;
    for (QPushButton *b : cmd)
        b->setVisible(!Value);
}

void tavHF::PatientCommitted()
{
    if (m_life.isTerminated() || !m_bShown)
        return;
    try {
        m_patientNames.follow(HostPatient ? HostPatient->DFN() : 0);
        LoadGrid();
    } catch (...) {
        ReportError(tavHFModule, QStringLiteral("ILYS_PatientEvents_Committed"));
    }
}

void tavHF::EncounterCommitted()
{
    if (!m_life.isTerminated() && m_bShown)
        HighlightVisitRows();
}

void tavHF::EventCallback(const QString &EventType, const QString &)
{
    if (m_life.isTerminated())
        return;
    try {
        // The patient's name exactly, letter case too; "REFRESH" in any case.
        if (m_patientNames.isName(EventType) || IsRefreshEvent(EventType))
            RefreshGrid();
    } catch (...) {
        ReportError(tavHFModule, QStringLiteral("ILYS_SessionEvents_EventCallback"));
    }
}

void tavHF::LoadGrid()
{
    if (m_life.isTerminated())
        return;
    try {
        fgData->setRows(1);
        UpdateControls();
        const int dfn = HostPatient ? HostPatient->DFN() : 0;
        if (dfn == 0)
            return;
        SetStatus(QStringLiteral("Loading Health Factors"));
        const QString reply = RunRPCText(QStringLiteral("TAVVHF GET"), QString::number(dfn));
        SetStatus(QString());
        if (m_life.isTerminated() || reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        {
            const GridRedrawPause pause(*fgData);
            for (const HealthFactorRecord &record : HealthFactorRecord::fromReply(reply)) {
                const int row = fgData->addRow(record.columns);
                fgData->setRowData(row, record.key());
            }
            fgData->autoSize(ColVisitDate, ColHealthFactor);
            // Newest visit first, as the other lists of the patient.
            if (fgData->rows() > 1)
                fgData->sort(ColVisitDate, zv::grid::SortOrder::GenericDescending);
            fgData->setRow(-1);
        }
        UpdateControls();
        HighlightVisitRows();
    } catch (...) {
        ReportError(tavHFModule, QStringLiteral("LoadGrid"));
    }
}

void tavHF::HighlightVisitRows()
{
    const int visit = HostEncounter ? HostEncounter->VisitIEN() : 0;
    const QString visitText = visit > 0 ? QString::number(visit) : QString();
    for (int row = 1; row < fgData->rows(); ++row) {
        const bool active = !visitText.isEmpty() && fgData->textMatrix(row, ColVisitIen) == visitText;
        fgData->setCellForeColor(row, -1, active ? activeVisitColor : QColor(Qt::black));
    }
    UpdateControls();
}

QString tavHF::cell(int Col) const
{
    const int row = fgData->row();
    return row > 0 ? fgData->textMatrix(row, Col) : QString();
}

bool tavHF::findAgain(const QString &Key)
{
    return !m_life.isTerminated() && FindRowAgain(*fgData, Key) > 0;
}

void tavHF::UpdateControls()
{
    if (m_life.isTerminated())
        return;
    const bool patient = HostPatient && HostPatient->DFN() > 0;
    const bool add = patient && CanEdit(true) && HostEncounter && HostEncounter->Prepare(12);
    if (m_life.isTerminated())
        return;
    const bool row = fgData->row() > 0;
    const bool edit = row && patient && cell(ColRefusalIen) != QLatin1String("1") && CanEdit(true);
    cmd[CmdAdd]->setEnabled(add);
    cmd[CmdEdit]->setEnabled(edit);
    cmd[CmdDelete]->setEnabled(edit);
    for (int i = 0; i < 3; ++i)
        mnuCmd[i]->setEnabled(cmd[i]->isEnabled());
    mnuVisitDetail->setEnabled(row);
}

void tavHF::RefreshGrid()
{
    m_selection.save(*fgData);
    LoadGrid();
    if (m_life.isTerminated())
        return;
    m_selection.restore(*fgData);
    UpdateControls();
}

void tavHF::mnuCmd_Click(int Index)
{
    if (m_life.isTerminated())
        return;
    try {
        // The enabled commands are the guard: nothing asks for rights again.
        if (Index < 0 || Index > 2 || !mnuCmd[Index]->isEnabled())
            return;
        if (Index == CmdAdd)
            Add();
        else if (Index == CmdEdit)
            Edit();
        else
            Delete();
    } catch (...) {
        ReportError(tavHFModule, QStringLiteral("mnuCmd_Click"));
    }
}

void tavHF::Add()
{
    QPointer<frmAddHF> form = new frmAddHF(this);
    const auto unload = qScopeGuard([&form] { delete form.data(); });
    form->m_bHealthFactorsOnly = true;
    m_forms.run(*form);
}

void tavHF::Edit()
{
    const QString key = CurrentRowKey(*fgData);
    if (key.isEmpty())
        return;
    QPointer<frmAddHF> form = new frmAddHF(this);
    const auto unload = qScopeGuard([&form] { delete form.data(); });
    form->m_bHealthFactorsOnly = true;
    form->setWindowTitle(QStringLiteral("Edit Health Factor"));
    form->m_sVisit = cell(ColVisitIen);
    form->m_sVHFien = cell(ColVhfIen);
    form->m_sHFType = fgData->displayText(fgData->row(), ColHealthFactor);
    form->txtComment->setPlainText(cell(ColComment));
    // The entry stays current through the reload its save brings.
    m_selection.keep(key);
    m_forms.run(*form);
}

void tavHF::Delete()
{
    const QString key = CurrentRowKey(*fgData);
    if (key.isEmpty())
        return;
    if (!ConfirmBox(QStringLiteral("Are you sure you wish to delete the health factor?"), QStringLiteral("Delete Health Factor?")))
        return;
    // The list may have reloaded behind the question: the entry is found again by its key.
    if (!findAgain(key))
        return;
    const RpcReply reply = RunRPCReply(QStringLiteral("TAVVHF DEL"), cell(ColVhfIen));
    if (!reply.failed)
        CheckRPCError(reply.text, QString());
}

void tavHF::mnuVisitDetail_Click()
{
    try {
        const QString visit = cell(ColVisitIen);
        if (!visit.isEmpty())
            VisitDetail(visit);
    } catch (...) {
        ReportError(tavHFModule, QStringLiteral("mnuVisitDetail_Click"));
    }
}

void tavHF::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    try {
        layoutControls();
    } catch (...) {
    }
}

void tavHF::layoutControls()
{
    if (height() <= 0)
        return;
    const auto px = [this](int twips) { return TwipsToPixels(this, twips); };
    AppIcon->setGeometry(px(30), px(30), px(480), px(480));
    lbl0->move(px(600), px(120));
    lbl0->adjustSize();
    const int buttonWidth = px(675), buttonHeight = px(345);
    const int left2 = width() - px(60) - buttonWidth;
    const int left1 = left2 - px(30) - buttonWidth;
    const int left0 = left1 - px(30) - buttonWidth;
    cmd[CmdDelete]->setGeometry(left2, px(90), buttonWidth, buttonHeight);
    cmd[CmdEdit]->setGeometry(left1, px(90), buttonWidth, buttonHeight);
    cmd[CmdAdd]->setGeometry(left0, px(90), buttonWidth, buttonHeight);
    const int gridHeight = qMax(0, height() - (px(30) + px(480) + px(20)));
    fgData->setGeometry(0, height() - gridHeight, width(), gridHeight);
}

void tavHF::Terminate()
{
    if (!m_life.markTerminated())
        return;
    // Every name this control registered goes, and only the forms it opened close.
    // (Following DFN 0 here would register "TKC.0.HF".)
    m_events.removeAll();
    m_life.disconnectContext();
    m_forms.closeAll();
    m_life.releaseObjects();
}

} // namespace KepTavHealthFactors
