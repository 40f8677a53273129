/*
 * A pair of small stacked arrow buttons that step a number within a fixed range. Both buttons go
 * through setValue(), which limits the value and reports a change by valueChanged(). The value
 * starts at the minimum, without a signal.
 */
#include "Objects/tavSkinTest/UpDown.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace KepTavSkinTest {

UpDown::UpDown(const QString &Name, int Min, int Max, QWidget *parent)
    : QWidget(parent)
    , m_min(Min)
    , m_max(Max)
    , m_value(Min)
{
    setObjectName(Name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    up = new QToolButton(this);
    up->setObjectName(Name + QStringLiteral("Up"));
    up->setArrowType(Qt::UpArrow);
    down = new QToolButton(this);
    down->setObjectName(Name + QStringLiteral("Down"));
    down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {up, down}) {
        // Stepping leaves the focus (and the box's leave check) where it is.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(18, 11);
        // Holding a button down keeps stepping.
        b->setAutoRepeat(true);
        layout->addWidget(b);
    }
    connect(up, &QToolButton::clicked, this, [this] { setValue(m_value + 1); });
    connect(down, &QToolButton::clicked, this, [this] { setValue(m_value - 1); });
}

void UpDown::setValue(int Value)
{
    // At a maximum of 5, a step up asks for 6, is held at 5 and sends no signal. The minimum must
    // not exceed the maximum.
    const int held = std::clamp(Value, m_min, m_max);
    if (held == m_value)
        return;
    // Stored before the signal, so a receiver that sets the same value again ends there.
    m_value = held;
    Q_EMIT valueChanged(held);
}

} // namespace KepTavSkinTest
