#include "Objects/shared/forms/lookups/LookupBox.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace modShared {

LookupBox::LookupBox(QLineEdit *Edit, QPushButton *Button, QPushButton *Cancel, std::function<void()> Lookup)
    : QObject(Edit)
    , m_edit(Edit)
    , m_button(Button)
    , m_cancel(Cancel)
    , m_lookup(std::move(Lookup))
{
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

QLineEdit *LookupBox::edit() const
{
    return m_edit;
}

void LookupBox::set(const QString &Text, const QString &Tag)
{
    m_edit->setText(Text);
    m_tag = Tag;
}

bool LookupBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && movesFocusWithinForm(event)) {
        if (event->type() == QEvent::FocusIn) {
            m_edit->selectAll();
            if (m_button)
                m_button->setDefault(true);
        } else if (m_tag.isEmpty() && !m_edit->text().isEmpty()
                   && (!m_cancel || QApplication::focusWidget() != m_cancel) && !pressingOwnButton(event)) {
            lookupAfterLeaving();
        }
    }
    return QObject::eventFilter(watched, event);
}

bool LookupBox::pressingOwnButton(const QEvent *event) const
{
    // The press on "..." is followed by its click, which runs the lookup; looking up on
    // leaving as well would show it twice (a second time after the first was cancelled).
    return m_button && QApplication::focusWidget() == m_button
        && static_cast<const QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
}

void LookupBox::lookupAfterLeaving()
{
    // Not inside the focus change: the lookup runs a modal form.
    QTimer::singleShot(0, this, zv::ui::guarded([this] {
                           if (m_edit && m_edit->isVisible() && m_tag.isEmpty() && !m_edit->text().isEmpty())
                               m_lookup();
                       }));
}

} // namespace modShared
