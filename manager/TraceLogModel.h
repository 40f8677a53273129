#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <deque>

namespace zvManager {

// One message the trace log holds.
struct TraceEntry
{
    int number = 0;        // the log's message count when it arrived
    QString traceClass;
    QString traceType;
    qint64 receivedMs = 0; // milliseconds since the epoch
    QString message;
};

// The entries of the trace log, oldest first, as the list shows them (" #", "Class", "Type").
// Entries arrive and the oldest go at a constant cost each: the view hears of the change
// only when publish() runs, so a burst of messages costs one view update. Until then the
// view keeps seeing the rows it was told of, which stay in memory.
class TraceLogModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TraceLogModel(QObject *parent = nullptr);

    // The entries held (published or not).
    int count() const { return int(m_published.size() - m_dropped + m_pending.size()); }
    const TraceEntry &entry(int index) const;
    void append(TraceEntry entry);
    void dropOldest();
    // Told to the view at once (what is pending is published first).
    void removeAt(int index);
    template <class Pred>
    int removeIf(Pred pred);
    void clear();

    // Brings the view up to date; afterwards a row is an entry index.
    void publish();
    bool isPublished() const { return m_dropped == 0 && m_pending.empty(); }
    // The entry index of a row the view knows, or -1 when that entry is gone.
    int indexOfRow(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::deque<TraceEntry> m_published; // the rows the view knows
    qsizetype m_dropped = 0;            // of those, how many at the front are gone already
    std::deque<TraceEntry> m_pending;   // arrived since the last publish()
};

template <class Pred>
int TraceLogModel::removeIf(Pred pred)
{
    publish();
    const auto before = m_published.size();
    beginResetModel();
    std::erase_if(m_published, pred);
    endResetModel();
    return int(before - m_published.size());
}

} // namespace zvManager
