/*
 * Holds the super-bill window for a host, from Initialize in the constructor to Terminate in the
 * destructor. Once controlWidget has placed it, the host's parent may delete it; m_form then turns
 * null, form() throws, and both teardown paths do nothing.
 */
#include "Objects/tavItems/tavItems.h"

#include "Objects/tavItems/tavItemsForm.h"
#include "platform/com/ComError.h"
#include "platform/ui/Guard.h"

namespace KepTavItems {

tavItems::tavItems()
    : m_form(new tavItemsForm)
{
    zv::ui::guard([this] { m_form->Initialize(); });
}

tavItems::~tavItems()
{
    if (!m_form)
        return;
    zv::ui::guard([this] { m_form->Terminate(); });
    // A window without a parent has no other owner and is deleted at once.
    if (!m_form->parent()) {
        delete m_form.data();
        return;
    }
    // Released from inside one of the window's own handlers, perhaps: it goes once they end.
    m_form->hide();
    m_form->deleteLater();
}

tavItemsForm &tavItems::form() const
{
    if (!m_form)
        throw zv::com::ComError(QStringLiteral("The super-bill control's window no longer exists"));
    return *m_form;
}

bool tavItems::RequireCACKey()
{
    return form().RequireCACKey;
}

void tavItems::SetRequireCACKey(bool Value)
{
    form().RequireCACKey = Value;
}

QWidget *tavItems::controlWidget(QWidget *parent)
{
    // Only the first call with a parent places the window; later calls just return it.
    if (!m_placed && parent) {
        m_placed = true;
        form().setParent(parent);
        m_form->show();
    }
    return m_form;
}

void tavItems::controlShow()
{
    zv::ui::guard([this] { form().Show(); });
}

void tavItems::controlTerminate()
{
    if (m_form)
        m_form->Terminate();
}

} // namespace KepTavItems
