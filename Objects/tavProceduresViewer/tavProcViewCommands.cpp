// The commands of the historical services control: record a service given elsewhere, delete an
// entry, copy one onto the active visit, and the visit detail.

#include "Objects/tavProceduresViewer/tavProcView.h"

#include "Objects/shared/modShared.h"
#include "Objects/shared/modTKC.h"
#include "Objects/tavProceduresViewer/frmAddProcedure.h"
#include "platform/grid/Grid.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

namespace KepTavProceduresViewer {

using namespace modShared;

void tavProcView::cmd_Click(int Index)
{
    if (m_life.isTerminated())
        return;
    try {
        switch (Index) {
        case CmdAdd:
            AddHistorical();
            break;
        case CmdEdit:
            // The hidden Edit has nothing to do beyond the permission check.
            CanEdit(false);
            break;
        case CmdDelete:
            DeleteHistorical();
            break;
        default:
            break;
        }
    } catch (...) {
        ReportError(tavProcViewModule, QStringLiteral("cmd_Click"));
    }
}

void tavProcView::AddHistorical()
{
    if (!CanEdit(false) || m_life.isTerminated())
        return;
    QPointer<frmAddProcedure> form = new frmAddProcedure(this);
    const auto unload = qScopeGuard([&form] { delete form.data(); });
    form->m_iPrcView = cboType->currentIndex();
    form->SSTab1->setCurrentIndex(frmAddProcedure::PickListTab);
    if (m_forms.run(*form) < 0 || !form)
        return;
    // The filter moves to the saved service's type, which loads it; the server's event
    // reloads the list as well.
    if (form->m_bOK && form->m_iPrcView >= 0 && form->m_iPrcView < cboType->count())
        cboType->setCurrentIndex(form->m_iPrcView);
}

void tavProcView::DeleteHistorical()
{
    if (!CanEdit(false))
        return;
    const QString key = CurrentRowKey(*fgData);
    if (key.isEmpty())
        return;
    if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the procedure entry?"), QStringLiteral("Delete Entry?")))
        return;
    // The list may have reloaded behind the question: the entry is found again by its key.
    if (!findAgain(key))
        return;
    const RpcReply reply = RunRPCReply(QStringLiteral("TAVVCPT DEL"), cell(ColVCptIen) + QLatin1Char('^') + cell(ColVFileType));
    // The list changes with the server's event, not here.
    if (!reply.failed)
        CheckRPCError(reply.text, QString());
}

void tavProcView::cmdAddProcedure_Click()
{
    if (m_life.isTerminated())
        return;
    try {
        if (!CanEdit(false))
            return;
        const QString key = CurrentRowKey(*fgData);
        if (key.isEmpty() || !findAgain(key)) {
            WarningBox(QStringLiteral("You must first select the procedure that you wish to add to the current visit."),
                       QStringLiteral("Select Procedure"));
            return;
        }
        if (cell(ColCptCode).contains(QLatin1Char('.'))) {
            ErrorBox(QStringLiteral("ICD procedures cannot be added to the visit services."),
                     QStringLiteral("Cannot Add ICD Procedures"));
            return;
        }
        if (!HostEncounter || !HostEncounter->Prepare(44)) {
            if (!m_life.isTerminated())
                WarningBox(QStringLiteral("Cannot add the procedure because an active visit has not been selected."),
                           QStringLiteral("Active Visit Not Selected"));
            return;
        }
        // The host's question is a door: the entry is taken as it is found afterwards.
        if (!findAgain(key))
            return;
        const QString reply = modTKC::AddProcedure(cell(ColCptIen), fgData->displayText(fgData->row(), ColDescription),
                                                   QString(), QString(), QString(), QString());
        CheckRPCError(reply, QString());
    } catch (...) {
        ReportError(tavProcViewModule, QStringLiteral("cmdAddProcedure_Click"));
    }
}

void tavProcView::mnuVisitDetail_Click()
{
    try {
        const QString visit = cell(ColVisitIen);
        if (!visit.isEmpty())
            VisitDetail(visit);
    } catch (...) {
        ReportError(tavProcViewModule, QStringLiteral("mnuVisitDetail_Click"));
    }
}

} // namespace KepTavProceduresViewer
