/*
 * Gives a form its once-only create and destroy steps, its F1 help, and one click path shared by
 * the form and the children routed to it. Handlers run inside ShowErrors, except CreateEvent,
 * whose exceptions leave through Initialize.
 */
#include "components/zvActiveForms/TzvBaseFormX.h"

#include "common/help/HelpSupport.h"
#include "components/zvActiveForms/FormGuard.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace zvActiveForms {

TzvBaseFormX::TzvBaseFormX(QWidget *parent)
    : QWidget(parent)
{
}

TzvBaseFormX::~TzvBaseFormX() = default;

void TzvBaseFormX::Initialize()
{
    // The flag is set before CreateEvent runs, so a later call does nothing even if the first one
    // threw.
    if (std::exchange(m_initialized, true))
        return;
    CreateEvent();
}

void TzvBaseFormX::Terminate()
{
    if (std::exchange(m_terminated, true))
        return;
    ShowErrors([this] { DestroyEvent(); });
}

void TzvBaseFormX::setHelpKeyword(const QString &value)
{
    m_helpKeyword = value;
    setProperty("helpKeyword", value);
}

void TzvBaseFormX::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && !m_helpFile.isEmpty()) {
        event->accept();
        ShowErrors([this] { zv::DisplayTopic(m_helpKeyword, m_helpFile); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void TzvBaseFormX::routeClicks(QWidget *child)
{
    child->installEventFilter(this);
}

void TzvBaseFormX::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    ShowErrors([this] { PaintEvent(); });
}

void TzvBaseFormX::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Dragging off the form before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        runClick();
}

bool TzvBaseFormX::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (widget && widget->isEnabled() && mouse->button() == Qt::LeftButton
            && widget->rect().contains(mouse->position().toPoint())) {
            runClick();
            // Taking the release here keeps it from travelling up to the form's own
            // mouseReleaseEvent, which would run the click twice.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TzvBaseFormX::runClick()
{
    // Tested here as well because a caller other than the mouse, such as a screen reader's press,
    // comes without Qt's own check for disabled widgets.
    if (isEnabled())
        ShowErrors([this] { ClickEvent(); });
}

} // namespace zvActiveForms
