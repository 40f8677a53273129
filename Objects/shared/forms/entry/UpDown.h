#pragma once

#include <QWidget>

class QToolButton;

namespace modShared {

// An up-down control without a buddy box: two arrow buttons stepping a whole number within
// its range (Up and Down keys too); its owner shows the value where it wants.
class UpDown : public QWidget
{
    Q_OBJECT
public:
    explicit UpDown(int Min, int Max, QWidget *parent = nullptr);

    int value() const { return m_value; }
    // Clamped to the range; a change raises valueChanged.
    void setValue(int Value);

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_min;
    int m_max;
    int m_value;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
};

} // namespace modShared
