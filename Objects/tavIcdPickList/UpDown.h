#pragma once

#include <QWidget>

class QToolButton;

namespace KepTavIcdPickList {

// An up-down pair of arrows that steps a number within a range, shown by a box beside it;
// the arrow keys step it too.
class UpDown : public QWidget
{
    Q_OBJECT
public:
    explicit UpDown(QWidget *parent = nullptr);

    int value() const { return m_value; }
    // Sets the value, clamped to the range, without telling anyone.
    void setValueQuietly(int Value);
    void setRange(int Minimum, int Maximum);

Q_SIGNALS:
    // The user stepped the value.
    void valueChanged(int Value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void step(int By);

    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    int m_value = 1;
    int m_minimum = 1;
    int m_maximum = 9;
};

} // namespace KepTavIcdPickList
