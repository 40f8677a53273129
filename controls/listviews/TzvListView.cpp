/*
 * Holds column widths within optional limits. A resized section comes back through the header's
 * signal to enforce(), which corrects the width by LimitedWidth(); setting a limit applies it at
 * once.
 */
#include "controls/listviews/TzvListView.h"

#include <QHeaderView>

namespace zv {

TzvListView::TzvListView(QWidget *parent)
    : TRzListViewEx(parent)
{
    // A column without limits may take any width, as in the platform list view.
    header()->setMinimumSectionSize(0);
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int) { enforce(column); });
}

void TzvListView::SetColumnMinWidth(int column, int width)
{
    // A negative width becomes 0, no limit. The entry is created here, so the column need not
    // exist yet.
    m_limits[column].min = std::max(width, 0);
    enforce(column);
}

void TzvListView::SetColumnMaxWidth(int column, int width)
{
    m_limits[column].max = std::max(width, 0);
    enforce(column);
}

// With limits 50 and 200, a wish of 30 gives 50 and one of 250 gives 200.
int TzvListView::LimitedWidth(int column, int width) const
{
    const Limits limits = m_limits.value(column);
    if (limits.min > 0 && width < limits.min)
        return limits.min;
    if (limits.max > 0 && width > limits.max)
        return limits.max;
    return width;
}

void TzvListView::enforce(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    const int width = columnWidth(column);
    const int limited = LimitedWidth(column, width);
    // Setting the width emits sectionResized and enters this method again; the comparison stops
    // that once the width is in range.
    if (limited != width)
        setColumnWidth(column, limited);
}

} // namespace zv
