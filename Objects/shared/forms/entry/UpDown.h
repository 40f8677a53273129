#pragma once

#include <QSize>
#include <QWidget>

class QToolButton;

namespace modShared {

// An up-down control without a buddy box: two arrow buttons stepping a whole number within
// its range (Up and Down keys too); its owner shows the value where it wants. It is one stop
// in the Tab order, framed in the highlight colour while it has the focus; a screen reader
// reads it as a spin box named by its label or its accessible name.
class UpDown : public QWidget
{
    Q_OBJECT
    // As a slider's: what steps a text box read as a spin box (zv::ui::readAsSpinBox).
    Q_PROPERTY(int value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(int minimum READ minimum)
    Q_PROPERTY(int maximum READ maximum)
public:
    explicit UpDown(int Min, int Max, QWidget *parent = nullptr);

    int value() const { return m_value; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    QToolButton *upArrow() const { return m_up; }
    QToolButton *downArrow() const { return m_down; }
    // Clamped to the range; a change raises valueChanged.
    void setValue(int Value);
    // Clamped to the range, without telling anyone: for an owner showing a value it set itself.
    void setValueQuietly(int Value);
    // A maximum below the minimum is taken as the minimum; the value is kept within, quietly.
    void setRange(int Min, int Max);
    // Each arrow's fixed size (18 by 11 at first); an empty size lets the two arrows share
    // whatever size the control itself is given.
    void setButtonSize(const QSize &Size);

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_min = 0;
    int m_max = 0;
    int m_value = 0;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QWidget *m_focusFrame = nullptr; // drawn over the arrows' edge while the control has the focus
};

} // namespace modShared
