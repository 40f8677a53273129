/*
 * Remembers the patient an imaging command began with and compares it with the host's patient each
 * time it is asked. Each check reads the host again and nothing of the host is cached, so an
 * answer holds only for that moment. goOn() decides before a step, while standing() and
 * standingIn() word a result that has already happened.
 */
#include "imaging/server/KeptPatient.h"

#include "common/session/zvInit.h"
#include "platform/ui/Prompts.h"

#include <optional>

namespace zvImaging70 {

namespace {

// The host's patient number; none when the host's patient cannot be reached.
std::optional<int> hostDFN()
{
    try {
        return zv::zvPatient()->DFN();
    } catch (...) {
        return std::nullopt;
    }
}

QString hostPatientName()
{
    try {
        return zv::zvPatient()->PatientName();
    } catch (...) {
        return {};
    }
}

} // namespace

KeptPatient::KeptPatient(QWidget *Owner)
    : m_owner(Owner)
    , m_hadOwner(Owner != nullptr)
    , m_dfn(hostDFN().value_or(0))
    , m_patientName(hostPatientName())
{
}

bool KeptPatient::holds() const
{
    const std::optional<int> dfn = hostDFN();
    return dfn && *dfn == m_dfn;
}

bool KeptPatient::ownerGone() const
{
    if (!m_hadOwner)
        return false;
    // The QPointer turns null when the owner is deleted; m_hadOwner tells that apart from a
    // command started without an owner.
    const QWidget *owner = m_owner.data();
    if (!owner)
        return true;
    // A window shown and then hidden was closed (or taken off its host's form).
    const QWidget *window = owner->window();
    // A window not yet shown is hidden too, but lacks the explicit-show mark, so it does not count
    // as closed.
    return window->isHidden() && window->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

QString KeptPatient::changeMessage(const QString &While, const QString &Nothing) const
{
    if (!hostDFN() || holds())
        return {};
    const QString name = hostPatientName();
    if (name.isEmpty())
        return QStringLiteral("The patient changed while %1; %2.").arg(While, Nothing);
    return QStringLiteral("The patient changed to %1 while %2; %3.").arg(name, While, Nothing);
}

QString KeptPatient::standing(const QString &Stands) const
{
    QString words = Stands.trimmed();
    while (words.endsWith(QLatin1Char('.')))
        words.chop(1);
    const std::optional<int> dfn = hostDFN();
    if (!dfn || *dfn == m_dfn)
        return words + QLatin1Char('.');
    const QString was = m_patientName.isEmpty() ? QStringLiteral("the patient this began with") : m_patientName;
    const QString now = hostPatientName();
    return words + QStringLiteral(" for ") + was
        + (now.isEmpty() ? QStringLiteral("; the patient has changed since.") : QStringLiteral("; the patient is now ") + now + QLatin1Char('.'));
}

QString KeptPatient::standingIn(const QString &Text, const QString &What) const
{
    if (holds() || !hostDFN())
        return Text;
    const qsizetype named = Text.indexOf(What);
    // The search starts after What, so a ". " inside What cannot end the sentence early. Without a
    // later ". " the whole text is treated as one sentence.
    const qsizetype end = Text.indexOf(QStringLiteral(". "), named < 0 ? 0 : named + What.size());
    if (end < 0)
        return standing(Text);
    return standing(Text.left(end + 1)) + Text.mid(end + 1);
}

bool KeptPatient::goOn(const QString &While, const QString &Nothing) const
{
    // The owner is checked first, so that no box is opened over a window that has gone.
    if (ownerGone() || !hostDFN())
        return false;
    if (holds())
        return true;
    zv::ui::messageBox(changeMessage(While, Nothing), QStringLiteral("Patient Changed"),
                       zv::ui::MB_OK | zv::ui::MB_ICONINFORMATION, m_owner.data());
    return false;
}

} // namespace zvImaging70
