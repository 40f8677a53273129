#include "Objects/tavExams/tavExams.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/forms/entry/EventDateOrder.h"
#include "Objects/shared/modShared.h"
#include "Objects/tavExams/ExamReadBack.h"
#include "Objects/tavExams/frmAddExam.h"
#include "Objects/vaccination/RefusedDelete.h"
#include "platform/grid/Grid.h"

#include <QAction>
#include <QDate>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>

namespace KepTavExams {

using namespace modShared;

namespace {

constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;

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
    : PatientGridControl({.module = tavExamsModule,
                          .securityParam = QStringLiteral("TAV DISABLE EXAM EDITING"),
                          .columns = columns,
                          .visitColumn = ColVisitIen},
                         parent)
    , m_examNames(m_events, QStringLiteral("TKC."), {QStringLiteral("XAM")}, ContextEventNames::NamesForZero)
    , m_refusalNames(m_events, QStringLiteral("REFUSAL."), {QStringLiteral("EXAM")}, ContextEventNames::NamesForZero)
{
    setObjectName(QStringLiteral("tavExams"));
    lbl2 = createEntryStrip(QStringLiteral("lbl(2)"), QStringLiteral("Exams"),
                            {QStringLiteral("&Add Patient Exam"), QStringLiteral("&Edit Patient Exam"),
                             QStringLiteral("&Delete Patient Exam")},
                            30);
    resize(TwipsToPixels(this, 6780), TwipsToPixels(this, 1470));
    connectCommands([this](int i) { mnuCmd_Click(i); });
    fgData->setComparer([this](int a, int b) {
        return CompareNewestFirst(fgData->textMatrix(a, ColVisitDate), fgData->textMatrix(b, ColVisitDate));
    });
}

void tavExams::followPatient(int Dfn)
{
    m_examNames.follow(Dfn);
    m_refusalNames.follow(Dfn);
}

// The patient's two names exactly, letter case too.
bool tavExams::isOwnEvent(const QString &EventType) const
{
    return m_examNames.isName(EventType) || m_refusalNames.isName(EventType);
}

// Exams and refusals together; a line of another kind still takes a row, left blank and
// without a key.
void tavExams::LoadExams()
{
    loadRecords<ExamRecord>(QStringLiteral("LoadExams"), QStringLiteral("Loading Exam Data"), QStringLiteral("TAVVEXAM GET"),
                            QString(), ColLocation);
    // A historical exam of a month ("06/2020") stands among the days, newest first, where the
    // grid's own date order puts it after them all. Rows kept while signed off stay as they are.
    if (!isTerminated() && !SessionGone() && fgData->rows() > 2)
        fgData->sort(ColVisitDate, zv::grid::SortOrder::Custom);
}

void tavExams::UpdateControls()
{
    if (isTerminated())
        return;
    const bool patient = HostPatient && HostPatient->DFN() > 0;
    const bool add = patient && CanEdit(true);
    if (isTerminated())
        return;
    // A blank row (a line of another kind) has no key: nothing to change or show.
    const QString key = CurrentRowKey(*fgData);
    const bool edit = add && !key.isEmpty() && cell(ColLocked) != QLatin1String("1");
    enableCommands(add, edit, edit, IsExamKey(key));
}

void tavExams::mnuCmd_Click(int Index)
{
    runCommand(QStringLiteral("mnuCmd_Click"), Index, true);
}

void tavExams::Add()
{
    QPointer<frmAddExam> form = new frmAddExam(this);
    const auto unload = qScopeGuard([&form] { delete form.data(); });
    if (HostUser)
        form->setProvider(HostUser->Name(), QString::number(HostUser->Handle()));
    QStringList known;
    for (int row = 1; row < fgData->rows(); ++row)
        known << fgData->rowData(row).toString();
    form->setKnownEntries(known);
    // Asked before the category: it may set up the visit that category belongs to. It is a
    // door: the form opens only for the patient and visit it was made for.
    const bool ready = modShared::PrepareEncounter(12);
    if (!form || !form->keptContext().goOnAfterPrepare(PreparingVisit, NothingAdded))
        return;
    const bool historical = !ready || (HostEncounter && HostEncounter->VisitCategory() == QLatin1String("E"));
    form->m_eEventType = historical ? EventHistorical : EventCurrent;
    runForm(*form);
}

void tavExams::runForm(frmAddExam &Form)
{
    QPointer<frmAddExam> form(&Form);
    if (m_forms.run(Form) >= 0 && form && form->readAgain() && !isTerminated())
        RefreshGrid();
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
    runForm(*form);
}

void tavExams::Delete()
{
    const QString key = CurrentRowKey(*fgData);
    if (key.isEmpty())
        return;
    const KeptContext kept(this);
    const bool refusal = IsRefusalKey(key);
    const QString id = key.mid(2);
    const QString examName = cell(ColExam);
    if (!refusal) {
        // Only the examiner or the visit's primary provider may delete an exam.
        const QString handle = HostUser ? QString::number(HostUser->Handle()) : QString();
        const QString examiner = cell(ColPrvIen);
        const QString examinerName = cell(ColProvider);
        const RpcReply primaryReply = RunRPCReply(QStringLiteral("TAVVEXAM PRIPRV"), id);
        // A failed call's box is a door: the control may have gone, the host taken another
        // patient, or the list reloaded without the entry.
        if (kept.ownerGone())
            return;
        if (primaryReply.failed
            && (!kept.goOn(QStringLiteral("the error box was open"), NothingDeleted) || !findAgain(key)))
            return;
        const QString &primary = primaryReply.text;
        const QString primaryIen = GetPiece(primary, QStringLiteral("^"), 1);
        if (!(examiner == handle || examiner.isEmpty() || (!primaryIen.isEmpty() && primaryIen == handle))) {
            // The failure's box has said what went wrong; an ownership box naming no primary
            // provider would tell the user something untrue.
            if (primaryReply.failed || CheckRPCError(primary, QString()))
                return;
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
    // The control, the patient and the visit may have gone behind the question, and the list
    // reloaded: the entry is found again by its key.
    if (!kept.goOn(QuestionOpen, NothingDeleted) || !findAgain(key))
        return;
    const QString what = QStringLiteral("the ") + examName + (refusal ? QStringLiteral(" refusal") : QStringLiteral(" exam"));
    const RpcReply reply =
        RunStepRPC(QStringLiteral("TAVVEXAM DEL"), id + QLatin1Char('^') + (refusal ? QStringLiteral("R") : QString()));
    if (kept.ownerGone())
        return;
    if (reply.unknown()) {
        // The server may have deleted it: the patient's list tells, and is shown again.
        const auto readAgain = [dfn = kept.DFN(), key] { return ReadBackExamKey(dfn, key); };
        TellLostDeleteWords(readAgain(), what, &kept, QStringLiteral("The list"), readAgain);
        if (!kept.ownerGone())
            RefreshGrid();
        return;
    }
    // A call that never reached the server deleted nothing: the entry is still there.
    if (reply.failed) {
        ErrorBox(zvVaccination::UnsentDeleteText(what), QStringLiteral("Exam Not Deleted"));
        return;
    }
    if (RPCErrorCode(reply.text) != 0
        && zvVaccination::TellRefusedDelete(reply.text, QString(), what, [&] { return ReadBackExamKey(kept.DFN(), key); })
        && !kept.ownerGone())
        RefreshGrid();
}

} // namespace KepTavExams
