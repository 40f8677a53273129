// The commands of the visit services control: add, change and delete a service, the visit
// detail and the web references.

#include "Objects/tavVcpt/tavVCPT.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/TodaysPovCommand.h"
#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/forms/web/WebReferenceForm.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Prompts.h"

#include <QPointer>
#include <QPushButton>

#include <optional>

namespace KepTavVCPT {

using namespace modShared;

namespace {

constexpr int ProcedureLink = 0;

// The visit a command began with, as its closing words name it once the host may have moved on.
QString visitWords(const KeptContext &Kept)
{
    if (Kept.holds())
        return QStringLiteral("the current visit");
    if (HostPatient && HostPatient->DFN() == Kept.DFN())
        return QStringLiteral("the visit this began with");
    return QStringLiteral("the visit of ") + Kept.PatientName();
}

} // namespace

void tavVCPT::cmd_Click(int Index)
{
    if (m_life.isTerminated())
        return;
    switch (Index) {
    case CmdAdd:
        AddProcedure();
        break;
    case CmdEdit:
        EditProcedure();
        break;
    case CmdDelete:
        DeleteProcedure();
        break;
    default:
        break;
    }
}

void tavVCPT::AddProcedure()
{
    try {
        // The patient and visit the user asked for: the host may move on behind Prepare.
        KeptContext kept(this);
        if (!CanEdit(false))
            return;
        const bool ready = PrepareEncounter(44);
        if (!kept.goOnAfterPrepare(QStringLiteral("the service was being added")))
            return;
        if (!ready) {
            WarningBox(QStringLiteral("Cannot add the procedure because an active visit has not been selected."),
                       QStringLiteral("Active Visit Not Selected"));
            return;
        }
        bool principal = false;
        for (int row = 1; row < fgData->rows() && !principal; ++row)
            principal = fgData->textMatrix(row, ColPrim) == QLatin1String("Y");
        // The opener is copied: the host may let the control go while the form is open.
        const QPointer<tavVCPT> self(this);
        const AddOpener open = m_addForm;
        const ProcedureSaved saved = open(this, principal);
        if (!self)
            return;
        showSaved(saved);
        if (self && !saved.Entry.isEmpty() && kept.holds())
            tellAdded(saved.Entry);
    } catch (...) {
        ReportError(tavVCPTModule, QStringLiteral("AddProcedure"));
    }
}

void tavVCPT::showSaved(const ProcedureSaved &Saved)
{
    if (m_life.isTerminated() || !Saved.Changed)
        return;
    // The saved service shows at once, current, without waiting for the server's event (which
    // reads the list again when it comes): the save is busy until the list holds it.
    if (!Saved.Entry.isEmpty())
        m_selection.keep(Saved.Entry);
    RefreshGrid();
}

void tavVCPT::tellAdded(const QString &Entry)
{
    // Named as the list shows it, once it does: the status line the loads end on keeps it.
    for (int row = 1; row < fgData->rows(); ++row) {
        if (fgData->rowData(row).toString() != Entry)
            continue;
        const QString code = fgData->textMatrix(row, ColCode);
        const QString narrative = fgData->textMatrix(row, ColNarrative);
        const QString named = code.isEmpty() ? narrative : narrative.isEmpty() ? code : code + QStringLiteral(" - ") + narrative;
        SetCommandStatus(modTKC::StoredSummary(QStringLiteral("the current visit"), {named}, {}));
        return;
    }
}

void tavVCPT::EditProcedure()
{
    try {
        if (fgData->row() <= 0)
            return;
        // The entry stays current through the reload its save brings, wherever the row went.
        m_selection.keep(fgData->rowData(fgData->row()).toString());
        const QPointer<tavVCPT> self(this);
        const EditOpener open = m_editForm;
        const ProcedureSaved saved = open(this, currentRecord(), m_codeSetFlags);
        if (self)
            showSaved(saved);
    } catch (...) {
        ReportError(tavVCPTModule, QStringLiteral("EditProcedure"));
    }
}

void tavVCPT::DeleteProcedure()
{
    try {
        const QString noRow = QStringLiteral("You must first select the procedure that you wish to delete from the current visit.");
        const QString noRowTitle = QStringLiteral("Select Procedure");
        if (fgData->row() <= 0) {
            WarningBox(noRow, noRowTitle);
            return;
        }
        // The entry and the patient the user chose, held across the question: behind it the
        // grid may reload, for this patient or another.
        const QString entry = CurrentRowKey(*fgData);
        KeptContext kept(this);
        if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the procedure entry?"), QStringLiteral("Delete Entry?")))
            return;
        if (!kept.goOnOnce(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")))
            return;
        if (fgData->row() <= 0 || CurrentRowKey(*fgData) != entry) {
            WarningBox(noRow, noRowTitle);
            return;
        }
        const QString code = cell(ColCode);
        const QString what = code.isEmpty() ? QStringLiteral("the procedure entry") : code;
        const QPointer<tavVCPT> self(this);
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVCPT DEL"), cell(ColVCptIen) + QLatin1Char('^') + cell(ColVFileType));
        if (reply.unknown()) {
            // The server may have deleted it: the visit's services tell, and the list shows them.
            const ReadBack back = ReadBackRecords(QStringLiteral("TAVVCPT GET"),
                                                  QStringLiteral("%1^100^%2").arg(kept.DFN()).arg(kept.VisitIEN()),
                                                  [&entry](const QString &Line) { return VCptRecord::fromLine(Line).key() == entry; });
            // Should the host have moved on behind the step, the words name the visit it was for.
            TellLostDelete(back, kept.holds() ? what : what + QStringLiteral(" on ") + visitWords(kept));
            if (self && !m_life.isTerminated() && kept.holds())
                RefreshGrid();
            return;
        }
        // A call that never went out removed nothing.
        if (reply.failed) {
            ErrorBox(QStringLiteral("The procedure entry was not deleted. Please try again."),
                     QStringLiteral("Procedure Not Deleted"));
            return;
        }
        if (CheckRPCError(reply.text, QString(), what))
            return;
        // Gone from the list at once; the server's event reads it again when it comes.
        if (self && !m_life.isTerminated())
            RefreshGrid();
    } catch (...) {
        ReportError(tavVCPTModule, QStringLiteral("DeleteProcedure"));
    }
}

void tavVCPT::mnuVisitDetail_Click()
{
    try {
        VisitDetail(cell(ColVisitIen));
    } catch (...) {
        ReportError(tavVCPTModule, QStringLiteral("mnuVisitDetail_Click"));
    }
}

void tavVCPT::cmdInfo_Click()
{
    if (m_life.isTerminated())
        return;
    std::optional<WebReference> item;
    if (fgData->row() > 0)
        item = WebReference{cell(ColNarrative), cell(ColCptIen), ProcedureLink,
                            cell(ColCode) + QStringLiteral(" - ") + cell(ColCptName)};
    // Not listed: the control closes the forms it owns as it ends.
    ShowWebReference(this, item);
}

} // namespace KepTavVCPT
