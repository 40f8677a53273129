#pragma once

#include "Objects/shared/forms/lookups/LookupBox.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QEvent;
class QLineEdit;
class QPushButton;
class QWidget;

namespace modShared {

// The part of a lookup box that a save needs: whether the box holds text the user typed that
// names no record yet, and the box's leave rule (look the text up; text still naming nothing
// goes), run later when the focus leaves and at once when a save settles the box. LookupBox and
// GeneralLookupBox are such boxes; a form whose box keeps its record in the form makes one.
class PendingLookup : public QObject
{
    Q_OBJECT
public:
    // Tag reads the record the box's text names (empty: none); LeaveRule runs the box's lookup
    // on its text. The object belongs to Edit.
    PendingLookup(QLineEdit *Edit, QPushButton *Button, std::function<QString()> Tag, std::function<void()> LeaveRule);

    QLineEdit *edit() const;
    // The user changed the text since it was last set, and it names no record.
    bool isUnresolved() const;
    // The focus leaves for a mouse press on the box's own "..." button: its click runs the
    // lookup, and the leave rule running as well would show it twice.
    bool leavesForOwnButton(const QEvent *FocusOut) const;
    // The leave rule, once the focus change is over (it shows a modal form) and unless a save
    // settles the box first.
    void lookupAfterLeaving();
    // The focus leaves (the form has ruled out Cancel): the leave rule after the focus change,
    // unless the focus went to the box's own "..." button.
    void leave(const QEvent *FocusOut);
    // For a save: runs the leave rule now when the box is unresolved. False, with the focus
    // put in the box, when it names no record afterwards (the lookup was cancelled, failed or
    // found nothing).
    bool settle();

protected:
    void setLeaveRule(std::function<void()> LeaveRule) { m_leaveRule = std::move(LeaveRule); }

private:
    QPointer<QLineEdit> m_edit;
    QPointer<QPushButton> m_button;
    std::function<QString()> m_readTag;
    std::function<void()> m_leaveRule;
    bool m_leaveQueued = false;
    bool m_leavePending = false;
};

} // namespace modShared
