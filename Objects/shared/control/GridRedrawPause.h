#pragma once

namespace zv::grid {
class Grid;
}

namespace modShared {

// Keeps a grid from redrawing while it is filled, and has it redraw again however the
// filling ends, a failure too.
class GridRedrawPause
{
public:
    explicit GridRedrawPause(zv::grid::Grid &Grid);
    ~GridRedrawPause();
    GridRedrawPause(const GridRedrawPause &) = delete;
    GridRedrawPause &operator=(const GridRedrawPause &) = delete;

private:
    zv::grid::Grid &m_grid;
};

} // namespace modShared
