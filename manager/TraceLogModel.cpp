#include "manager/TraceLogModel.h"

namespace zvManager {

TraceLogModel::TraceLogModel(QObject *parent) : QAbstractTableModel(parent) {}

const TraceEntry &TraceLogModel::entry(int index) const
{
    const qsizetype live = qsizetype(m_published.size()) - m_dropped;
    if (index < live)
        return m_published[size_t(m_dropped + index)];
    return m_pending[size_t(index - live)];
}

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
    m_pending.clear();
    m_dropped = 0;
    endResetModel();
}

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
        std::move(m_pending.begin(), m_pending.end(), std::back_inserter(m_published));
        m_pending.clear();
        endInsertRows();
    }
}

int TraceLogModel::indexOfRow(int row) const
{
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
