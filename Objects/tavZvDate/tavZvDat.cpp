/*
 * Puts the date entry window behind a component object: property calls pass through form(), which
 * throws once the window is gone. Object and window share one event source, which a host reaches
 * through findConnectionPoint. The window moves into the host's widget at the first controlWidget
 * call that brings a parent.
 */
#include "Objects/tavZvDate/tavZvDat.h"

#include "Objects/tavZvDate/tavZvDatEventSource.h"
#include "Objects/tavZvDate/tavZvDatForm.h"
#include "platform/com/ComError.h"

namespace KepTavZvDate {

// The event source must exist first, since the window is constructed with it.
tavZvDat::tavZvDat()
    : m_events(std::make_shared<tavZvDatEventSource>())
    , m_form(new tavZvDatForm(m_events))
{
}

tavZvDat::~tavZvDat()
{
    // A parent widget deletes its children, so the window may have gone before this object.
    if (!m_form)
        return;
    if (!m_form->parent()) {
        delete m_form.data();
        return;
    }
    // Released from inside one of the window's own handlers, perhaps: it goes once they end.
    m_form->hide();
    m_form->deleteLater();
}

tavZvDatForm &tavZvDat::form() const
{
    if (!m_form)
        throw zv::com::ComError(QStringLiteral("The date control's window no longer exists"));
    return *m_form;
}

bool tavZvDat::DateOnly() { return form().DateOnly(); }
void tavZvDat::SetDateOnly(bool Value) { form().SetDateOnly(Value); }
bool tavZvDat::RequireTime() { return form().RequireTime(); }
void tavZvDat::SetRequireTime(bool Value) { form().SetRequireTime(Value); }
QString tavZvDat::BackColor() { return form().BackColor(); }
void tavZvDat::SetBackColor(const QString &Value) { form().SetBackColor(Value); }
bool tavZvDat::Enabled() { return form().EntryEnabled(); }
void tavZvDat::SetEnabled(bool Value) { form().SetEntryEnabled(Value); }
QString tavZvDat::Value() { return form().Value(); }
void tavZvDat::SetValue(const QString &Value) { form().SetValue(Value); }
bool tavZvDat::ExactOnly() { return form().ExactOnly(); }
void tavZvDat::SetExactOnly(bool Value) { form().SetExactOnly(Value); }
bool tavZvDat::PastOnly() { return form().PastOnly(); }
void tavZvDat::SetPastOnly(bool Value) { form().SetPastOnly(Value); }
bool tavZvDat::HasTime() { return form().HasTime(); }
bool tavZvDat::Validated() { return form().Validated(); }

QWidget *tavZvDat::controlWidget(QWidget *parent)
{
    // Only the first parent counts: later calls return the window where it is, and a null parent
    // leaves the placing to a later call.
    if (!m_placed && parent) {
        m_placed = true;
        form().setParent(parent);
        m_form->show();
    }
    return m_form;
}

void tavZvDat::controlShow()
{
}

void tavZvDat::controlTerminate()
{
}

std::shared_ptr<zv::com::IConnectionPoint> tavZvDat::findConnectionPoint(const QUuid &iid)
{
    return iid == zv::tavZvDatEvents::iid() ? m_events : nullptr;
}

} // namespace KepTavZvDate
