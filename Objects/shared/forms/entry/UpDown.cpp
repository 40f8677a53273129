#include "Objects/shared/forms/entry/UpDown.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace modShared {

UpDown::UpDown(int Min, int Max, QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("up"));
    m_up->setArrowType(Qt::UpArrow);
    m_up->setAutoRepeat(true);
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down = new QToolButton(this);
    m_down->setObjectName(QStringLiteral("down"));
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAutoRepeat(true);
    m_down->setFocusPolicy(Qt::NoFocus);
    setButtonSize(QSize(18, 11));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { setValue(m_value + 1); });
    connect(m_down, &QToolButton::clicked, this, [this] { setValue(m_value - 1); });
    setRange(Min, Max);
    m_value = m_min;
}

void UpDown::setValue(int Value)
{
    Value = std::clamp(Value, m_min, m_max);
    if (Value == m_value)
        return;
    m_value = Value;
    Q_EMIT valueChanged(m_value);
}

void UpDown::setValueQuietly(int Value)
{
    m_value = std::clamp(Value, m_min, m_max);
}

void UpDown::setRange(int Min, int Max)
{
    // std::clamp is undefined for a maximum below the minimum.
    m_min = Min;
    m_max = std::max(Min, Max);
    setValueQuietly(m_value);
}

void UpDown::setButtonSize(const QSize &Size)
{
    for (QToolButton *b : {m_up, m_down}) {
        if (Size.isEmpty()) {
            b->setMinimumSize(0, 0);
            b->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            b->setFixedSize(Size);
        }
    }
}

void UpDown::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up)
        setValue(m_value + 1);
    else if (event->key() == Qt::Key_Down)
        setValue(m_value - 1);
    else
        QWidget::keyPressEvent(event);
}

} // namespace modShared
