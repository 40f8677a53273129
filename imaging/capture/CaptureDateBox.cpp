#include "imaging/capture/CaptureDateBox.h"

#include "common/utility/Utility.h"
#include "controls/dates/TzvDateBox.h"
#include "platform/ui/Guard.h"

#include <QEvent>

namespace zvImaging70 {

CaptureDateBox::CaptureDateBox(zv::TzvDateBox *Box, std::function<void()> Exit)
    : QObject(Box)
    , m_box(Box)
    , m_exit(std::move(Exit))
{
    m_box->installEventFilter(this);
}

void CaptureDateBox::Shown()
{
    m_shown = m_box->text();
}

bool CaptureDateBox::typed() const
{
    return m_box->isEnabled() && m_box->text() != m_shown;
}

void CaptureDateBox::Settle()
{
    if (typed())
        m_exit();
}

bool CaptureDateBox::Check(bool Required)
{
    QString problem;
    m_box->Validate(problem);
    if (problem.isEmpty() && (!Required || !m_box->text().isEmpty()))
        return true;
    zv::ShowError(QLatin1Char('"') + m_box->text() + QStringLiteral("\" is not a valid date."));
    m_box->setFocus();
    return false;
}

bool CaptureDateBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_box && event->type() == QEvent::FocusOut && typed())
        zv::ui::guard([this] { m_exit(); });
    return QObject::eventFilter(watched, event);
}

} // namespace zvImaging70
