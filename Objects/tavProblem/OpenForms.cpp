/*
 * Keeps guarded pointers to dialogs, so a form deleted elsewhere reads as null and is passed over.
 */
#include "Objects/tavProblem/OpenForms.h"

#include <QDialog>

namespace KepTavProblem {

void OpenForms::add(QDialog *Form)
{
    m_forms.removeIf([](const QPointer<QDialog> &f) { return f.isNull(); });
    if (Form && !m_forms.contains(Form))
        m_forms.append(Form);
}

void OpenForms::closeAll()
{
    // Each form leaves the list before reject() runs, so code started by the closing does not meet
    // it there again.
    while (!m_forms.isEmpty()) {
        QPointer<QDialog> form = m_forms.takeLast();
        if (form && form->isVisible())
            form->reject();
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

} // namespace KepTavProblem
