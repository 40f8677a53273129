/*
 * Compares the host's patient and visit with those a command began with and decides whether the
 * command may continue. The values are taken once, and holds() reads the host afresh at each
 * check. The goOn family first stops quietly for a lost owner or host, then tells of a change in a
 * message box. They share m_told, which records that the present change was already reported.
 */
#include "Objects/shared/control/KeptContext.h"

#include "Objects/shared/SharedState.h"
#include "platform/ui/Doors.h"
#include "platform/ui/Prompts.h"

#include <QDialog>
#include <QVariant>

namespace modShared {
namespace {

constexpr char EndedProperty[] = "zvControlEnded";

int HostDFN()
{
    // A host that throws reads as 0, the same as no patient, so a kept nonzero DFN no longer
    // matches.
    try {
        return HostPatient ? HostPatient->DFN() : 0;
    } catch (...) {
        return 0;
    }
}

int HostVisitIEN()
{
    try {
        return HostEncounter ? HostEncounter->VisitIEN() : 0;
    } catch (...) {
        return 0;
    }
}

QString HostPatientName()
{
    try {
        return HostPatient ? HostPatient->PatientName() : QString();
    } catch (...) {
        return {};
    }
}

} // namespace

void MarkControlEnded(QObject *Control)
{
    if (Control)
        Control->setProperty(EndedProperty, true);
}

bool ControlEnded(const QObject *Object)
{
    // Climbs through the parents, so a dialog sitting inside an ended control reads as ended too.
    for (const QObject *o = Object; o; o = o->parent()) {
        if (o->property(EndedProperty).toBool())
            return true;
    }
    return false;
}

bool PrepareEncounter(int Mode)
{
    if (!HostEncounter)
        return false;
    // Held until Prepare returns, since the host may ask the user meanwhile.
    const zv::ui::DoorScope door;
    return HostEncounter.object()->Prepare(Mode);
}

KeptContext::KeptContext(QWidget *Owner, OnChange Change)
    : m_owner(Owner)
    , m_hadOwner(Owner != nullptr)
    , m_onChange(Change)
{
    retake();
}

void KeptContext::retake()
{
    m_dfn = HostDFN();
    m_visitIen = HostVisitIEN();
    m_patientName = HostPatientName();
    m_told = false;
}


bool KeptContext::holds() const
{
    // Without the host's patient the library has let the host go: nothing can be sent.
    return HostPatient && HostDFN() == m_dfn && HostVisitIEN() == m_visitIen;
}

bool KeptContext::ownerGone() const
{
    if (!m_hadOwner)
        return false;
    const QWidget *owner = m_owner.data();
    // The explicit show/hide attribute tells a closed window from one not shown yet: both are
    // hidden, but a form still being built has not been shown or hidden by a call and counts as
    // present.
    if (!owner || ControlEnded(owner))
        return true;
    // A window shown and then hidden was closed (its Cancel, or its control closing it).
    return owner->isWindow() && owner->isHidden() && owner->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

QString KeptContext::changeMessage(const QString &While, const QString &Nothing) const
{
    if (!HostPatient || holds())
        return {};
    // The patient is compared first: when both patient and visit changed, the message speaks of
    // the patient alone.
    if (HostDFN() != m_dfn) {
        const QString name = HostPatientName();
        if (name.isEmpty())
            return QStringLiteral("The patient changed while %1; %2.").arg(While, Nothing);
        return QStringLiteral("The patient changed to %1 while %2; %3.").arg(name, While, Nothing);
    }
    return QStringLiteral("The visit changed while %1; %2.").arg(While, Nothing);
}

QString KeptContext::standing(const QString &Stands) const
{
    // Trailing stops are cut so the sentence can be continued: "It is on file." becomes "It is on
    // file", then takes either one stop or " for " and the patient's name.
    QString words = Stands.trimmed();
    while (words.endsWith(QLatin1Char('.')))
        words.chop(1);
    if (!HostPatient || holds())
        return words + QLatin1Char('.');
    if (HostDFN() != m_dfn) {
        const QString was = m_patientName.isEmpty() ? QStringLiteral("the patient this began with") : m_patientName;
        const QString now = HostPatientName();
        return words + QStringLiteral(" for ") + was
            + (now.isEmpty() ? QStringLiteral("; the patient has changed since.") : QStringLiteral("; the patient is now ") + now + QLatin1Char('.'));
    }
    return words + QStringLiteral(" for the visit this began with; the visit has changed since.");
}

bool KeptContext::goOn(const QString &While, const QString &Nothing) const
{
    if (ownerGone() || !HostPatient)
        return false;
    if (holds()) {
        // Back on the kept context, the earlier notice is forgotten: a change from A to B is told,
        // and after a return to A a change to C is told again.
        m_told = false;
        return true;
    }
    // Set before the box opens, so a goOnOnce() or goOnStanding() that runs while it is up opens
    // no second one for the same change.
    m_told = true;
    QWidget *parent = m_owner.data();
    zv::ui::messageBox(changeMessage(While, Nothing), QStringLiteral("Patient Changed"),
                       zv::ui::MB_OK | zv::ui::MB_ICONINFORMATION, parent);
    // The box is a door too: the owner may have gone meanwhile.
    if (m_onChange == OnChange::CloseOwner && !ownerGone()) {
        // Only a visible dialog is rejected; another kind of owner, such as the control itself,
        // stays as it is.
        if (auto *form = qobject_cast<QDialog *>(m_owner.data()); form && form->isVisible())
            form->reject();
    }
    return false;
}

bool KeptContext::goOnOnce(const QString &While, const QString &Nothing) const
{
    // Only a change already told is silenced here; other cases go to goOn(), which also clears
    // m_told once the context holds again.
    if (m_told && !ownerGone() && HostPatient && !holds())
        return false;
    return goOn(While, Nothing);
}

bool KeptContext::goOnStanding(const QString &Stands) const
{
    if (ownerGone() || !HostPatient)
        return false;
    if (holds()) {
        m_told = false;
        return true;
    }
    if (m_told)
        return false;
    m_told = true;
    // Words of one sentence take the patient's name; after several, a sentence of its own says
    // whom they speak of.
    const QString words = Stands.trimmed();
    // "It is on file." is one sentence and gets the name worked in. "It is on file. A note was
    // added." is two, so "This is for ..." follows it.
    const bool oneSentence = !words.chopped(words.isEmpty() ? 0 : 1).contains(QStringLiteral(". "));
    zv::ui::messageBox(oneSentence ? standing(words) : words + QLatin1Char(' ') + standing(QStringLiteral("This is")),
                       QStringLiteral("Patient Changed"), zv::ui::MB_OK | zv::ui::MB_ICONINFORMATION, m_owner.data());
    if (m_onChange == OnChange::CloseOwner && !ownerGone()) {
        if (auto *form = qobject_cast<QDialog *>(m_owner.data()); form && form->isVisible())
            form->reject();
    }
    return false;
}

bool KeptContext::goOnAfterPrepare(const QString &While, const QString &Nothing)
{
    // Only a command that began with visit 0 takes the new one: 0 becomes 512 and goOn() then
    // holds, while a start at 300 stays 300 and is told of the change. Another patient's visit is
    // not taken.
    if (m_visitIen == 0 && !ownerGone() && HostPatient && HostDFN() == m_dfn)
        m_visitIen = HostVisitIEN();
    return goOn(While, Nothing);
}

} // namespace modShared
