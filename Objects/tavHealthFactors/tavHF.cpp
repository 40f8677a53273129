#include "Objects/tavHealthFactors/tavHF.h"

#include "Objects/shared/control/CommandStrip.h"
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

} // namespace

tavHF::tavHF(QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<SessionSink<tavHF>>(this))
    , m_patientNames(m_events, QStringLiteral("TKC."), {QStringLiteral("HF")}, ContextEventNames::NamesForZero)
{
    setObjectName(QStringLiteral("tavHF"));

    AppIcon = CreateAppIcon(this, QStyle::SP_DialogYesButton, true);
    lbl0 = CreateTitle(this, QStringLiteral("lbl(0)"), QStringLiteral("Health Factors"), font(), 9.75);
    cmd = CreateCommandButtons(this, {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")});
    cmd[CmdAdd]->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    cmd[CmdEdit]->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    fgData = CreateDataGrid(this, true);

    mnuContextPopup = CreateContextMenu(this);
    mnuCmd = AddMenuCommands(mnuContextPopup, {QStringLiteral("&Add Health Factor"), QStringLiteral("&Edit Health Factor"),
                                               QStringLiteral("&Delete Health Factor")});
    mnuContextPopup->addSeparator();
    mnuVisitDetail = AddMenuCommand(mnuContextPopup, QStringLiteral("mnuVisitDetail"), QStringLiteral("Display &Visit Detail"));

    setMinimumSize(TwipsToPixels(this, MinWidth), TwipsToPixels(this, MinHeight));
    resize(TwipsToPixels(this, 7110), TwipsToPixels(this, 1800));
    setTabOrder(cmd[0], cmd[1]);
    setTabOrder(cmd[1], cmd[2]);
    setTabOrder(cmd[2], fgData);

    ConnectCommands(this, cmd, mnuCmd, [this](int i) { mnuCmd_Click(i); });
    connect(mnuVisitDetail, &QAction::triggered, this, zv::ui::guarded([this](bool) { mnuVisitDetail_Click(); }));
    ConnectGridUpdates(this, fgData, m_selection, [this] { UpdateControls(); });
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
    m_life.initialize(tavHFModule, [this] {
        CheckSecurity(QStringLiteral("TAV DISABLE HF EDITING"), QString());
        AppIcon->setToolTip(VersionText());
        SetupGrid();
    });
}

void tavHF::SetupGrid()
{
    RunReported(tavHFModule, QStringLiteral("SetupGrid"), [&] {
        SetUpGridColumns(*fgData, columns);
    });
}

void tavHF::Show()
{
    m_life.run(tavHFModule, QStringLiteral("UserControl_Show"), [&] {
        m_bShown = true;
        m_events.add(RefreshEvent);
        PatientCommitted();
    });
}

void tavHF::setHideButtons(bool Value)
{
    m_bHideButtons = Value;
    for (QPushButton *b : cmd)
        b->setVisible(!Value);
}

void tavHF::PatientCommitted()
{
    if (!m_bShown)
        return;
    m_life.run(tavHFModule, QStringLiteral("ILYS_PatientEvents_Committed"), [&] {
        m_patientNames.follow(HostPatient ? HostPatient->DFN() : 0);
        LoadGrid();
    });
}

void tavHF::EncounterCommitted()
{
    if (!m_life.isTerminated() && m_bShown)
        HighlightVisitRows();
}

void tavHF::EventCallback(const QString &EventType, const QString &)
{
    m_life.run(tavHFModule, QStringLiteral("ILYS_SessionEvents_EventCallback"), [&] {
        // The patient's name exactly, letter case too; "REFRESH" in any case.
        if (m_patientNames.isName(EventType) || IsRefreshEvent(EventType))
            RefreshGrid();
    });
}

void tavHF::LoadGrid()
{
    m_life.run(tavHFModule, QStringLiteral("LoadGrid"), [&] {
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
    });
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
    m_life.run(tavHFModule, QStringLiteral("mnuCmd_Click"), [&] {
        // The enabled commands are the guard: nothing asks for rights again.
        if (Index < 0 || Index > 2 || !mnuCmd[Index]->isEnabled())
            return;
        if (Index == CmdAdd)
            Add();
        else if (Index == CmdEdit)
            Edit();
        else
            Delete();
    });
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
    RunReported(tavHFModule, QStringLiteral("mnuVisitDetail_Click"), [&] {
        const QString visit = cell(ColVisitIen);
        if (!visit.isEmpty())
            VisitDetail(visit);
    });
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
    PlaceIconAndTitle(this, AppIcon, lbl0, 120);
    PlaceCommandButtons(this, {cmd[CmdDelete], cmd[CmdEdit], cmd[CmdAdd]}, 90, 345);
    PlaceGridUnderStrip(this, fgData);
}

void tavHF::Terminate()
{
    // (Following DFN 0 here would register "TKC.0.HF".)
    m_life.terminate(m_events, m_forms);
}

} // namespace KepTavHealthFactors
