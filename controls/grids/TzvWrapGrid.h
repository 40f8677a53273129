#pragma once

#include "controls/zvControlsExport.h"
#include "platform/grid/Grid.h"

#include <bitset>

namespace zv {

// A text grid whose cells wrap their words and whose rows grow to fit, with columns hidden
// by index.
class ZV_CONTROLS_EXPORT TzvWrapGrid : public grid::Grid
{
    Q_OBJECT

public:
    explicit TzvWrapGrid(QWidget *parent = nullptr);

    // The hidden columns, ascending and ","-separated ("0,3,5"). Pieces that are no column
    // index (not a number, outside the columns, above 255) are ignored. A hidden column has
    // width 0; a shown column of width 0 gets the default width.
    QString HiddenCols() const;
    void SetHiddenCols(const QString &columns);

    // Fits every row to its wrapped texts in the shown columns; painting does this when the
    // texts or widths changed.
    void MeasureRows();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ApplyHiddenCols();
    void Remeasure();

    std::bitset<256> m_hidden;
    bool m_needsMeasuring = true;
};

} // namespace zv
