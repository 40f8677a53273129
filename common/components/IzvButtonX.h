#pragma once

#include "common/components/IzvBaseFormX.h"

#include <QImage>

namespace zv {

// A toolbar button control.
class ZV_COMMON_EXPORT IzvButtonX : public IzvBaseFormX
{
public:
    ZV_COM_INTERFACE("{0669599D-45F8-4B0D-B2AD-768D6888F4B8}")
    ~IzvButtonX() override;

    virtual QString Caption() = 0;
    virtual void SetCaption(const QString &Value) = 0;
    // The picture beside the caption: NumGlyphs images of equal width side by side, for the
    // button up, disabled, pressed and held down, in that order (the first stands in for the
    // states it has no image for).
    virtual QImage Glyph() = 0;
    virtual void SetGlyph(const QImage &Value) = 0;
    // 0 glyph left of the caption, 1 right, 2 above, 3 below.
    virtual int Layout() = 0;
    virtual void SetLayout(int Value) = 0;
    virtual int NumGlyphs() = 0;
    virtual void SetNumGlyphs(int Value) = 0;
};

} // namespace zv
