// The commands of the visit diagnosis control: add, edit and delete a diagnosis, put one on
// the problem list, the visit detail, education for a diagnosis, and the web references.

#include "Objects/tavVPOV/tavVPOV.h"

#include "Objects/shared/OwedSteps.h"
#include "Objects/shared/TodaysPovCommand.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/modTKCDiagnoses.h"
#include "Objects/shared/forms/web/WebReferenceForm.h"
#include "Objects/tavVPOV/frmAddIcdEd.h"
#include "Objects/tavVPOV/frmAddPov.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Prompts.h"

#include <QPointer>

namespace KepTavVPOV {

using namespace modShared;

namespace {

constexpr int DiagnosisLink = 2;

} // namespace

void tavVPOV::mnuCmd_Click(int Index)
{
    m_life.run(tavVPOVModule, QStringLiteral("mnuCmd_Click"), [&] {
        // What an earlier command left owed for this visit goes first.
        if (Index == CmdAdd || Index == CmdEdit || Index == CmdDelete || Index == CmdProblem) {
            QPointer<tavVPOV> self(this);
            modTKC::SettleOwed(this);
            if (!self || m_life.isTerminated())
                return;
            // A load skipped while the session was gone runs before the command acts on the rows.
            if (m_shownRows.owesLoad()) {
                RefreshGrid();
                if (!self || m_life.isTerminated())
                    return;
            }
        }
        switch (Index) {
        case CmdAdd:
            Add();
            break;
        case CmdEdit:
            Edit();
            break;
        case CmdDelete:
            Delete();
            break;
        case CmdProblem:
            AddToProblemList();
            break;
        case CmdVisitDetail:
            VisitDetail(cell(ColVisitIen));
            break;
        case CmdEducation:
            DocumentEducation();
            break;
        case CmdWeb:
            cmdInfo_Click();
            break;
        default:
            break;
        }
    });
}

void tavVPOV::Add()
{
    bool bPrim = true;
    for (int row = 1; row < fgData->rows(); ++row) {
        if (fgData->textMatrix(row, ColPriority) == QLatin1String("Primary")) {
            bPrim = false;
            break;
        }
    }
    runPovForm(QString(), QString(), QString(), QString(), bPrim);
}

void tavVPOV::Edit()
{
    if (fgData->row() <= 0)
        return;
    // The entry stays current through the reload its save brings, wherever the row went.
    m_selection.keep(fgData->rowData(fgData->row()).toString());
    runPovForm(cell(ColNarrative), cell(ColIcd) + QStringLiteral(" - ") + cell(ColIcdName), cell(ColVpovIen),
               cell(ColIcdIen), cell(ColPriority) == QLatin1String("Primary"));
}

void tavVPOV::runPovForm(QString Narrative, QString Icd, QString VpovIen, QString IcdIen, bool Primary)
{
    bool autoAdd = false;
    QPointer<frmAddPov> form = new frmAddPov(this);
    QStringList held;
    for (int row = 1; row < fgData->rows(); ++row)
        held << fgData->textMatrix(row, ColVpovIen);
    form->setHeldDiagnoses(held);
    // The form runs itself; the list of this control's forms holds it meanwhile.
    if (!m_forms.whileOpen(*form, [&] { form->Execute(Narrative, Icd, VpovIen, IcdIen, autoAdd, Primary); }))
        return;
    const bool readAgain = form && form->readAgain();
    delete form.data();
    // After a lost reply the visit read again could not settle, the list shows what it holds.
    if (readAgain && !m_life.isTerminated())
        RefreshGrid();
}

void tavVPOV::Delete()
{
    if (fgData->row() <= 0)
        return;
    // The row and the patient the user chose, kept across the questions; the grid reloads
    // with the visit's server event.
    KeptContext kept(this);
    QPointer<tavVPOV> self(this);
    // After a lost reply the visit read again could not settle, the list shows what it holds
    // (its event may have been lost with the reply).
    if (modTKC::DeletePOV(kept, cell(ColVisitIen), cell(ColVpovIen), cell(ColIcdIen)) == modTKC::Took::Unclear && self
        && !m_life.isTerminated() && kept.holds())
        RefreshGrid();
}

void tavVPOV::AddToProblemList()
{
    if (fgData->row() <= 0)
        return;
    const KeptContext kept(this);
    const QString narrative = cell(ColNarrative);
    const QString label = cell(ColIcd) + QLatin1Char(' ') + narrative;
    QPointer<tavVPOV> self(this);
    modTKC::Took stored = modTKC::Took::No;
    const QString reply = modTKC::AddProblem(kept, cell(ColIcdIen), narrative, cell(ColOnset), &stored);
    if (!self || m_life.isTerminated())
        return;
    if (stored == modTKC::Took::No && CheckRPCError(reply, QString(), QStringLiteral("The problem")))
        return;
    // The user hears what the command did; the user's No or a stop has nothing more to say. A
    // change behind the last box is told with what the list holds for the patient it was.
    const QStringList one{label};
    if (stored != modTKC::Took::No
        && !kept.goOnStanding(stored == modTKC::Took::Yes
                                  ? QStringLiteral("The problem ") + narrative + QStringLiteral(" is on file")
                                  : QStringLiteral("It cannot be told whether the problem ") + narrative
                                        + QStringLiteral(" was stored: check the problem list")))
        return;
    if (stored != modTKC::Took::No)
        SetCommandStatus(modTKC::StoredSummary(QStringLiteral("the problem list"), stored == modTKC::Took::Yes ? one : QStringList(),
                                               {}, stored == modTKC::Took::Unclear ? one : QStringList()));
}

void tavVPOV::DocumentEducation()
{
    if (fgData->row() <= 0)
        return;
    QPointer<frmAddIcdEd> form = new frmAddIcdEd(this);
    form->Form_Load();
    form->setIcd(cell(ColIcd) + QStringLiteral(" - ") + cell(ColIcdName), cell(ColIcdIen));
    if (m_forms.run(*form) < 0)
        return;
    delete form.data();
}

void tavVPOV::cmdInfo_Click()
{
    if (m_life.isTerminated())
        return;
    std::optional<WebReference> item;
    if (fgData->row() > 0)
        item = WebReference{.searchText = cell(ColNarrative), .itemIen = cell(ColIcdIen), .linkType = DiagnosisLink,
                            .itemName = cell(ColIcd) + QStringLiteral(" - ") + cell(ColIcdName)};
    // Each step that fails is skipped; the next still runs.
    ShowWebReference(this, item, &m_forms);
}

} // namespace KepTavVPOV
