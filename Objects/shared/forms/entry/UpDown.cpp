/*
 * Steps a whole number within a range by two arrow buttons or the Up and Down keys. Clicks and
 * keys go through setValue, which clamps, stores, tells accessibility and then emits valueChanged;
 * the constructor and setRange use the quiet path, which leaves the signal out. The focus events
 * show and hide a frame laid over the buttons, and a resize keeps it fitted.
 */
#include "Objects/shared/forms/entry/UpDown.h"

#include "Objects/shared/forms/entry/UpDownAccessible.h"
#include "platform/ui/Accessibility.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace modShared {

namespace {

// Initialised for its side effect: the factory is registered during static initialisation, before
// an UpDown can be asked for its interface.
const bool upDownAccessibleRegistered = zv::ui::registerAccessible(UpDown::staticMetaObject, &makeUpDownAccessible);

// The focus mark: the arrows fill the control, so it is drawn above them, letting the mouse
// through.
class UpDownFocusFrame : public QWidget
{
public:
    explicit UpDownFocusFrame(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPen pen(palette().color(QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // The pen is 2 wide and centred on its path, so one pixel of inset keeps the stroke
        // inside: an 18 by 22 control draws a 16 by 20 rectangle.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

} // namespace

UpDown::UpDown(int Min, int Max, QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("up"));
    m_up->setArrowType(Qt::UpArrow);
    m_up->setAutoRepeat(true);
    // The arrows take no focus, which keeps the keys and the focus frame with the control itself.
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down = new QToolButton(this);
    m_down->setObjectName(QStringLiteral("down"));
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAutoRepeat(true);
    m_down->setFocusPolicy(Qt::NoFocus);
    // Not shown to a screen reader (the spin box steps itself), but named for any that looks.
    m_up->setAccessibleName(QStringLiteral("Up"));
    m_down->setAccessibleName(QStringLiteral("Down"));
    setButtonSize(QSize(18, 11));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { setValue(m_value + 1); });
    connect(m_down, &QToolButton::clicked, this, [this] { setValue(m_value - 1); });
    m_focusFrame = new UpDownFocusFrame(this);
    // The bounds must be in place before the value goes to the minimum.
    setRange(Min, Max);
    m_value = m_min;
}

void UpDown::setValue(int Value)
{
    Value = std::clamp(Value, m_min, m_max);
    // In a range of 0 to 10, 12 becomes 10; if the value was 10 already, nothing is emitted, so a
    // slot may write the same number back without a loop.
    if (Value == m_value)
        return;
    m_value = Value;
    QAccessibleValueChangeEvent told(this, m_value);
    QAccessible::updateAccessibility(&told);
    Q_EMIT valueChanged(m_value);
}

void UpDown::setValueQuietly(int Value)
{
    m_value = std::clamp(Value, m_min, m_max);
    QAccessibleValueChangeEvent told(this, m_value);
    QAccessible::updateAccessibility(&told);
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
            // Undoes an earlier setFixedSize, which had set both bounds.
            b->setMinimumSize(0, 0);
            b->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        } else {
            b->setFixedSize(Size);
        }
    }
}

void UpDown::keyPressEvent(QKeyEvent *event)
{
    // The arrow keys are consumed even at a bound; other keys go on to the base class.
    if (event->key() == Qt::Key_Up)
        setValue(m_value + 1);
    else if (event->key() == Qt::Key_Down)
        setValue(m_value - 1);
    else
        QWidget::keyPressEvent(event);
}

void UpDown::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_focusFrame->setGeometry(rect());
    m_focusFrame->raise();
    m_focusFrame->show();
}

void UpDown::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_focusFrame->hide();
}

void UpDown::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_focusFrame->setGeometry(rect());
}

} // namespace modShared
