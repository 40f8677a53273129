// The commands of the visit services control: add, change and delete a service, the visit
// detail and the web references.

#include "Objects/tavVcpt/tavVCPT.h"

#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/forms/web/WebReferenceForm.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Prompts.h"

#include <QPushButton>

#include <optional>

namespace KepTavVCPT {

using namespace modShared;

namespace {

constexpr int ProcedureLink = 0;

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
        // The list changes with the server's event for the patient, not here. The opener is
        // copied: the host may let the control go while the form is open.
        const AddOpener open = m_addForm;
        open(this, principal);
    } catch (...) {
        ReportError(tavVCPTModule, QStringLiteral("AddProcedure"));
    }
}

void tavVCPT::EditProcedure()
{
    try {
        if (fgData->row() <= 0)
            return;
        // The entry stays current through the reload its save brings, wherever the row went.
        m_selection.keep(fgData->rowData(fgData->row()).toString());
        const EditOpener open = m_editForm;
        open(this, currentRecord(), m_codeSetFlags);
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
        const RpcReply reply = RunRPCReply(QStringLiteral("TAVVCPT DEL"),
                                           cell(ColVCptIen) + QLatin1Char('^') + cell(ColVFileType));
        // No reply is no removal: the entry may still be on the visit.
        if (reply.failed) {
            ErrorBox(QStringLiteral("The procedure entry was not deleted. Please try again."),
                     QStringLiteral("Procedure Not Deleted"));
            return;
        }
        CheckRPCError(reply.text, QString());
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
