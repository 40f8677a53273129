#pragma once

#include "components/zvActiveForms/TzvBaseFormX.h"

#include <QStringList>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace zvActiveForms {

// A list over a detail: the caption bar, the list with its columns, the detail memo under a
// splitter, and a status line. Each row keeps the reply line it was made from.
class TzvListViewX : public TzvBaseFormX
{
    Q_OBJECT
public:
    explicit TzvListViewX(QWidget *parent = nullptr);
    ~TzvListViewX() override;

    // The caption, the help file, the columns and the sort: SortColumn counts columns from 1,
    // negative sorts descending, 0 keeps the reply's order. A column of dates sorts by date.
    void SetUp(const QString &Caption, const QString &HelpFile, const QStringList &Columns, int SortColumn);
    // Loads the list again (F5 in the view).
    virtual void RefreshList() {}
    // Fits the columns to their contents; a cover view does so after each load until the
    // columns have widths of the user's (ColumnsChosen).
    virtual void AdjustView();
    // The column widths came from a layout restored (setViewLayout) or from the user's drag.
    bool ColumnsChosen() const { return m_columnsChosen; }
    // The arrangement as text ("splitter=a,b;columns=w1,w2;sort=n"); one that cannot be read
    // changes nothing.
    virtual QString Layout() const;
    virtual void setViewLayout(const QString &text);
    virtual void EventCallback(const QString &EventType, const QString &EventStub);

    // Replaces the rows: each line through FormatItem, listed when its text is not empty,
    // its "^" pieces the columns; then sorted as set.
    void FillList(const QStringList &Lines);
    void ClearList();
    // The reply line kept with row Index, counted as the rows are shown; empty for none.
    QString ItemLine(int Index) const;
    int SortColumn() const { return m_sortColumn; }
    void SetStatus(const QString &text);

    QGroupBox *gboxCaptionFrame = nullptr;
    QLabel *pnlCaptionBar = nullptr;
    QTreeWidget *lvItems = nullptr;
    QSplitter *Splitter = nullptr;
    QPlainTextEdit *DetailView = nullptr;
    QLabel *pnlStatus = nullptr;

protected:
    // One reply line in, the row text out ("^"-joined columns); empty hides the line.
    virtual QString FormatItem(const QString &Line) { return Line; }
    // The selection moved to row Index (-1: none).
    virtual void ShowDetail(int Index) { Q_UNUSED(Index); }
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applySort();
    void showSortIndicator();
    void showDetailOf(QTreeWidgetItem *item);

    int m_sortColumn = 0;
    bool m_detailShown = false; // the current row's detail loaded
    bool m_focusArriving = false; // the list takes the focus otherwise than by Tab
    bool m_fitting = false;       // AdjustView sizes the columns
    bool m_fitted = false;        // AdjustView has sized them since the view was made
    bool m_headerPressed = false; // a mouse button is down on the header
    bool m_columnsChosen = false;
};

} // namespace zvActiveForms
