#pragma once

#include "controls/zvControlsExport.h"

#include <QPushButton>

namespace zv {

// A push button whose caption can be aligned left, right or centre, top, centre or bottom,
// and wrapped over several lines.
class ZV_CONTROLS_EXPORT TzvAlignButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TzvAlignButton(QWidget *parent = nullptr);

    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter; other flags are dropped.
    Qt::Alignment Alignment() const { return m_alignment; }
    void SetAlignment(Qt::Alignment alignment);
    // Qt::AlignTop, Qt::AlignVCenter or Qt::AlignBottom; other flags are dropped.
    Qt::Alignment Layout() const { return m_layout; }
    void SetLayout(Qt::Alignment layout);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wrap);

    // The caption's drawing flags the three settings make.
    int TextFlags() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    Qt::Alignment m_layout = Qt::AlignVCenter;
    bool m_wordWrap = false;
};

} // namespace zv
