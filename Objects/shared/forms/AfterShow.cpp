#include "Objects/shared/forms/AfterShow.h"

#include "platform/ui/Guard.h"

#include <QTimer>
#include <QWidget>

namespace modShared {

void runAfterShow(QWidget *Form, std::function<void()> Step)
{
    // The form is the call's context: a form deleted before its turn takes the call with it.
    QTimer::singleShot(0, Form, [Form, step = std::move(Step)] {
        if (Form->isVisible())
            zv::ui::guard(step);
    });
}

} // namespace modShared
