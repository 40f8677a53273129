/*
 * Delays a lookup box's leave rule until the focus change is over, or runs it at once for a save.
 * leave queues the rule on a zero timer, and settle withdraws the queued run before doing its own,
 * so one edit is not looked up twice.
 */
#include "Objects/shared/forms/lookups/PendingLookup.h"

#include "platform/ui/Guard.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QTimer>

namespace modShared {

PendingLookup::PendingLookup(QLineEdit *Edit, QPushButton *Button, std::function<QString()> Tag, std::function<void()> LeaveRule)
    : QObject(Edit)
    , m_edit(Edit)
    , m_button(Button)
    , m_readTag(std::move(Tag))
    , m_leaveRule(std::move(LeaveRule))
{
}

QLineEdit *PendingLookup::edit() const
{
    return m_edit;
}

bool PendingLookup::isUnresolved() const
{
    // Text put in by the form (a record, the caller's entry) is no typing, even without a tag.
    return m_edit && m_leaveRule && m_edit->isModified() && !m_edit->text().isEmpty() && m_readTag().isEmpty();
}

bool PendingLookup::leavesForOwnButton(const QEvent *FocusOut) const
{
    // A Tab onto the button is not a click, so it still counts as leaving.
    return m_button && QApplication::focusWidget() == m_button
        && static_cast<const QFocusEvent *>(FocusOut)->reason() == Qt::MouseFocusReason;
}

void PendingLookup::lookupAfterLeaving()
{
    // Two flags, because settle can withdraw the run but not the timer: leaving again before it
    // fires sets m_leavePending anew and starts no second timer.
    m_leavePending = true;
    if (m_leaveQueued)
        return;
    m_leaveQueued = true;
    QTimer::singleShot(0, this, zv::ui::guarded([this] {
                           m_leaveQueued = false;
                           if (!std::exchange(m_leavePending, false) || !m_edit || !m_edit->isVisible() || !m_leaveRule)
                               return;
                           m_leaveRule();
                       }));
}

void PendingLookup::leave(const QEvent *FocusOut)
{
    if (!leavesForOwnButton(FocusOut))
        lookupAfterLeaving();
}

bool PendingLookup::settle()
{
    // The save runs the rule now; the one waiting from the focus change would look up again.
    m_leavePending = false;
    if (!isUnresolved())
        return true;
    // The rule can show a modal form, during which this object or its box may be destroyed.
    QPointer<PendingLookup> self(this);
    m_leaveRule();
    if (!self || !m_edit)
        return false;
    // A rule that emptied the box leaves it resolved but without a tag, which fails the save as
    // well.
    if (!isUnresolved() && !m_readTag().isEmpty())
        return true;
    m_edit->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace modShared
