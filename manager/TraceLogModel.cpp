/*
 * Holds trace entries for a table view and lets them be added and dropped without telling the view
 * each time. New entries wait in a ring, m_pending, and the oldest rows are only counted in
 * m_dropped, until publish applies both in one step. There are therefore two numberings: entry and
 * append work on the live entries, published and pending, while the Qt methods work on the rows
 * the view knows. indexOfRow converts from row to live index.
 */
#include "manager/TraceLogModel.h"

#include <algorithm>

namespace zvManager {

namespace {

constexpr qsizetype kKeptPendingSlots = 256;

} // namespace

void TraceLogModel::Ring::push_back(TraceEntry &&entry)
{
    // A full ring has no free slot behind its last entry, so it must grow before the write.
    if (m_size == qsizetype(m_slots.size()))
        grow();
    (*this)[m_size] = std::move(entry);
    ++m_size;
}

void TraceLogModel::Ring::pop_front()
{
    // The slot lets go of the entry's message now, not when it is next written.
    m_slots[size_t(m_head)] = TraceEntry();
    // Wraps at the end of the array: with 16 slots, the head after 15 is 0. This needs a power of
    // two as capacity, which grow provides by starting at 16 and doubling.
    m_head = (m_head + 1) & mask();
    --m_size;
}

void TraceLogModel::Ring::clear()
{
    while (!empty())
        pop_front();
    m_head = 0;
}

void TraceLogModel::Ring::release()
{
    // Assigning a new vector gives the memory back, whereas clear keeps the slots for reuse.
    m_slots = std::vector<TraceEntry>();
    m_head = 0;
    m_size = 0;
}

void TraceLogModel::Ring::grow()
{
    std::vector<TraceEntry> slots(std::max<size_t>(16, m_slots.size() * 2));
    // Entries are moved in logical order, which straightens out a wrapped ring. m_head may be
    // reset only afterwards, because the indexing here still depends on it.
    for (qsizetype i = 0; i < m_size; ++i)
        slots[size_t(i)] = std::move((*this)[i]);
    m_slots = std::move(slots);
    m_head = 0;
}

TraceLogModel::TraceLogModel(QObject *parent) : QAbstractTableModel(parent) {}

const TraceEntry &TraceLogModel::entry(int index) const
{
    // With 5 published and 2 dropped, 3 are live: index 0 is published entry 2, and index 3 is the
    // first pending one.
    const qsizetype live = qsizetype(m_published.size()) - m_dropped;
    if (index < live)
        return m_published[size_t(m_dropped + index)];
    return m_pending[index - live];
}

// Returns how many old entries went, which is how far the live indexes have shifted. The maximum
// must be 0 or more, and 0 drops even the new entry.
int TraceLogModel::append(TraceEntry &&entry, int maximum)
{
    m_pending.push_back(std::move(entry));
    int dropped = 0;
    while (count() > maximum) {
        dropOldest();
        ++dropped;
    }
    return dropped;
}

void TraceLogModel::dropOldest()
{
    // Rows the view knows stay until it is told; unpublished ones can go at once.
    if (m_dropped < qsizetype(m_published.size()))
        ++m_dropped;
    else if (!m_pending.empty())
        m_pending.pop_front();
}

void TraceLogModel::removeAt(int index)
{
    // Publishing first empties the ring and sets m_dropped to 0, so the live index and the view's
    // row are the same number below.
    publish();
    if (index < 0 || index >= int(m_published.size()))
        return;
    beginRemoveRows({}, index, index);
    m_published.erase(m_published.begin() + index);
    endRemoveRows();
}

void TraceLogModel::clear()
{
    beginResetModel();
    m_published.clear();
    m_pending.release();
    m_dropped = 0;
    endResetModel();
}

// Removes before it inserts, so that the new rows are numbered after the removal. With 100 rows, 3
// dropped and 5 pending, rows 0 to 2 go and rows 97 to 101 are added.
void TraceLogModel::publish()
{
    if (m_dropped > 0) {
        beginRemoveRows({}, 0, int(m_dropped - 1));
        m_published.erase(m_published.begin(), m_published.begin() + m_dropped);
        m_dropped = 0;
        endRemoveRows();
    }
    if (!m_pending.empty()) {
        const int first = int(m_published.size());
        beginInsertRows({}, first, first + int(m_pending.size()) - 1);
        for (qsizetype i = 0; i < m_pending.size(); ++i)
            m_published.push_back(std::move(m_pending[i]));
        // A burst's array goes with it; messages that come a few at a time keep a small one.
        if (m_pending.capacity() > kKeptPendingSlots)
            m_pending.release();
        else
            m_pending.clear();
        endInsertRows();
    }
}

int TraceLogModel::indexOfRow(int row) const
{
    // A row already dropped but still on view has no live index and gives -1. With 3 dropped, row
    // 5 is index 2.
    if (row < m_dropped || row >= int(m_published.size()))
        return -1;
    return int(row - m_dropped);
}

int TraceLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_published.size());
}

int TraceLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant TraceLogModel::data(const QModelIndex &index, int role) const
{
    // Dropped rows are still answered here, as the view may ask for them until publish removes
    // them.
    if (!index.isValid() || index.row() >= int(m_published.size()))
        return {};
    const TraceEntry &e = m_published[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return e.number;
        case 1:
            return e.traceClass().toString();
        case 2:
            return e.traceType().toString();
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == 0)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TraceLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const captions[] = {" #", "Class", "Type"};
    return section >= 0 && section < 3 ? QString::fromLatin1(captions[section]) : QVariant();
}

} // namespace zvManager
