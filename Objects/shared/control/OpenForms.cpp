/*
 * Keeps guarded pointers to a control's dialogs so that they can be rejected together. run goes
 * through whileOpen, which lists the form, shows it and unlists it. closeAll may come during that
 * wait; the flag it sets is not cleared again, so a later run still shows its form but returns -1.
 */
#include "Objects/shared/control/OpenForms.h"

#include "platform/ui/Prompts.h"

#include <QDialog>

#include <algorithm>
#include <utility>

namespace modShared {

OpenForms::OpenForms(CloseOrder Order)
    : m_order(Order)
{
}

void OpenForms::add(QDialog *Form)
{
    m_forms.removeIf([](const QPointer<QDialog> &f) { return f.isNull(); });
    if (Form && !m_forms.contains(Form))
        m_forms.append(Form);
}

void OpenForms::remove(QDialog *Form)
{
    m_forms.removeIf([Form](const QPointer<QDialog> &f) { return f.isNull() || f == Form; });
}

bool OpenForms::whileOpen(QDialog &Form, const std::function<void()> &Show)
{
    const std::weak_ptr<char> alive = m_alive;
    QPointer<QDialog> form(&Form);
    add(&Form);
    Show();
    if (alive.expired())
        return false;
    // form is null when the dialog was deleted while shown; remove then just drops the null
    // entries.
    remove(form);
    return true;
}

int OpenForms::run(QDialog &Form)
{
    QPointer<QDialog> form(&Form);
    int result = -1;
    if (!whileOpen(Form, [&] { result = zv::ui::runModal(Form); }) || !form)
        return -1;
    return m_bClosed ? -1 : result;
}

void OpenForms::closeAll()
{
    m_bClosed = true;
    // The loop works on a moved-out list, so handlers set off by a reject can call add or remove
    // without disturbing it.
    QList<QPointer<QDialog>> forms = std::exchange(m_forms, {});
    if (m_order == LastOpenedFirst)
        std::reverse(forms.begin(), forms.end());
    for (const QPointer<QDialog> &form : forms) {
        try {
            if (form && form->isVisible())
                form->reject();
        } catch (...) {
        }
    }
}

qsizetype OpenForms::count() const
{
    qsizetype n = 0;
    for (const QPointer<QDialog> &f : m_forms) {
        if (f && f->isVisible())
            ++n;
    }
    return n;
}

} // namespace modShared
