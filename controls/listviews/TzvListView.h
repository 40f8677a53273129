#pragma once

#include "common/widgets/TRzListViewEx.h"
#include "controls/zvControlsExport.h"

#include <QHash>

namespace zv {

// A list view whose columns keep within their minimum and maximum widths (0: no limit),
// whether the user drags a column edge or code sets a width.
class ZV_CONTROLS_EXPORT TzvListView : public TRzListViewEx
{
    Q_OBJECT

public:
    explicit TzvListView(QWidget *parent = nullptr);

    int ColumnMinWidth(int column) const { return m_limits.value(column).min; }
    void SetColumnMinWidth(int column, int width);
    int ColumnMaxWidth(int column) const { return m_limits.value(column).max; }
    void SetColumnMaxWidth(int column, int width);

    // The width a column takes for a wish: raised to the minimum, lowered to the maximum.
    int LimitedWidth(int column, int width) const;

private:
    struct Limits
    {
        int min = 0;
        int max = 0;
    };
    void enforce(int column);

    QHash<int, Limits> m_limits;
};

} // namespace zv
