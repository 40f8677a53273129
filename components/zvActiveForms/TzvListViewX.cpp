#include "components/zvActiveForms/TzvListViewX.h"

#include "components/zvActiveForms/FormGuard.h"
#include "components/zvActiveForms/ShownDate.h"
#include "platform/grid/SortArrow.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace zvActiveForms {

namespace {

constexpr int LineRole = Qt::UserRole;

// A row that sorts a column of shown dates by date, everything else by text without case.
// Each cell's key is made once and kept: a sort compares a row many times.
class ListRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // The tree sorts descending by this comparison turned round; an empty cell must stay last
    // either way, so the comparison asks which order is being made.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const QTreeWidget *tree = treeWidget();
        const int column = tree ? tree->sortColumn() : 0;
        const auto &row = static_cast<const ListRow &>(other);
        if (tree && tree->header()->sortIndicatorOrder() == Qt::DescendingOrder)
            return row.precedes(*this, column, true);
        return precedes(row, column, false);
    }

    // Makes the key of a column now, with the month names read once for the whole list.
    void prepareKey(int column, const ShownMonths &months) const { key(column, &months); }

    // Whether this row is listed above other in the column's order: dates before texts, and
    // a row with nothing in the column (a visit without a date) last in both orders.
    bool precedes(const ListRow &other, int column, bool descending) const
    {
        const Key &a = key(column);
        const Key &b = other.key(column);
        if (a.empty != b.empty)
            return b.empty;
        return descending ? other.before(*this, column) : before(other, column);
    }

private:
    struct Key
    {
        bool made = false;
        bool empty = false;
        qint64 date = -1; // yyyymmddhhnn, or -1 for a text
        QString text;     // lower case, for a text
    };

    bool before(const ListRow &other, int column) const
    {
        const Key &a = key(column);
        const Key &b = other.key(column);
        // Dates sort before texts.
        if ((a.date >= 0) != (b.date >= 0))
            return a.date >= 0;
        if (a.date >= 0)
            return a.date < b.date;
        return a.text < b.text;
    }

    const Key &key(int column, const ShownMonths *months = nullptr) const
    {
        if (column >= int(m_keys.size()))
            m_keys.resize(size_t(column) + 1);
        Key &k = m_keys[size_t(column)];
        if (!k.made) {
            const QString shown = text(column);
            k.empty = shown.trimmed().isEmpty();
            k.date = months ? ShownDateKey(shown, *months) : ShownDateKey(shown, ShownMonths());
            if (k.date < 0)
                k.text = shown.toLower();
            k.made = true;
        }
        return k;
    }

    mutable std::vector<Key> m_keys;
};

} // namespace

TzvListViewX::TzvListViewX(QWidget *parent)
    : TzvBaseFormX(parent)
{
    pnlCaptionBar = new QLabel(this);
    pnlCaptionBar->setObjectName(QStringLiteral("pnlCaptionBar"));
    pnlCaptionBar->setTextFormat(Qt::PlainText);
    QFont bold = pnlCaptionBar->font();
    bold.setBold(true);
    pnlCaptionBar->setFont(bold);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    lvItems = new QTreeWidget(Splitter);
    lvItems->setObjectName(QStringLiteral("lvItems"));
    lvItems->setRootIsDecorated(false);
    lvItems->setUniformRowHeights(true);
    lvItems->setSelectionMode(QAbstractItemView::SingleSelection);
    lvItems->setAllColumnsShowFocus(true);
    gboxCaptionFrame = new QGroupBox(Splitter);
    gboxCaptionFrame->setObjectName(QStringLiteral("gboxCaptionFrame"));
    DetailView = new QPlainTextEdit(gboxCaptionFrame);
    DetailView->setObjectName(QStringLiteral("DetailView"));
    DetailView->setReadOnly(true);
    DetailView->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    DetailView->setFont(fixed);
    auto *detailLayout = new QVBoxLayout(gboxCaptionFrame);
    detailLayout->setContentsMargins(2, 2, 2, 2);
    detailLayout->addWidget(DetailView);
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 2);

    pnlStatus = new QLabel(this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setTextFormat(Qt::PlainText);
    pnlStatus->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(pnlCaptionBar);
    layout->addWidget(Splitter, 1);
    layout->addWidget(pnlStatus);

    lvItems->header()->setSectionsClickable(true);
    lvItems->header()->viewport()->installEventFilter(this);
    connect(lvItems->header(), &QHeaderView::sectionResized, this, [this] {
        // A width the user dragged is the user's: loads no longer fit the columns.
        if (!m_fitting && m_headerPressed)
            m_columnsChosen = true;
    });
    zv::grid::pointSortArrowUpForAscending(lvItems->header());
    connect(lvItems->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        // A click on the sorted column turns its order; another column sorts ascending.
        const int current = qAbs(m_sortColumn) - 1;
        m_sortColumn = section == current ? -m_sortColumn : section + 1;
        applySort();
    });
    lvItems->installEventFilter(this);
    connect(lvItems, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        // The focus arriving otherwise than by Tab (the window coming back under the click
        // that chooses another row, the host's own focus) chooses no row: the list stays as it is.
        if (m_focusArriving && item) {
            const QSignalBlocker block(lvItems);
            lvItems->selectionModel()->clearCurrentIndex();
            return;
        }
        // Tab into the list makes its first row current: the row whose detail shows is marked.
        if (item && !item->isSelected()) {
            lvItems->clearSelection();
            item->setSelected(true);
        }
        showDetailOf(item);
    });
    // Enter (or a double click) on a row whose detail failed to load tries again.
    connect(lvItems, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        if (item && item == lvItems->currentItem() && !m_detailShown)
            showDetailOf(item);
    });
}

TzvListViewX::~TzvListViewX() = default;

void TzvListViewX::SetUp(const QString &Caption, const QString &HelpFile, const QStringList &Columns, int SortColumn)
{
    pnlCaptionBar->setText(Caption);
    setWindowTitle(Caption);
    setHelpFile(HelpFile);
    lvItems->setColumnCount(int(Columns.size()));
    lvItems->setHeaderLabels(Columns);
    m_sortColumn = qAbs(SortColumn) <= Columns.size() ? SortColumn : 0;
    applySort();
}

void TzvListViewX::showDetailOf(QTreeWidgetItem *item)
{
    m_detailShown = false;
    const bool shown = ShowErrors([&] { ShowDetail(item ? lvItems->indexOfTopLevelItem(item) : -1); });
    m_detailShown = shown && item;
}

bool TzvListViewX::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lvItems->header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_headerPressed = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_headerPressed = false;
        return false; // no click of the form's: the header sorts
    }
    if (watched == lvItems) {
        // Fitted to one font, the texts of another are cut: a font or style that comes once the
        // list is filled (the host's own, given as it places the view) fits the columns again,
        // when all of the view has taken it.
        if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) && m_fitted && !m_columnsChosen)
            QMetaObject::invokeMethod(this, [this] {
                if (!m_columnsChosen)
                    AdjustView();
            }, Qt::QueuedConnection);
        if (event->type() == QEvent::FocusIn && !lvItems->currentItem()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason && reason != Qt::ShortcutFocusReason) {
                const QScopedValueRollback arriving(m_focusArriving, true);
                return static_cast<QObject *>(lvItems)->event(event);
            }
        }
        return false;
    }
    return TzvBaseFormX::eventFilter(watched, event);
}

void TzvListViewX::keyPressEvent(QKeyEvent *event)
{
    // F5 loads the list again, wherever the focus is in the view (the list and the memo leave
    // it to the form): what a failed load asks the user to do.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        event->accept();
        ShowErrors([this] { RefreshList(); });
        return;
    }
    TzvBaseFormX::keyPressEvent(event);
}

namespace {
constexpr int kFittedRows = 100;
} // namespace

void TzvListViewX::AdjustView()
{
    // Each column as wide as its widest text or its caption, so no entry is cut short. Only the
    // first rows are measured: measuring every row of a long list cost more than filling it.
    const QScopedValueRollback fitting(m_fitting, true);
    m_fitted = true;
    lvItems->header()->setResizeContentsPrecision(kFittedRows);
    for (int c = 0; c < lvItems->columnCount(); ++c)
        lvItems->resizeColumnToContents(c);
}

QString TzvListViewX::Layout() const
{
    QStringList splitter;
    for (int size : Splitter->sizes())
        splitter << QString::number(size);
    QStringList widths;
    for (int c = 0; c < lvItems->columnCount(); ++c)
        widths << QString::number(lvItems->columnWidth(c));
    return QStringLiteral("splitter=%1;columns=%2;sort=%3")
        .arg(splitter.join(QLatin1Char(',')), widths.join(QLatin1Char(',')))
        .arg(m_sortColumn);
}

void TzvListViewX::setViewLayout(const QString &text)
{
    QList<int> sizes;
    QList<int> widths;
    int sort = m_sortColumn;
    auto numbers = [](const QString &value, QList<int> &out) {
        for (const QString &part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int n = part.toInt(&ok);
            if (!ok || n < 0)
                return false;
            out << n;
        }
        return true;
    };
    for (const QString &entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = entry.section(QLatin1Char('='), 1);
        bool ok = true;
        if (name == QLatin1String("splitter"))
            ok = numbers(value, sizes);
        else if (name == QLatin1String("columns"))
            ok = numbers(value, widths);
        else if (name == QLatin1String("sort"))
            sort = value.toInt(&ok);
        if (!ok)
            return;
    }
    if (sizes.size() == 2)
        Splitter->setSizes(sizes);
    for (int c = 0; c < qMin(int(widths.size()), lvItems->columnCount()); ++c)
        lvItems->setColumnWidth(c, widths[c]);
    if (!widths.isEmpty())
        m_columnsChosen = true;
    if (qAbs(sort) <= lvItems->columnCount() && sort != m_sortColumn) {
        m_sortColumn = sort;
        applySort();
    }
}

void TzvListViewX::EventCallback(const QString &, const QString &) {}

void TzvListViewX::FillList(const QStringList &Lines)
{
    // A reload (a server event, F5) keeps the row being read when its line comes back
    // unchanged, and the detail shown for it: the list's rows are the same patient's.
    const QTreeWidgetItem *current = lvItems->currentItem();
    const bool keep = current && current->isSelected();
    const QString keptLine = keep ? current->data(0, LineRole).toString() : QString();
    const QString keptDetail = keep ? DetailView->toPlainText() : QString();
    const bool keptShown = m_detailShown;
    const int keptScroll = lvItems->verticalScrollBar()->value();
    ClearList();
    QList<QTreeWidgetItem *> rows;
    rows.reserve(Lines.size());
    const int columns = lvItems->columnCount();
    for (const QString &line : Lines) {
        const QString text = FormatItem(line);
        if (text.isEmpty())
            continue;
        auto *row = new ListRow;
        const QStringList pieces = text.split(QLatin1Char('^'));
        for (int c = 0; c < columns; ++c)
            row->setText(c, pieces.value(c));
        row->setData(0, LineRole, line);
        rows << row;
    }
    // Sorted before they are listed: the tree then takes them in one insert, without moving
    // rows it already shows. The order is the one a header click gives (a stable sort).
    if (m_sortColumn != 0) {
        const int column = qAbs(m_sortColumn) - 1;
        const ShownMonths months;
        for (const QTreeWidgetItem *row : std::as_const(rows))
            static_cast<const ListRow *>(row)->prepareKey(column, months);
        const bool descending = m_sortColumn < 0;
        std::stable_sort(rows.begin(), rows.end(), [column, descending](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
            return static_cast<const ListRow *>(a)->precedes(*static_cast<const ListRow *>(b), column, descending);
        });
    }
    lvItems->addTopLevelItems(rows);
    showSortIndicator();
    if (!keep)
        return;
    const auto again = std::find_if(rows.cbegin(), rows.cend(),
                                    [&](const QTreeWidgetItem *row) { return row->data(0, LineRole).toString() == keptLine; });
    if (again == rows.cend())
        return;
    {
        const QSignalBlocker block(lvItems);
        lvItems->setCurrentItem(*again);
        (*again)->setSelected(true);
    }
    DetailView->setPlainText(keptDetail);
    m_detailShown = keptShown;
    lvItems->verticalScrollBar()->setValue(keptScroll);
}

void TzvListViewX::ClearList()
{
    const QSignalBlocker block(lvItems);
    lvItems->clear();
    DetailView->clear();
    m_detailShown = false;
}

QString TzvListViewX::ItemLine(int Index) const
{
    const QTreeWidgetItem *row = lvItems->topLevelItem(Index);
    return row ? row->data(0, LineRole).toString() : QString();
}

void TzvListViewX::SetStatus(const QString &text)
{
    pnlStatus->setText(text);
}

void TzvListViewX::applySort()
{
    showSortIndicator();
    if (m_sortColumn == 0)
        return;
    const int column = qAbs(m_sortColumn) - 1;
    const ShownMonths months;
    for (int i = 0; i < lvItems->topLevelItemCount(); ++i)
        static_cast<const ListRow *>(lvItems->topLevelItem(i))->prepareKey(column, months);
    lvItems->sortItems(column, m_sortColumn > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TzvListViewX::showSortIndicator()
{
    QHeaderView *header = lvItems->header();
    if (m_sortColumn == 0) {
        header->setSortIndicatorShown(false);
        return;
    }
    header->setSortIndicatorShown(true);
    header->setSortIndicator(qAbs(m_sortColumn) - 1, m_sortColumn > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

} // namespace zvActiveForms
