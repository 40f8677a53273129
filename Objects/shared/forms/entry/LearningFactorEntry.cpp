#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/entry/LearningFactorEntry.h"

#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/forms/entry/frmAddHF.h"
#include "platform/ui/Prompts.h"

#include <QPointer>
#include <QTabWidget>

namespace modShared {

bool addLearningHealthFactor(QWidget *Parent, bool RequireCACKey)
{
    // The caller's patient and visit, held now: the host's Prepare is a door, behind which it
    // may commit another or let the caller's control go.
    KeptContext kept(Parent);
    const bool ready = HostEncounter && modShared::PrepareEncounter(44);
    if (!kept.goOnAfterPrepare(QStringLiteral("the visit was prepared"), QStringLiteral("no health factor was added")))
        return false;
    if (!ready) {
        WarningBox(QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
        return false;
    }
    QPointer<frmAddHF> form = new frmAddHF(Parent);
    form->setWindowTitle(LearningFactorTitle);
    form->m_bLearningHfOnly = true;
    form->SSTab1->setCurrentIndex(0);
    form->m_sUser = QString::number(HostUser ? HostUser->Handle() : 0);
    form->m_sVisit = QString::number(kept.VisitIEN());
    form->m_bRequireCACKey = RequireCACKey;
    zv::ui::runModal(*form);
    delete form.data();
    return true;
}

} // namespace modShared
