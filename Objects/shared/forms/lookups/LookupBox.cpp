#include "Objects/shared/forms/lookups/LookupBox.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

namespace modShared {

LookupBox::LookupBox(QLineEdit *Edit, QPushButton *Button, QPushButton *Cancel, std::function<void()> Lookup)
    : PendingLookup(Edit, Button, [this] { return m_tag; }, {})
    , m_button(Button)
    , m_cancel(Cancel)
    , m_lookup(std::move(Lookup))
{
    setLeaveRule([this] {
        if (m_tag.isEmpty() && edit() && !edit()->text().isEmpty())
            m_lookup();
    });
    // The search text ends up in a "^" argument.
    guardArgumentText(Edit);
    Edit->installEventFilter(this);
    connect(Edit, &QLineEdit::textChanged, this, [this] { m_tag.clear(); });
    connect(Edit, &QLineEdit::textEdited, this, [this] {
        if (m_button)
            m_button->setDefault(true);
    });
    connect(Button, &QPushButton::clicked, this, zv::ui::guarded([this](bool) { m_lookup(); }));
}

void LookupBox::set(const QString &Text, const QString &Tag)
{
    edit()->setText(Text);
    m_tag = Tag;
}

bool LookupBox::eventFilter(QObject *watched, QEvent *event)
{
    QLineEdit *box = edit();
    if (watched == box && movesFocusWithinForm(event)) {
        if (event->type() == QEvent::FocusIn) {
            box->selectAll();
            if (m_button)
                m_button->setDefault(true);
        } else if (m_tag.isEmpty() && !box->text().isEmpty()
                   && (!m_cancel || QApplication::focusWidget() != m_cancel) && !leavesForOwnButton(event)) {
            lookupAfterLeaving();
        }
    }
    return PendingLookup::eventFilter(watched, event);
}

} // namespace modShared
