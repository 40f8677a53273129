/*
 * Sorts the model's rows by a range of columns or by the caller's comparer, and lets a header
 * click start a sort. For a column sort, the keys of each row are worked out once, the row numbers
 * are sorted stably by them, and the resulting order goes to the model's permute. After that, the
 * pending row and selection are renumbered if redraw is off, or row hiding and heights are applied
 * again if it is on. A header click runs beforeSort, then sort, then afterSort.
 */
#include "platform/grid/Grid.h"

#include "platform/grid/GridCompare.h"
#include "platform/grid/GridModel.h"
#include "platform/text/AsciiCase.h"

#include <QHeaderView>

#include <algorithm>
#include <numeric>

namespace zv::grid {

// Sorting the rows by columns or by the caller's comparer, and by a click on a header.

namespace {

// Both direction tests rely on the enum's numbering: from 1 to 8, odd values ascend and even ones
// descend, so 3 ascends and 4 descends. A value outside that range is neither.
bool isAscending(SortOrder order)
{
    const int v = int(order);
    return v >= 1 && v <= 8 && (v % 2) == 1;
}

bool isDescending(SortOrder order)
{
    const int v = int(order);
    return v >= 1 && v <= 8 && (v % 2) == 0;
}

// One sort key of one row, worked out once per sort.
struct Key
{
    // Owns nothing: it points to text held by the model or, once folded, by the key column's
    // buffer.
    QStringView text;
    double number = 0;
    qint64 date = 0;
    // The group the key falls in under a generic order, compared before any value; the other
    // orders leave it 0.
    qint8 kind = 0;
};

} // namespace

void Grid::sort(int firstCol, int lastCol, SortOrder order)
{
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, cols() - 1);
    const int n = int(m_model->rows.size());
    if (n < 2 || order == SortOrder::None || firstCol > lastCol)
        return;

    struct KeyCol
    {
        int col;
        SortOrder order;
        std::vector<Key> keys;
        QString folded; // the keys' texts in upper case, one buffer for all rows
    };
    std::vector<KeyCol> keyCols;
    const bool custom = order == SortOrder::Custom;
    if (!custom) {
        for (int c = firstCol; c <= lastCol; ++c) {
            // With UseColSort each column brings its own order, and a column without one adds no
            // key.
            SortOrder o = order == SortOrder::UseColSort ? m_model->cols[size_t(c)].sort : order;
            if (o == SortOrder::None || o == SortOrder::UseColSort)
                continue;
            KeyCol kc{c, o, std::vector<Key>(size_t(n)), QString()};
            const DataType type = m_model->cols[size_t(c)].type;
            for (int r = 0; r < n; ++r) {
                Key &k = kc.keys[size_t(r)];
                k.text = m_model->cell(r, c);
                switch (o) {
                case SortOrder::GenericAscending:
                case SortOrder::GenericDescending:
                    if (type == DataType::Boolean) {
                        // A grayed box sorts together with the checked ones.
                        const CheckState s = m_model->checkState(r, c);
                        k.kind = (s == CheckState::Checked || s == CheckState::Grayed) ? 1 : 0;
                    } else if (type == DataType::Date) {
                        if (const auto d = parseDateKey(k.text)) {
                            k.kind = 1;
                            k.date = *d;
                        }
                    } else if (k.text.isEmpty()) {
                        k.kind = 0;
                    } else if (const auto v = parseNumber(k.text)) {
                        k.kind = 1;
                        k.number = *v;
                    } else {
                        k.kind = 2;
                    }
                    break;
                case SortOrder::NumericAscending:
                case SortOrder::NumericDescending:
                    // Text that does not parse as a number sorts among the zeros.
                    k.number = parseNumber(k.text).value_or(0);
                    break;
                default:
                    break;
                }
            }
            // Case-blind orders compare texts folded once here, so each comparison is a plain
            // code-unit compare instead of folding both texts again.
            const bool fold = o == SortOrder::NoCaseAscending || o == SortOrder::NoCaseDescending
                              || ((o == SortOrder::GenericAscending || o == SortOrder::GenericDescending)
                                  && type != DataType::Boolean);
            if (fold) {
                // The buffer gets its full size before it is written, so it does not move while
                // being filled. Folding goes unit by unit and keeps lengths: "ab" and "cde" land
                // at offsets 0 and 2 of a buffer of 5.
                qsizetype total = 0;
                for (const Key &k : kc.keys)
                    total += k.text.size();
                kc.folded.resize(total);
                QChar *out = kc.folded.data();
                std::vector<qsizetype> offsets(static_cast<size_t>(n));
                qsizetype at = 0;
                for (int r = 0; r < n; ++r) {
                    const QStringView t = kc.keys[size_t(r)].text;
                    offsets[size_t(r)] = at;
                    for (QChar ch : t)
                        out[at++] = QChar(zv::text::asciiUpper(ch.unicode()));
                }
                const QChar *base = kc.folded.constData();
                for (int r = 0; r < n; ++r) {
                    Key &k = kc.keys[size_t(r)];
                    k.text = QStringView(base + offsets[size_t(r)], k.text.size());
                }
            }
            // Moving a QString hands over its heap buffer, so the views in the keys stay valid
            // here and when keyCols grows.
            keyCols.push_back(std::move(kc));
        }
        if (keyCols.empty())
            return;
    } else if (!m_comparer) {
        return;
    } else if (m_prepareSort) {
        // Runs once, before the first comparison and with the rows still in their old order.
        m_prepareSort();
    }

    // perm[i] is the old model row that ends up at position i, the form permute expects.
    std::vector<int> perm(static_cast<size_t>(n));
    std::iota(perm.begin(), perm.end(), 0);
    const int fixed = m_model->fixedRows;
    auto compareKey = [&](const KeyCol &kc, const Key &x, const Key &y) -> int {
        const DataType type = m_model->cols[size_t(kc.col)].type;
        int c = 0;
        switch (kc.order) {
        case SortOrder::GenericAscending:
        case SortOrder::GenericDescending:
            // In a text column the groups are empty, number, other text. Ascending, the cells "b",
            // "10", "" and "9" come out as "", "9", "10", "b", given that only the digits parse as
            // numbers.
            if (x.kind != y.kind) {
                c = x.kind < y.kind ? -1 : 1;
            } else if (type == DataType::Boolean) {
                c = 0;
            } else if (type == DataType::Date) {
                // Texts that gave no date have kind 0, so in ascending order they stand before the
                // dates, sorted among themselves by folded text.
                if (x.kind == 1)
                    c = x.date < y.date ? -1 : (x.date > y.date ? 1 : 0);
                else
                    c = x.text.compare(y.text);
            } else if (x.kind == 1) {
                c = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
            } else if (x.kind == 2) {
                c = x.text.compare(y.text);
            }
            break;
        case SortOrder::NumericAscending:
        case SortOrder::NumericDescending:
            c = x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
            break;
        case SortOrder::NoCaseAscending:
        case SortOrder::NoCaseDescending:
        case SortOrder::StringAscending:
        case SortOrder::StringDescending:
            c = x.text.compare(y.text);
            break;
        default:
            break;
        }
        // The result is negated rather than the sorted rows reversed, so rows with equal keys keep
        // their earlier order in a descending sort too.
        return isDescending(kc.order) ? -c : c;
    };
    if (custom) {
        // The comparer takes grid row numbers: with one fixed row, model row 0 is passed as 1. The
        // rows do not move until permute, so the numbers stay valid throughout the sort.
        std::stable_sort(perm.begin(), perm.end(),
                         [&](int a, int b) { return m_comparer(a + fixed, b + fixed) < 0; });
    } else if (keyCols.size() == 1) {
        // One key: sort the keys themselves, which keeps the compared data together in memory.
        const KeyCol &kc = keyCols.front();
        std::vector<std::pair<Key, int>> entries;
        entries.reserve(size_t(n));
        for (int r = 0; r < n; ++r)
            entries.emplace_back(kc.keys[size_t(r)], r);
        std::stable_sort(entries.begin(), entries.end(),
                         [&](const auto &a, const auto &b) { return compareKey(kc, a.first, b.first) < 0; });
        for (int i = 0; i < n; ++i)
            perm[size_t(i)] = entries[size_t(i)].second;
    } else {
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            // A later column is asked only when the ones before it tie; rows equal in all keys
            // keep their order.
            for (const KeyCol &kc : keyCols) {
                const int c = compareKey(kc, kc.keys[size_t(a)], kc.keys[size_t(b)]);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }
    keyCols.clear(); // the keys point into the rows about to move

    m_model->permute(perm);
    if (!m_redraw) {
        // The inverse of perm, from old row to new position: perm {2, 0, 1} gives {1, 2, 0}, so a
        // pending model row 2 becomes 0.
        std::vector<int> newPos(perm.size());
        for (size_t i = 0; i < perm.size(); ++i)
            newPos[size_t(perm[i])] = int(i);
        if (isDataRow(m_pendingRow))
            m_pendingRow = gridRow(newPos[size_t(modelRow(m_pendingRow))]);
        for (int &r : m_pendingSelection)
            r = gridRow(newPos[size_t(modelRow(r))]);
    } else {
        // Hidden flags and heights moved with their rows, while the view keeps its own by section,
        // so they must be set again.
        applyRows();
    }
    if (m_headerSort) {
        // The header marks one column in one direction, so a sort over several columns or by the
        // columns' own orders shows no mark.
        if (firstCol == lastCol && order != SortOrder::UseColSort) {
            // A custom order's direction is the comparer's; the column remembers which it is.
            const SortOrder shown = order == SortOrder::Custom ? m_model->cols[size_t(firstCol)].sort : order;
            horizontalHeader()->setSortIndicatorShown(true);
            horizontalHeader()->setSortIndicator(firstCol, isDescending(shown) ? Qt::DescendingOrder : Qt::AscendingOrder);
        } else {
            horizontalHeader()->setSortIndicatorShown(false);
        }
    }
}

void Grid::setComparer(Comparer comparer, SortPreparer prepare)
{
    m_comparer = std::move(comparer);
    m_prepareSort = std::move(prepare);
}

bool Grid::isHeaderSort() const
{
    return m_headerSort;
}

void Grid::setHeaderSort(bool on)
{
    m_headerSort = on;
    // Hidden whether switched on or off; with header sorting on, the next single-column sort shows
    // it again.
    horizontalHeader()->setSortIndicatorShown(false);
}

void Grid::onHeaderClicked(int section)
{
    if (!m_headerSort || section < 0 || section >= cols() || m_model->rows.empty())
        return;
    // Repeated clicks on one column alternate, starting with ascending; a click on another column
    // starts over.
    SortOrder order = (section == m_lastHeaderCol && isAscending(m_lastHeaderOrder)) ? SortOrder::GenericDescending
                                                                                      : SortOrder::GenericAscending;
    // A handler may replace the order through the pointer. Setting None cancels the sort and
    // leaves the remembered column and order as they were.
    Q_EMIT beforeSort(section, &order);
    if (order == SortOrder::None)
        return;
    sort(section, order);
    // The order remembered is the one the handler settled on, so the next click's direction
    // follows from what was really sorted.
    m_lastHeaderCol = section;
    m_lastHeaderOrder = order;
    Q_EMIT afterSort(section, order);
}

} // namespace zv::grid
