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
    return m_button && QApplication::focusWidget() == m_button
        && static_cast<const QFocusEvent *>(FocusOut)->reason() == Qt::MouseFocusReason;
}

void PendingLookup::lookupAfterLeaving()
{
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
    QPointer<PendingLookup> self(this);
    m_leaveRule();
    if (!self || !m_edit)
        return false;
    if (!isUnresolved() && !m_readTag().isEmpty())
        return true;
    m_edit->setFocus(Qt::OtherFocusReason);
    return false;
}

bool settleLookupBoxes(QWidget *Form)
{
    if (!Form)
        return true;
    QWidget *window = Form->window();
    QHash<QLineEdit *, PendingLookup *> boxes;
    for (PendingLookup *box : Form->findChildren<PendingLookup *>()) {
        QLineEdit *edit = box->edit();
        // Boxes of a lookup form still open over this one are not this form's.
        if (edit && edit->window() == window)
            boxes.insert(edit, box);
    }
    if (boxes.isEmpty())
        return true;
    QList<QPointer<PendingLookup>> ordered;
    for (QWidget *w = window->nextInFocusChain(); w && w != window && !boxes.isEmpty(); w = w->nextInFocusChain()) {
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && boxes.contains(edit))
            ordered << boxes.take(edit);
    }
    for (PendingLookup *box : std::as_const(boxes))
        ordered << box;
    for (const QPointer<PendingLookup> &box : std::as_const(ordered)) {
        if (!box || !box->edit())
            continue;
        QLineEdit *edit = box->edit();
        // A box the user cannot reach holds nothing to settle.
        if (!edit->isEnabled() || edit->isReadOnly() || !edit->isVisibleTo(window))
            continue;
        if (!box->settle())
            return false;
    }
    return true;
}

} // namespace modShared
