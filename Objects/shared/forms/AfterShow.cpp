#include "Objects/shared/forms/AfterShow.h"

#include "platform/ui/Guard.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace modShared {
namespace {

// Waits for the form's first show event, hands the step on and goes.
class FirstShow : public QObject
{
public:
    FirstShow(QWidget *Form, std::function<void()> Step)
        : QObject(Form)
        , m_form(Form)
        , m_step(std::move(Step))
    {
        Form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == m_form && Event->type() == QEvent::Show && m_step) {
            m_form->removeEventFilter(this);
            runAfterShow(m_form, std::move(m_step));
            m_step = nullptr;
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_form; // the parent: it outlives this filter
    std::function<void()> m_step;
};

} // namespace

void runAfterShow(QWidget *Form, std::function<void()> Step)
{
    // The form is the call's context: a form deleted before its turn takes the call with it.
    QTimer::singleShot(0, Form, [Form, step = std::move(Step)] {
        if (Form->isVisible())
            zv::ui::guard(step);
    });
}

void runAfterFirstShow(QWidget *Form, std::function<void()> Step)
{
    new FirstShow(Form, std::move(Step));
}

} // namespace modShared
