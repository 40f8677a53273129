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
#include <memory>
#include <vector>

namespace zvActiveForms {

namespace {

constexpr int LineRole = Qt::UserRole;

// The shown texts of one fill's rows, one after another in one string: a fill makes no string
// per cell, and the texts go at once with the last row that reads them.
struct RowTexts
{
    QString text;
};

// A row that sorts a column of shown dates by date, everything else by text without case. It
// reads its cells from its fill's texts (a text set on it wins), and keeps the sort key of one
// column, made once: a sort compares a row many times.
class ListRow : public QTreeWidgetItem
{
public:
    struct Key
    {
        bool empty = false;
        qint64 date = -1; // yyyymmddhhnn, or -1 for a text
        QString text;     // lower case, for a text
    };

    ListRow(std::shared_ptr<const RowTexts> texts, qsizetype start, qsizetype length, const QString &line)
        : m_texts(std::move(texts))
        , m_start(start)
        , m_length(length)
        , m_line(line)
    {
    }

    QVariant data(int column, int role) const override
    {
        if (role == LineRole && column == 0)
            return m_line;
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QTreeWidgetItem::data(column, role);
        QVariant set = QTreeWidgetItem::data(column, role);
        if (set.isValid() || column < 0 || !treeWidget() || column >= treeWidget()->columnCount())
            return set;
        return cell(column).toString();
    }

    // The tree sorts descending by this comparison turned round; an empty cell must stay last
    // either way, so the comparison asks which order is being made.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const QTreeWidget *tree = treeWidget();
        const int column = tree ? tree->sortColumn() : 0;
        const bool descending = tree && tree->header()->sortIndicatorOrder() == Qt::DescendingOrder;
        const auto &row = static_cast<const ListRow &>(other);
        return descending ? precedes(row.key(column), key(column), true) : precedes(key(column), row.key(column), false);
    }

    // The key of a column, made now if it is not the one kept, with the month names read once
    // for the whole list.
    const Key &key(int column, const ShownMonths &months) const
    {
        if (m_keyColumn != column) {
            const QString set = QTreeWidgetItem::data(column, Qt::DisplayRole).toString();
            const QStringView shown = set.isNull() ? cell(column) : QStringView(set);
            m_key.empty = shown.trimmed().isEmpty();
            m_key.date = ShownDateKey(shown, months);
            m_key.text = m_key.date < 0 ? shown.toString().toLower() : QString();
            m_keyColumn = column;
        }
        return m_key;
    }

    // Whether a row of key a is listed above one of key b in the column's order: dates before
    // texts, and a row with nothing in the column (a visit without a date) last in both orders.
    // Neither comes first when the keys are equal.
    static bool precedes(const Key &a, const Key &b, bool descending)
    {
        if (a.empty != b.empty)
            return b.empty;
        return descending ? before(b, a) : before(a, b);
    }

private:
    static bool before(const Key &a, const Key &b)
    {
        if ((a.date >= 0) != (b.date >= 0))
            return a.date >= 0;
        if (a.date >= 0)
            return a.date < b.date;
        return a.text < b.text;
    }

    const Key &key(int column) const { return key(column, ShownMonths()); }

    QStringView cell(int column) const
    {
        QStringView rest = QStringView(m_texts->text).mid(m_start, m_length);
        for (int c = 0; c < column; ++c) {
            const qsizetype caret = rest.indexOf(u'^');
            if (caret < 0)
                return {};
            rest = rest.mid(caret + 1);
        }
        const qsizetype caret = rest.indexOf(u'^');
        return caret < 0 ? rest : rest.left(caret);
    }

    const std::shared_ptr<const RowTexts> m_texts;
    const qsizetype m_start;
    const qsizetype m_length;
    const QString m_line;
    mutable Key m_key;
    mutable int m_keyColumn = -1;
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
    lvItems->setAccessibleName(Caption);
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
    auto texts = std::make_shared<RowTexts>();
    for (const QString &line : Lines) {
        const QString text = FormatItem(line);
        if (text.isEmpty())
            continue;
        rows << new ListRow(texts, texts->text.size(), text.size(), line);
        texts->text += text;
    }
    // Sorted before they are listed: the tree then takes them in one insert, without moving
    // rows it already shows. The order is the one a header click gives (a stable sort). The
    // keys are compared where they lie side by side, not through each row.
    if (m_sortColumn != 0) {
        const int column = qAbs(m_sortColumn) - 1;
        const bool descending = m_sortColumn < 0;
        const ShownMonths months;
        struct Sorted
        {
            const ListRow::Key *key;
            qint64 date;
            bool empty;
            int position;
            QTreeWidgetItem *row;
        };
        std::vector<Sorted> sorted;
        sorted.reserve(size_t(rows.size()));
        for (QTreeWidgetItem *row : std::as_const(rows)) {
            const ListRow::Key &key = static_cast<const ListRow *>(row)->key(column, months);
            sorted.push_back({&key, key.date, key.empty, int(sorted.size()), row});
        }
        std::sort(sorted.begin(), sorted.end(), [descending](const Sorted &a, const Sorted &b) {
            if (a.empty != b.empty)
                return b.empty;
            if (a.date >= 0 && b.date >= 0 && a.date != b.date)
                return descending ? b.date < a.date : a.date < b.date;
            if (!(a.date >= 0 && b.date >= 0)) {
                if (ListRow::precedes(*a.key, *b.key, descending))
                    return true;
                if (ListRow::precedes(*b.key, *a.key, descending))
                    return false;
            }
            return a.position < b.position;
        });
        for (size_t i = 0; i < sorted.size(); ++i)
            rows[qsizetype(i)] = sorted[i].row;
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
        static_cast<const ListRow *>(lvItems->topLevelItem(i))->key(column, months);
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
