#pragma once

#include "components/zvActiveForms/TzvBaseFormX.h"

class QToolButton;

namespace zvActiveForms {

// A toolbar button control: one button filling the form; a click runs ButtonClick.
class TzvButtonX : public TzvBaseFormX
{
    Q_OBJECT
public:
    explicit TzvButtonX(QWidget *parent = nullptr);
    ~TzvButtonX() override;

    QString Caption() const;
    void setCaption(const QString &text);
    // 0 glyph left of the caption, 1 right, 2 above, 3 below.
    int Layout() const { return m_layout; }
    void setButtonLayout(int value);
    int NumGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int value) { m_numGlyphs = value; }

    QToolButton *Button = nullptr;

protected:
    // Overrides run this first.
    virtual void ButtonClick() { ClickEvent(); }

private:
    int m_layout = 0;
    int m_numGlyphs = 1;
};

} // namespace zvActiveForms
