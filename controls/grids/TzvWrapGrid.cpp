/*
 * Keeps row heights fitted to wrapped text and hides columns by index. Changes to texts, rows,
 * columns, widths or font only set a flag and ask for a repaint; the next paint then measures the
 * rows once, however many changes came before it. The hidden set is kept as bits by column index
 * and is applied again on each measuring.
 */
#include "controls/grids/TzvWrapGrid.h"

#include "common/mstrings/MFunctions.h"

#include <QEvent>
#include <QHeaderView>

namespace zv {

TzvWrapGrid::TzvWrapGrid(QWidget *parent)
    : grid::Grid(parent)
{
    setWordWrap(true);
    QAbstractItemModel *cells = model();
    connect(cells, &QAbstractItemModel::dataChanged, this, &TzvWrapGrid::Remeasure);
    connect(cells, &QAbstractItemModel::rowsInserted, this, &TzvWrapGrid::Remeasure);
    connect(cells, &QAbstractItemModel::modelReset, this, &TzvWrapGrid::Remeasure);
    connect(cells, &QAbstractItemModel::layoutChanged, this, &TzvWrapGrid::Remeasure);
    connect(cells, &QAbstractItemModel::columnsInserted, this, &TzvWrapGrid::Remeasure);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TzvWrapGrid::Remeasure);
}

QString TzvWrapGrid::HiddenCols() const
{
    QStringList indexes;
    for (int c = 0; c < cols() && c < int(m_hidden.size()); ++c) {
        if (m_hidden.test(size_t(c)))
            indexes << QString::number(c);
    }
    return indexes.join(u',');
}

void TzvWrapGrid::SetHiddenCols(const QString &columns)
{
    m_hidden.reset();
    const int pieces = PieceCount(columns, u',');
    // Pieces count from 1. With five columns, "0, 3,x,9" sets bits 0 and 3: the space is trimmed,
    // x is no number and 9 is no column. The test uses the present column count, so set that
    // first.
    for (int i = 1; i <= pieces; ++i) {
        bool ok = false;
        const int c = PieceView(columns, u',', i).trimmed().toInt(&ok);
        if (ok && c >= 0 && c < cols() && c < int(m_hidden.size()))
            m_hidden.set(size_t(c));
    }
    ApplyHiddenCols();
    Remeasure();
}

void TzvWrapGrid::ApplyHiddenCols()
{
    for (int c = 0; c < cols(); ++c) {
        const bool hidden = c < int(m_hidden.size()) && m_hidden.test(size_t(c));
        if (hidden) {
            // Only what differs is written, since a width change reported by sectionResized asks
            // for measuring again.
            if (colWidth(c) != 0)
                setColWidth(c, 0);
            if (!colHidden(c))
                setColHidden(c, true);
        } else {
            // Shown again at the default width, not at the width it had.
            if (colWidth(c) == 0)
                setColWidth(c, -1);
            if (colHidden(c))
                setColHidden(c, false);
        }
    }
}

void TzvWrapGrid::Remeasure()
{
    m_needsMeasuring = true;
    viewport()->update();
}

void TzvWrapGrid::MeasureRows()
{
    // Cleared first, so a change reported while the lines below run sets it again and is not lost.
    m_needsMeasuring = false;
    ApplyHiddenCols();
    // Hidden columns are not measured: at width 0 every letter would be a line of its own.
    fitRowHeights(0, cols() - 1);
}

void TzvWrapGrid::paintEvent(QPaintEvent *event)
{
    if (m_needsMeasuring)
        MeasureRows();
    grid::Grid::paintEvent(event);
}

void TzvWrapGrid::changeEvent(QEvent *event)
{
    grid::Grid::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Remeasure();
}

} // namespace zv
