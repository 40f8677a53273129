#pragma once

#include "platform/grid/GridTypes.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace zv::grid {

// A non-null empty text: a null entry in a row's cells means "read it from the reply".
const QString &emptyText();

struct CellStyle
{
    QColor fore;
    QColor back;
    qint8 bold = -1;
    qint8 check = -1;
    QString tip;
};

struct RowStyle
{
    CellStyle row;
    std::vector<CellStyle> cells;
};

// One reply loaded by fillFromText; its rows point into the text.
struct Source
{
    QString text;
    std::vector<int> pieceOfCol;
    int dataPiece = 0; // 0: no row data
    bool wholeRecord = false; // the row data is the whole record
    QChar delimiter;
};

struct Row
{
    int src = -1;
    int begin = 0;
    int length = 0;
    std::vector<QString> cells; // null entries fall back to the reply piece
    QVariant data;
    std::unique_ptr<RowStyle> style;
    int height = -1; // pixels; -1: default
    quint8 level = 0;
    bool node = false;
    bool collapsed = false;
    bool hidden = false;
    bool outlineHidden = false;
    bool openVisit = false;
};

struct Col
{
    QString header;
    QString accessibleHeader; // read by a screen reader in place of the header
    int widthTwips = -1;
    bool userSized = false; // the user gave it a width: fitToView leaves it as it is
    bool textSized = false; // autoSize gave it its texts' width: a row turned bold widens it
    bool hidden = false;
    DataType type = DataType::Text;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    SortOrder sort = SortOrder::None;
    bool merge = false;
    bool bold = false;
    QColor fore;
    QString valueListText;
    QHash<QString, QString> valueTexts; // from the value list: value -> shown text
};

// The grid's storage, shared by the grid's own files: data rows only (the header row lives in
// the columns), numbered from 0. It knows the grid only as the widget whose font and palette
// its cells show in; what it needs of the grid's settings the grid keeps here.
class GridModel : public QAbstractTableModel
{
public:
    explicit GridModel(QWidget *view) : QAbstractTableModel(view), m_view(view) {}

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(cols.size()); }

    QStringView cell(int r, int c) const;
    // What a cell shows: its column's text for a listed value, else the cell's own text.
    QString shownText(int r, int c) const;
    void setCell(int r, int c, const QString &text);
    QVariant rowData(int r) const;

    const CellStyle *style(int r, int c) const;
    const CellStyle *rowStyle(int r) const;
    CellStyle &editStyle(int r, int c); // c -1: the row's own style
    CheckState checkState(int r, int c) const;
    bool isMergedAway(int r, int c) const;

    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // Tell the view what changed, unless a batch (redraw off) resets it at its end.
    void changedRow(int r);
    void changedCell(int r, int c);
    void changedAll();

    void resetBegin() { beginResetModel(); }
    void resetEnd() { endResetModel(); }
    void appendBegin(int first, int last) { beginInsertRows({}, first, last); }
    void appendEnd() { endInsertRows(); }
    void beginBatch();
    void endBatch();

    void insertRowsAt(int at, int count);
    void removeRowsAt(int at, int count);
    void setColumnCount(int count);
    // Reorders the rows so that new position i holds old row order[i].
    void permute(const std::vector<int> &order);

    std::vector<Row> rows;
    std::vector<Col> cols;
    std::vector<std::shared_ptr<Source>> sources;
    int fixedRows = 1;
    int fixedCols = 0;
    bool batch = false;
    bool anyHeights = false;
    bool anyHidden = false;
    bool editable = false; // text cells edit in place
    int outlineCol = 0;    // where the expand and collapse marks show
    // Called when the user's edit of a cell (model row, column) has been stored.
    std::function<void(int r, int c)> edited;

private:
    QWidget *m_view;
    // The expand and collapse marks, in the text colour they were drawn in.
    mutable QColor m_markColour;
    mutable QPixmap m_openMark;
    mutable QPixmap m_closedMark;
};

} // namespace zv::grid
