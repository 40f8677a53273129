#pragma once

#include "common/zvCommonExport.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>

class QMouseEvent;

namespace zv {

enum TGripType { gtLeft, gtRight, gtTop, gtBottom, gtTopLeft, gtBottomLeft, gtTopRight, gtBottomRight };

// A set of grip types.
class TGripTypes
{
public:
    constexpr TGripTypes() = default;
    constexpr TGripTypes(std::initializer_list<TGripType> types)
    {
        for (TGripType t : types)
            m_bits |= bit(t);
    }
    constexpr bool contains(TGripType t) const { return m_bits & bit(t); }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr bool operator==(const TGripTypes &) const = default;

private:
    static constexpr std::uint8_t bit(TGripType t) { return std::uint8_t(1u << int(t)); }
    std::uint8_t m_bits = 0;
};

enum TWhichAxis { axVert, axHorz, axBoth };

// How a control is aligned in its parent. Qt widgets carry no such thing, so a target tells
// it through its dynamic property "Align" (one of these values); none when absent.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

class TGrip;

// Lets the user move and resize one control at run time, as a form designer does: eight
// square grips around the target resize it, dragging the target itself moves it, and a move
// can snap to a grid.
class ZV_COMMON_EXPORT TResizer : public QObject
{
    Q_OBJECT

public:
    explicit TResizer(QObject *owner = nullptr);
    ~TResizer() override;

    QWidget *Target() const { return m_target; }
    void SetTarget(QWidget *target);
    QWidget *Parent() const { return m_parent; }
    void SetParent(QWidget *parent);

    QColor Color() const { return GetColor(); }
    QColor GetColor() const { return m_color; }
    void SetColor(const QColor &color);
    bool HasFrame() const { return m_hasFrame; }
    void SetHasFrame(bool hasFrame);
    int SizerDim() const { return m_sizerDim; }
    void SetSizerDim(int dim);   // 2..100, else zv::Error "Bad property value"
    bool SnapToGrid() const { return m_snapToGrid; }
    void SetSnapToGrid(bool snap) { m_snapToGrid = snap; }
    int GridDimX() const { return m_gridDimX; }
    void SetGridDimX(int step) { m_gridDimX = step; }
    int GridDimY() const { return m_gridDimY; }
    void SetGridDimY(int step) { m_gridDimY = step; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    // Grips that work for a target with custom alignment; one value for every resizer.
    TGripTypes CustomAlignGrips() const { return GetCustomAlignGrips(); }
    TGripTypes GetCustomAlignGrips() const;
    void SetCustomAlignGrips(TGripTypes grips);

    TGrip *Grip(TGripType type) const;
    // The target's alignment as its "Align" property gives it.
    TAlign TargetAlign() const;
    bool IsGripAllowed(TGripType type) const;

    void PositionGrips();
    void PaintFrame();
    void Invalidate();
    void InvalidateTarget();
    void DoSnapToGrid();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class TGrip;

    void HookTarget(bool hook);
    bool TargetHandler(QEvent *event);
    void TargetMouse(QMouseEvent *event, bool fromGrip);
    void GripMouse(TGrip *grip, QMouseEvent *event);
    void Notification(QObject *removed);
    void ensureGrips();
    void updateShown();

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_parent;
    std::array<QPointer<TGrip>, 8> m_grips;
    QPointer<QWidget> m_frame;
    QMetaObject::Connection m_watch;
    QColor m_color = Qt::black;
    bool m_hasFrame = false;
    int m_sizerDim = 5;
    int m_halfSizer = 2;
    bool m_snapToGrid = false;
    int m_gridDimX = 0;
    int m_gridDimY = 0;
    bool m_visible = false;
    bool m_hooked = false;
    bool m_busy = false;
};

// One square sizing grip; it lives in the target's parent and must be owned by a TResizer.
class ZV_COMMON_EXPORT TGrip : public QWidget
{
    Q_OBJECT

public:
    explicit TGrip(QObject *owner);   // zv::Error "Owner must be a TResizer class" otherwise

    TGripType GripType() const { return m_gripType; }
    void SetGripType(TGripType type);
    TWhichAxis Axis() const;
    TResizer *Resizer() const { return m_resizer; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static TResizer *checkedOwner(QObject *owner);

    QPointer<TResizer> m_resizer;
    TGripType m_gripType = gtLeft;
};

// One step of a drag of control (grip or target): the movement since the last step along
// axis, and whether the left button was released.
struct DragStepResult
{
    int dx = 0;
    int dy = 0;
    bool released = false;
};
ZV_COMMON_EXPORT DragStepResult DragStep(QWidget *control, const QMouseEvent &event, TWhichAxis axis);
// value rounded toward zero to a multiple of step; unchanged when step is 0 or less.
ZV_COMMON_EXPORT int SnapDown(int value, int step);
// Bounds with width and height at least 5.
ZV_COMMON_EXPORT QRect GripBounds(int left, int top, int width, int height);

} // namespace zv
