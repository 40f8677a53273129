#pragma once

#include "components/zvActiveForms/TzvBaseFormX.h"

#include <QImage>
#include <QStyle>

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
    // NumGlyphs pictures side by side: up, disabled, pressed, held down.
    QImage Glyph() const { return m_glyph; }
    void setGlyph(const QImage &image);
    // 0 glyph left of the caption, 1 right, 2 above, 3 below.
    int Layout() const { return m_layout; }
    void setButtonLayout(int value);
    int NumGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int value);

    QToolButton *Button = nullptr;

protected:
    // A two-state glyph (up, disabled) drawn from one of the style's standard pictures.
    void setStandardGlyph(QStyle::StandardPixmap picture);
    // Overrides run this first.
    virtual void ButtonClick() { ClickEvent(); }

private:
    void showGlyph();

    QImage m_glyph;
    int m_layout = 0;
    int m_numGlyphs = 1;
};

} // namespace zvActiveForms
