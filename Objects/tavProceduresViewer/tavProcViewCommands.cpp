// The commands of the historical services control: record a service given elsewhere, delete an
// entry, copy one onto the active visit.

#include "Objects/tavProceduresViewer/tavProcView.h"

#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/modTKC.h"
#include "Objects/tavProceduresViewer/HistoricalTypeIndex.h"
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
    runCommand(QStringLiteral("cmd_Click"), Index, false);
}

void tavProcView::Add()
{
    if (!CanEdit(false) || isTerminated())
        return;
    QPointer<frmAddProcedure> form = new frmAddProcedure(this);
    const auto unload = qScopeGuard([&form] { delete form.data(); });
    form->m_iPrcView = cboType->currentIndex();
    form->SSTab1->setCurrentIndex(frmAddProcedure::PickListTab);
    if (m_forms.run(*form) < 0 || !form)
        return;
    // The user's filter stays when it lists the saved service ("All" lists every type);
    // otherwise it moves to the service's type, which loads it. The server's event reloads the
    // list as well.
    const int saved = form->m_iPrcView;
    const int filter = cboType->currentIndex();
    if (form->m_bOK && filter != TypeAll && saved != filter && saved >= 0 && saved < cboType->count())
        cboType->setCurrentIndex(saved);
}

// The hidden Edit has nothing to do beyond the permission check.
void tavProcView::Edit()
{
    CanEdit(false);
}

void tavProcView::Delete()
{
    const KeptContext kept(this);
    if (!CanEdit(false))
        return;
    const QString key = CurrentRowKey(*fgData);
    if (key.isEmpty())
        return;
    if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the procedure entry?"), QStringLiteral("Delete Entry?")))
        return;
    // The control, the patient and the visit may have gone behind the question, and the list
    // reloaded: the entry is found again by its key.
    if (!kept.goOn(QuestionOpen, NothingDeleted) || !findAgain(key))
        return;
    const RpcReply reply = RunRPCReply(QStringLiteral("TAVVCPT DEL"), cell(ColVCptIen) + QLatin1Char('^') + cell(ColVFileType));
    // The list changes with the server's event, not here.
    if (!reply.failed)
        CheckRPCError(reply.text, QString());
}

void tavProcView::cmdAddProcedure_Click()
{
    m_life.run(tavProcViewModule, QStringLiteral("cmdAddProcedure_Click"), [&] {
        KeptContext kept(this);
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
        const bool ready = modShared::PrepareEncounter(44);
        // The host's Prepare is a door: the control, the patient or the visit may change behind
        // it, and the entry is taken as it is found afterwards.
        if (!kept.goOnAfterPrepare(PreparingVisit, NothingAdded))
            return;
        if (!ready) {
            WarningBox(QStringLiteral("Cannot add the procedure because an active visit has not been selected."),
                       QStringLiteral("Active Visit Not Selected"));
            return;
        }
        if (!findAgain(key))
            return;
        const QString code = cell(ColCptCode);
        bool failed = false;
        const QString reply = modTKC::AddProcedure(kept, cell(ColCptIen), fgData->displayText(fgData->row(), ColDescription),
                                                   QString(), QString(), QString(), QString(), &failed);
        if (kept.ownerGone())
            return;
        // No reply is no entry: the visit is as it was, and the user may try again.
        if (failed)
            ErrorBox(code + QStringLiteral(" was not added to the current visit. Please try again."),
                     QStringLiteral("Procedure Not Added"));
        else
            CheckRPCError(reply, QString());
    });
}

} // namespace KepTavProceduresViewer
