#pragma once

#include "controls/zvControlsExport.h"

#include <QPushButton>

namespace zv {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// A push button whose caption can be aligned left, right or centre, top, centre or bottom,
// and wrapped over several lines.
class ZV_CONTROLS_EXPORT TzvAlignButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TzvAlignButton(QWidget *parent = nullptr);

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return m_layout; }
    void SetLayout(TTextLayout layout);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wrap);

    // The caption's drawing flags the three settings make.
    int TextFlags() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TAlignment m_alignment = taCenter;
    TTextLayout m_layout = tlCenter;
    bool m_wordWrap = false;
};

} // namespace zv
