#pragma once

#include <QWidget>

class QToolButton;

namespace KepTavSkinTest {

// The up-down arrows beside a number box that keeps its own text: a value between a minimum
// and a maximum, changed by one with each arrow.
class UpDown : public QWidget
{
    Q_OBJECT
public:
    UpDown(const QString &Name, int Min, int Max, QWidget *parent = nullptr);

    int value() const { return m_value; }
    // Held between the minimum and the maximum; valueChanged follows a change.
    void setValue(int Value);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    QToolButton *up = nullptr;
    QToolButton *down = nullptr;

Q_SIGNALS:
    void valueChanged(int Value);

private:
    int m_min;
    int m_max;
    int m_value;
};

} // namespace KepTavSkinTest
