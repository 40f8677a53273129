#include "Objects/tavProceduresViewer/tavProcView.h"

#include "Objects/shared/control/CommandStrip.h"
#include "Objects/shared/control/GridColumn.h"
#include "Objects/shared/control/GridRedrawPause.h"
#include "Objects/shared/control/GridRowCommands.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/modShared.h"
#include "Objects/tavProceduresViewer/HistoricalTypeIndex.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

namespace KepTavProceduresViewer {

using namespace modShared;

namespace {

constexpr Qt::Alignment centred = Qt::AlignCenter;
constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
const QString typeParam = QStringLiteral("CptHistory-cboType");
const QColor activeVisitColor(0, 0, 255);

const GridColumn columns[tavProcView::ColumnCount] = {
    {QStringLiteral("Visit Date"), 1000, left, false, true},
    {QStringLiteral("CPT Code"), 700, centred},
    {QStringLiteral("Description"), 2000},
    {QStringLiteral("Facility"), 1000},
    {QStringLiteral("Qty"), 1000, centred},
    {QStringLiteral("Diagnosis"), 1000},
    {QStringLiteral("Prim"), 500, centred},
    {QStringLiteral("Modifier 1"), 1000},
    {QStringLiteral("Modifier 2"), 1000},
    {QStringLiteral("Narrative"), 0, {}, true},
    {QStringLiteral("V CPT IEN"), 0, {}, true},
    {QStringLiteral("Visit IEN"), 0, {}, true},
    {QStringLiteral("CPT IEN"), 0, {}, true},
    {QStringLiteral("V File Type"), 0, {}, true},
    {QStringLiteral("Locked"), 0, {}, true},
};

// The stored filter index; anything the filter cannot take counts as its first entry.
int storedTypeIndex()
{
    bool ok = false;
    const int index = GetUserParam(typeParam, QStringLiteral("0")).trimmed().toInt(&ok);
    return ok && index >= 0 && index < HistoricalTypeCount ? index : TypeSurgical;
}

} // namespace

tavProcView::tavProcView(QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<SessionSink<tavProcView>>(this))
    , m_patientNames(m_events, QStringLiteral("TKC."),
                     {QStringLiteral("CPT"), QStringLiteral("TC"), QStringLiteral("PRC"), QStringLiteral("DEN")})
{
    setObjectName(QStringLiteral("tavProcView"));

    AppIcon = CreateAppIcon(this, QStyle::SP_FileDialogDetailedView, true);
    lbl = CreateTitle(this, QStringLiteral("lbl"), QStringLiteral("Historical &Services"), font(), font().pointSizeF() * 1.2);
    cboType = new QComboBox(this);
    cboType->setObjectName(QStringLiteral("cboType"));
    lbl->setBuddy(cboType);
    cmdAddProcedure = CreateCommandButton(this, QStringLiteral("cmdAddProcedure"), QStringLiteral("Add to &Current Visit"));
    cmd = CreateCommandButtons(this, {QStringLiteral("Add"), QStringLiteral("Edit"), QStringLiteral("&Delete")});
    cmd[CmdEdit]->setVisible(false);
    fgData = CreateDataGrid(this, true);

    mnuContextPopup = CreateContextMenu(this);
    mnuAddProcedure = AddMenuCommand(mnuContextPopup, QStringLiteral("mnuAddProcedure"), QStringLiteral("&Add to Current Visit"));
    mnuContextPopup->addSeparator();
    mnuCmd = AddMenuCommands(mnuContextPopup, {QStringLiteral("&Add Historical Procedure"), QStringLiteral("&Edit Historical Procedure"),
                                               QStringLiteral("&Delete Historical Procedure")});
    mnuCmd[CmdEdit]->setVisible(false);
    mnuContextPopup->addSeparator();
    mnuVisitDetail = AddMenuCommand(mnuContextPopup, QStringLiteral("mnuVisitDetail"), QStringLiteral("&View Visit Detail"));

    resize(TwipsToPixels(this, 9000), TwipsToPixels(this, 2400));
    setTabOrder(cboType, cmdAddProcedure);
    setTabOrder(cmdAddProcedure, cmd[CmdAdd]);
    setTabOrder(cmd[CmdAdd], cmd[CmdDelete]);
    setTabOrder(cmd[CmdDelete], fgData);

    ConnectCommands(this, cmd, mnuCmd, [this](int i) { cmd_Click(i); });
    using zv::ui::guarded;
    connect(cmdAddProcedure, &QPushButton::clicked, this, guarded([this](bool) { cmdAddProcedure_Click(); }));
    connect(mnuAddProcedure, &QAction::triggered, this, guarded([this](bool) { cmdAddProcedure_Click(); }));
    connect(mnuVisitDetail, &QAction::triggered, this, guarded([this](bool) { mnuVisitDetail_Click(); }));
    connect(cboType, &QComboBox::currentIndexChanged, this, guarded([this](int) { cboType_Click(); }));
    ConnectGridUpdates(this, fgData, m_selection, [this] { UpdateControls(); });
    auto *rowCommands = new GridRowCommands(fgData, tavProcViewModule);
    // Enter and a double click run the hidden Edit, which is never enabled.
    rowCommands->setEdit([this] {
        if (cmd[CmdEdit]->isEnabled())
            cmd_Click(CmdEdit);
    });
    rowCommands->setContextMenu(mnuContextPopup, [this] { UpdateControls(); }, [this] { return !m_life.isTerminated(); });
}

tavProcView::~tavProcView()
{
    try {
        Terminate();
    } catch (...) {
    }
}

void tavProcView::Initialize()
{
    m_life.initialize(tavProcViewModule, [this] {
        CheckSecurity(QStringLiteral("TAV DISABLE CPT EDITING"), QStringLiteral("TAVZ VCPT EDIT"));
        AppIcon->setToolTip(VersionText());
        m_bAllowAddProcedure = true;
        SetupGrid();
    });
}

void tavProcView::SetupGrid()
{
    RunReported(tavProcViewModule, QStringLiteral("SetupGrid"), [&] {
        SetUpGridColumns(*fgData, columns);
        {
            const QSignalBlocker quiet(cboType);
            cboType->clear();
            for (int i = 0; i < HistoricalTypeCount; ++i)
                cboType->addItem(HistoricalTypeText(i));
            cboType->setCurrentIndex(storedTypeIndex());
        }
        // Setting the index is a choice of the filter: not shown yet, it only stores it.
        cboType_Click();
    });
}

void tavProcView::Show()
{
    m_life.run(tavProcViewModule, QStringLiteral("UserControl_Show"), [&] {
        m_bShown = true;
        m_events.add(RefreshEvent);
        PatientCommitted();
    });
}

void tavProcView::setHideButtons(bool Value)
{
    m_bHideButtons = Value;
    cmd[CmdAdd]->setVisible(!Value);
    cmd[CmdDelete]->setVisible(!Value);
    cmdAddProcedure->setVisible(!Value);
}

void tavProcView::cboType_Click()
{
    m_life.run(tavProcViewModule, QStringLiteral("cboType_Click"), [&] {
        if (m_bShown)
            LoadGrid();
        SetUserParam(typeParam, QString::number(cboType->currentIndex()));
    });
}

void tavProcView::LoadGrid()
{
    m_life.run(tavProcViewModule, QStringLiteral("LoadGrid"), [&] {
        fgData->setRows(1);
        UpdateControls();
        const int dfn = HostPatient ? HostPatient->DFN() : 0;
        if (dfn == 0)
            return;
        SetStatus(QStringLiteral("Loading Historical Procedures"));
        const QString reply = RunRPCText(QStringLiteral("TAVVCPT GET"),
                                         QStringLiteral("%1^250^^%2").arg(dfn).arg(cboType->currentText()));
        SetStatus(QString());
        if (m_life.isTerminated() || reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        const int visit = HostEncounter ? HostEncounter->VisitIEN() : 0;
        const QString visitText = visit > 0 ? QString::number(visit) : QString();
        {
            const GridRedrawPause pause(*fgData);
            for (const HistoricalServiceRecord &record : HistoricalServiceRecord::fromReply(reply)) {
                const int row = fgData->addRow(record.columns);
                fgData->setRowData(row, record.key());
                const bool active = !visitText.isEmpty() && record.columns[ColVisitIen] == visitText;
                fgData->setCellForeColor(row, -1, active ? activeVisitColor : QColor(Qt::black));
            }
            fgData->autoSize(ColVisitDate, ColModifier2);
            if (fgData->rows() > 1)
                fgData->sort(ColVisitDate, zv::grid::SortOrder::GenericDescending);
            fgData->setRow(-1);
        }
        UpdateControls();
    });
}

QString tavProcView::cell(int Col) const
{
    const int row = fgData->row();
    return row > 0 ? fgData->textMatrix(row, Col) : QString();
}

bool tavProcView::findAgain(const QString &Key)
{
    return !m_life.isTerminated() && FindRowAgain(*fgData, Key) > 0;
}

void tavProcView::UpdateControls()
{
    if (m_life.isTerminated())
        return;
    const bool patient = HostPatient && HostPatient->DFN() > 0;
    const bool add = patient && CanEdit(true);
    bool remove = false;
    bool toVisit = false;
    bool detail = false;
    if (fgData->row() > 0) {
        remove = add && cell(ColLocked) != QLatin1String("1");
        detail = !cell(ColVisitIen).isEmpty();
        // The host is asked last, and only about a row that may go onto the visit.
        toVisit = patient && !cell(ColCptIen).isEmpty() && CanEdit(true) && HostEncounter && HostEncounter->Prepare(12);
    }
    if (m_life.isTerminated())
        return;
    cmd[CmdAdd]->setEnabled(add);
    cmd[CmdDelete]->setEnabled(remove);
    cmdAddProcedure->setEnabled(toVisit);
    mnuCmd[CmdAdd]->setEnabled(add);
    mnuCmd[CmdDelete]->setEnabled(remove);
    mnuAddProcedure->setEnabled(toVisit);
    mnuVisitDetail->setEnabled(detail);
}

void tavProcView::PatientCommitted()
{
    if (!m_bShown)
        return;
    m_life.run(tavProcViewModule, QStringLiteral("ILYS_PatientEvents_Committed"), [&] {
        m_patientNames.follow(HostPatient ? HostPatient->DFN() : 0);
        LoadGrid();
    });
}

void tavProcView::EncounterCommitted()
{
    // The rows keep their colours until the next load.
    if (!m_life.isTerminated())
        UpdateControls();
}

void tavProcView::EventCallback(const QString &EventType, const QString &)
{
    m_life.run(tavProcViewModule, QStringLiteral("ILYS_SessionEvents_EventCallback"), [&] {
        // Any name of the patient's prefix counts, not only the four registered.
        if (m_patientNames.hasPrefix(EventType) || IsRefreshEvent(EventType))
            RefreshGrid();
    });
}

void tavProcView::RefreshGrid()
{
    m_selection.save(*fgData);
    LoadGrid();
    if (m_life.isTerminated())
        return;
    m_selection.restore(*fgData);
    UpdateControls();
}

void tavProcView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    try {
        layoutControls();
    } catch (...) {
    }
}

void tavProcView::layoutControls()
{
    if (height() <= 0)
        return;
    const auto px = [this](int twips) { return TwipsToPixels(this, twips); };
    PlaceIconAndTitle(this, AppIcon, lbl, 105);
    const int comboLeft = qMax(px(2640), lbl->geometry().right() + px(120));
    cboType->setGeometry(comboLeft, px(90), px(2145), qMax(cboType->sizeHint().height(), px(315)));
    const int buttonHeight = px(360);
    cmdAddProcedure->setGeometry(cboType->geometry().right() + px(225), px(90),
                                 qMax(px(1545), cmdAddProcedure->sizeHint().width()), buttonHeight);
    PlaceCommandButtons(this, {cmd[CmdDelete], cmd[CmdAdd]}, 90, 360);
    PlaceGridUnderStrip(this, fgData);
}

void tavProcView::Terminate()
{
    if (!m_life.terminate(m_events, m_forms))
        return;
    // The names went with the rest: the prefix goes too.
    try {
        m_patientNames.follow(0);
    } catch (...) {
    }
}

} // namespace KepTavProceduresViewer
