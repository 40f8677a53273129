#include "Objects/shared/TodaysPovCommand.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/modTKC.h"

namespace modTKC {

TodaysPovCommand::TodaysPovCommand(modShared::KeptContext &Kept)
    : m_kept(Kept)
{
}

bool TodaysPovCommand::add(const QString &IcdIEN, const QString &Narrative, const QString &Onset, const QString &Label)
{
    // Each row's doors (the host's Prepare, the questions, an error box) let the host move on:
    // the next row goes only to the patient and visit the command began with.
    if (!m_kept.goOnOnce(QStringLiteral("the diagnoses were being added"), StoppedAfter(m_added, m_unclear)))
        return false;
    bool failed = false;
    Took stored = Took::No;
    const QString reply = AddVisitPOV(m_kept, IcdIEN, Narrative, Onset, &failed, SameCode::AsksFirst, &stored);
    if (m_kept.ownerGone())
        return false;
    (stored == Took::Yes ? m_added : stored == Took::Unclear ? m_unclear : m_notAdded) << Label;
    // A failed call, a lost reply or a stop inside has been said already; an error reply is
    // shown here.
    if (!failed && stored == Took::No)
        modShared::CheckRPCError(reply, QString());
    // With the session gone nothing more can go: the rows left wait for the user.
    if (modShared::SessionGone())
        return false;
    return m_kept.goOnOnce(QStringLiteral("the diagnoses were being added"), StoppedAfter(m_added, m_unclear));
}

QString StoppedAfter(const QStringList &Stored, const QStringList &Unclear)
{
    const QString separator = QStringLiteral("; ");
    QString text = Stored.isEmpty() ? QStringLiteral("nothing more was stored")
                                    : QStringLiteral("only ") + Stored.join(separator)
            + (Stored.size() == 1 ? QStringLiteral(" was stored") : QStringLiteral(" were stored"));
    if (Unclear.isEmpty())
        return Stored.isEmpty() ? QStringLiteral("nothing was stored") : text;
    return text + QStringLiteral(", and it cannot be told whether ") + Unclear.join(separator)
        + (Unclear.size() == 1 ? QStringLiteral(" was") : QStringLiteral(" were"));
}

QString StoredSummary(const QString &Where, const QStringList &Added, const QStringList &NotAdded, const QStringList &Unclear)
{
    if (Added.isEmpty() && NotAdded.isEmpty() && Unclear.isEmpty())
        return {};
    const QString separator = QStringLiteral("; ");
    QString text;
    if (!Added.isEmpty()) {
        text = QStringLiteral("Added to %1: %2.").arg(Where, Added.join(separator));
        if (!NotAdded.isEmpty())
            text += QStringLiteral(" Not added: %1.").arg(NotAdded.join(separator));
    } else if (!NotAdded.isEmpty()) {
        text = QStringLiteral("Nothing was added to %1 (%2).").arg(Where, NotAdded.join(separator));
    }
    if (!Unclear.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" "))
            + QStringLiteral("Perhaps added to %1 (check it): %2.").arg(Where, Unclear.join(separator));
    return text;
}

QString TodaysPovCommand::summary() const
{
    return StoredSummary(QStringLiteral("today's visit"), m_added, m_notAdded, m_unclear);
}

void TodaysPovCommand::finish() const
{
    // After another patient or visit the user was told in a box; the line would speak of the
    // one on show.
    const QString text = summary();
    if (!text.isEmpty() && m_kept.holds())
        modShared::SetCommandStatus(text);
}

} // namespace modTKC
