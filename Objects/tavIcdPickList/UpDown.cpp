/*
 * Steps a bounded number from two arrow buttons or the Up and Down keys, all through step(), while
 * setValueQuietly and setRange change it without a signal.
 */
#include "Objects/tavIcdPickList/UpDown.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace KepTavIcdPickList {

UpDown::UpDown(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("up"));
    m_up->setArrowType(Qt::UpArrow);
    m_up->setAutoRepeat(true);
    // Focus stays off the buttons so that the arrow keys reach this widget's keyPressEvent.
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down = new QToolButton(this);
    m_down->setObjectName(QStringLiteral("down"));
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAutoRepeat(true);
    m_down->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void UpDown::setValueQuietly(int Value)
{
    m_value = qBound(m_minimum, Value, m_maximum);
}

void UpDown::setRange(int Minimum, int Maximum)
{
    m_minimum = Minimum;
    // qBound needs an ordered range, so a maximum below the minimum is raised to it: setRange(5,
    // 2) leaves 5 to 5.
    m_maximum = qMax(Minimum, Maximum);
    setValueQuietly(m_value);
}

void UpDown::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up)
        step(1);
    else if (event->key() == Qt::Key_Down)
        step(-1);
    else
        QWidget::keyPressEvent(event);
}

void UpDown::step(int By)
{
    // At an end of the range the value stays and no signal goes out: with 1 to 9, a step up from 9
    // gives 9 again.
    const int next = qBound(m_minimum, m_value + By, m_maximum);
    if (next == m_value)
        return;
    m_value = next;
    Q_EMIT valueChanged(m_value);
}

} // namespace KepTavIcdPickList
