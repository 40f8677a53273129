#include "Objects/shared/forms/entry/UpDown.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace modShared {

UpDown::UpDown(int Min, int Max, QWidget *parent)
    : QWidget(parent)
    , m_min(Min)
    , m_max(Max)
    , m_value(Min)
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
    for (QToolButton *b : {m_up, m_down})
        b->setFixedSize(18, 11);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { setValue(m_value + 1); });
    connect(m_down, &QToolButton::clicked, this, [this] { setValue(m_value - 1); });
}

void UpDown::setValue(int Value)
{
    Value = std::clamp(Value, m_min, m_max);
    if (Value == m_value)
        return;
    m_value = Value;
    Q_EMIT valueChanged(m_value);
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
