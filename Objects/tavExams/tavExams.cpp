#include "Objects/tavExams/tavExams.h"

#include "Objects/shared/control/CommandStrip.h"
#include "Objects/shared/control/GridColumn.h"
#include "Objects/shared/control/GridRedrawPause.h"
#include "Objects/shared/control/GridRowCommands.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/modShared.h"
#include "Objects/tavExams/frmAddExam.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>

namespace KepTavExams {

using namespace modShared;

namespace {

constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
const QColor activeVisitColor(0, 0, 255);
constexpr int MinWidth = 4100, MinHeight = 600;

const GridColumn columns[tavExams::ColumnCount] = {
    {QStringLiteral("Visit Date"), 1000, left, false, true},
    {QStringLiteral("Exams"), 5000},
    {QStringLiteral("Result")},
    {QStringLiteral("Comments")},
    {QStringLiteral("Provider")},
    {QStringLiteral("Location")},
    {QStringLiteral("VExam IEN"), 0, {}, true},
    {QStringLiteral("VisitIEN"), 0, {}, true},
    {QStringLiteral("Exam IEN"), 0, {}, true},
    {QStringLiteral("Loc IEN"), 0, {}, true},
    {QStringLiteral("Prv IEN"), 0, {}, true},
    {QStringLiteral("V Cat"), 0, {}, true},
    {QStringLiteral("Locked"), 0, {}, true},
};

} // namespace

tavExams::tavExams(QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<SessionSink<tavExams>>(this))
    , m_examNames(m_events, QStringLiteral("TKC."), {QStringLiteral("XAM")}, ContextEventNames::NamesForZero)
    , m_refusalNames(m_events, QStringLiteral("REFUSAL."), {QStringLiteral("EXAM")}, ContextEventNames::NamesForZero)
{
    setObjectName(QStringLiteral("tavExams"));

    AppIcon = CreateAppIcon(this, QStyle::SP_DialogYesButton, true);
    lbl2 = CreateTitle(this, QStringLiteral("lbl(2)"), QStringLiteral("Exams"), font(), 9.75);
    cmd = CreateCommandButtons(this, {QStringLiteral("&Add"), QStringLiteral("&Edit"), QStringLiteral("&Delete")});
    cmd[CmdAdd]->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    cmd[CmdEdit]->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    fgData = CreateDataGrid(this, true);

    mnuContextPopup = CreateContextMenu(this);
    mnuCmd = AddMenuCommands(mnuContextPopup, {QStringLiteral("&Add Patient Exam"), QStringLiteral("&Edit Patient Exam"),
                                               QStringLiteral("&Delete Patient Exam")});
    mnuContextPopup->addSeparator();
    mnuVisitDetail = AddMenuCommand(mnuContextPopup, QStringLiteral("mnuVisitDetail"), QStringLiteral("Display &Visit Detail"));

    setMinimumSize(TwipsToPixels(this, MinWidth), TwipsToPixels(this, MinHeight));
    resize(TwipsToPixels(this, 6780), TwipsToPixels(this, 1470));
    setTabOrder(cmd[0], cmd[1]);
    setTabOrder(cmd[1], cmd[2]);
    setTabOrder(cmd[2], fgData);

    ConnectCommands(this, cmd, mnuCmd, [this](int i) { mnuCmd_Click(i); });
    connect(mnuVisitDetail, &QAction::triggered, this, zv::ui::guarded([this](bool) { mnuVisitDetail_Click(); }));
    ConnectGridUpdates(this, fgData, m_selection, [this] { UpdateControls(); });
    auto *rowCommands = new GridRowCommands(fgData, tavExamsModule);
    rowCommands->setEdit([this] {
        if (mnuCmd[CmdEdit]->isEnabled())
            mnuCmd_Click(CmdEdit);
    });
    rowCommands->setContextMenu(mnuContextPopup, [this] { UpdateControls(); }, [this] { return !m_life.isTerminated(); });
}

tavExams::~tavExams()
{
    try {
        Terminate();
    } catch (...) {
    }
}

void tavExams::Initialize()
{
    m_life.initialize(tavExamsModule, [this] {
        CheckSecurity(QStringLiteral("TAV DISABLE EXAM EDITING"), QString());
        AppIcon->setToolTip(VersionText());
        SetupGrid();
    });
}

void tavExams::SetupGrid()
{
    RunReported(tavExamsModule, QStringLiteral("SetupGrid"), [&] {
        SetUpGridColumns(*fgData, columns);
    });
}

void tavExams::Show()
{
    m_life.run(tavExamsModule, QStringLiteral("UserControl_Show"), [&] {
        m_bShown = true;
        m_events.add(RefreshEvent);
        PatientCommitted();
    });
}

void tavExams::setHideButtons(bool Value)
{
    m_bHideButtons = Value;
    for (QPushButton *b : cmd)
        b->setVisible(!Value);
}

void tavExams::PatientCommitted()
{
    if (!m_bShown)
        return;
    m_life.run(tavExamsModule, QStringLiteral("ILYS_PatientEvents_Committed"), [&] {
        const int dfn = HostPatient ? HostPatient->DFN() : 0;
        m_examNames.follow(dfn);
        m_refusalNames.follow(dfn);
        LoadExams();
    });
}

// Only the colours change: the list and the commands stay as they are.
void tavExams::EncounterCommitted()
{
    if (!m_life.isTerminated() && m_bShown)
        HighlightVisitRows();
}

void tavExams::EventCallback(const QString &EventType, const QString &)
{
    m_life.run(tavExamsModule, QStringLiteral("ILYS_SessionEvents_EventCallback"), [&] {
        // The patient's two names exactly, letter case too; "REFRESH" in any case.
        if (m_examNames.isName(EventType) || m_refusalNames.isName(EventType) || IsRefreshEvent(EventType))
            RefreshGrid();
    });
}

void tavExams::LoadExams()
{
    m_life.run(tavExamsModule, QStringLiteral("LoadExams"), [&] {
        fgData->setRows(1);
        UpdateControls();
        const int dfn = HostPatient ? HostPatient->DFN() : 0;
        if (dfn == 0)
            return;
        SetStatus(QStringLiteral("Loading Exam Data"));
        const QString reply = RunRPCText(QStringLiteral("TAVVEXAM GET"), QString::number(dfn));
        SetStatus(QString());
        if (m_life.isTerminated() || reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        {
            const GridRedrawPause pause(*fgData);
            // A line of another kind still takes a row, left blank and without a key.
            for (const ExamRecord &record : ExamRecord::fromReply(reply)) {
                const int row = fgData->addRow(record.columns);
                fgData->setRowData(row, record.key());
            }
            fgData->autoSize(ColVisitDate, ColLocation);
            // Newest first, exams and refusals together.
            if (fgData->rows() > 1)
                fgData->sort(ColVisitDate, zv::grid::SortOrder::GenericDescending);
            fgData->setRow(-1);
        }
        UpdateControls();
        HighlightVisitRows();
    });
}

void tavExams::HighlightVisitRows()
{
    const int visit = HostEncounter ? HostEncounter->VisitIEN() : 0;
    const QString visitText = visit > 0 ? QString::number(visit) : QString();
    // A refusal has no visit, so it is never blue.
    for (int row = 1; row < fgData->rows(); ++row) {
        const bool active = !visitText.isEmpty() && IsExamKey(fgData->rowData(row).toString())
                            && fgData->textMatrix(row, ColVisitIen) == visitText;
        fgData->setCellForeColor(row, -1, active ? activeVisitColor : QColor(Qt::black));
    }
}

QString tavExams::cell(int Col) const
{
    const int row = fgData->row();
    return row > 0 ? fgData->textMatrix(row, Col) : QString();
}

bool tavExams::findAgain(const QString &Key)
{
    return !m_life.isTerminated() && FindRowAgain(*fgData, Key) > 0;
}

void tavExams::UpdateControls()
{
    if (m_life.isTerminated())
        return;
    const bool patient = HostPatient && HostPatient->DFN() > 0;
    const bool add = patient && CanEdit(true);
    if (m_life.isTerminated())
        return;
    // A blank row (a line of another kind) has no key: nothing to change or show.
    const QString key = CurrentRowKey(*fgData);
    const bool edit = add && !key.isEmpty() && cell(ColLocked) != QLatin1String("1");
    cmd[CmdAdd]->setEnabled(add);
    cmd[CmdEdit]->setEnabled(edit);
    cmd[CmdDelete]->setEnabled(edit);
    for (int i = 0; i < 3; ++i)
        mnuCmd[i]->setEnabled(cmd[i]->isEnabled());
    mnuVisitDetail->setEnabled(IsExamKey(key));
}

void tavExams::RefreshGrid()
{
    m_selection.save(*fgData);
    LoadExams();
    if (m_life.isTerminated())
        return;
    m_selection.restore(*fgData);
    UpdateControls();
}

void tavExams::mnuCmd_Click(int Index)
{
    m_life.run(tavExamsModule, QStringLiteral("mnuCmd_Click"), [&] {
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

void tavExams::Add()
{
    QPointer<frmAddExam> form = new frmAddExam(this);
    const auto unload = qScopeGuard([&form] { delete form.data(); });
    if (HostUser)
        form->setProvider(HostUser->Name(), QString::number(HostUser->Handle()));
    // Asked before the category: it may set up the visit that category belongs to.
    const bool ready = HostEncounter && HostEncounter->Prepare(12);
    if (m_life.isTerminated() || !form)
        return;
    const bool historical = !ready || (HostEncounter && HostEncounter->VisitCategory() == QLatin1String("E"));
    form->m_eEventType = historical ? EventHistorical : EventCurrent;
    m_forms.run(*form);
}

void tavExams::Edit()
{
    const QString key = CurrentRowKey(*fgData);
    if (key.isEmpty())
        return;
    QPointer<frmAddExam> form = new frmAddExam(this);
    const auto unload = qScopeGuard([&form] { delete form.data(); });
    const QString date = cell(ColVisitDate);
    if (QDate::fromString(date.section(QLatin1Char(' '), 0, 0), QStringLiteral("MM/dd/yyyy")).isValid())
        form->zvDatEvent->setValue(date);
    form->m_eEventType = IsRefusalKey(key) ? EventRefusal
                         : cell(ColVCat) == QLatin1String("E") ? EventHistorical
                                                               : EventCurrent;
    form->setLocation(cell(ColLocation), cell(ColLocIen));
    form->m_sVisitIEN = cell(ColVisitIen);
    form->m_sVExamIEN = cell(ColVExamIen);
    form->setExam(cell(ColExam), cell(ColExamIen));
    form->setProvider(cell(ColProvider), cell(ColPrvIen));
    form->m_sResult = cell(ColResult);
    form->txtComment->setPlainText(cell(ColComment));
    // The entry stays current through the reload its save brings.
    m_selection.keep(key);
    m_forms.run(*form);
}

void tavExams::Delete()
{
    const QString key = CurrentRowKey(*fgData);
    if (key.isEmpty())
        return;
    const bool refusal = IsRefusalKey(key);
    const QString id = key.mid(2);
    const QString examName = cell(ColExam);
    if (!refusal) {
        // Only the examiner or the visit's primary provider may delete an exam.
        const QString handle = HostUser ? QString::number(HostUser->Handle()) : QString();
        const QString examiner = cell(ColPrvIen);
        const QString examinerName = cell(ColProvider);
        const QString primary = RunRPC(QStringLiteral("TAVVEXAM PRIPRV"), id);
        if (m_life.isTerminated())
            return;
        const QString primaryIen = GetPiece(primary, QStringLiteral("^"), 1);
        if (!(examiner == handle || examiner.isEmpty() || (!primaryIen.isEmpty() && primaryIen == handle))) {
            WarningBox(QStringLiteral("To delete the exam, you must either be the person that entered it or be designated "
                                      "as the primary provider for the visit.\r\nPrimary Provider: ")
                           + GetPiece(primary, QStringLiteral("^"), 2) + QStringLiteral("\r\nExaminer: ") + examinerName,
                       QStringLiteral("Cannot Delete Exam"));
            return;
        }
    }
    if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the ") + examName + QLatin1Char(' ')
                        + (refusal ? QStringLiteral("refusal?") : QStringLiteral("exam?")),
                    QStringLiteral("Remove Patient Exam?")))
        return;
    // The list may have reloaded behind the question: the entry is found again by its key.
    if (!findAgain(key))
        return;
    const RpcReply reply =
        RunRPCReply(QStringLiteral("TAVVEXAM DEL"), id + QLatin1Char('^') + (refusal ? QStringLiteral("R") : QString()));
    if (!reply.failed)
        CheckRPCError(reply.text, QString());
}

void tavExams::mnuVisitDetail_Click()
{
    RunReported(tavExamsModule, QStringLiteral("mnuVisitDetail_Click"), [&] {
        const QString visit = cell(ColVisitIen);
        if (!visit.isEmpty())
            VisitDetail(visit);
    });
}

void tavExams::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    try {
        layoutControls();
    } catch (...) {
    }
}

void tavExams::layoutControls()
{
    if (height() <= 0)
        return;
    PlaceIconAndTitle(this, AppIcon, lbl2, 30);
    PlaceCommandButtons(this, {cmd[CmdDelete], cmd[CmdEdit], cmd[CmdAdd]}, 90, 345);
    PlaceGridUnderStrip(this, fgData);
}

void tavExams::Terminate()
{
    m_life.terminate(m_events, m_forms);
}

} // namespace KepTavExams
