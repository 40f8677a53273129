/*
 * A flat tool button that stores its alignment as a dynamic property and hands each resize to one
 * optional handler through ui::guard.
 */
#include "controls/layout/TzvAlignSpeedButton.h"

#include "platform/ui/Guard.h"

#include <QVariant>

namespace zv {

TzvAlignSpeedButton::TzvAlignSpeedButton(QWidget *parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
}

TAlign TzvAlignSpeedButton::Align() const
{
    const QVariant value = property("Align");
    return value.isValid() ? TAlign(value.toInt()) : alNone;
}

void TzvAlignSpeedButton::SetAlign(TAlign align)
{
    setProperty("Align", int(align));
}

void TzvAlignSpeedButton::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so the handler runs after the button's own resize handling.
    QToolButton::resizeEvent(event);
    if (m_onResize)
        ui::guard([this] { m_onResize(this); });
}

} // namespace zv
