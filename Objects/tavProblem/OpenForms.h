#pragma once

#include <QList>
#include <QPointer>

class QDialog;

namespace KepTavProblem {

// The forms one control opened and that are still open, so that when the control ends it
// closes those and no other control's.
class OpenForms
{
public:
    void add(QDialog *Form);
    // Cancels every form still open, the last opened first.
    void closeAll();
    qsizetype count() const;

private:
    QList<QPointer<QDialog>> m_forms;
};

} // namespace KepTavProblem
