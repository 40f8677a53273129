#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringView>

#include <deque>
#include <vector>

namespace zvManager {

// One message the trace log holds. Its class and type are parts of the message's first line,
// kept as positions in it rather than as copies: an entry costs no allocation of its own.
struct TraceEntry
{
    int number = 0;          // the log's message count when it arrived
    qsizetype classLength = 0; // the class: the message's first classLength characters
    qsizetype typeStart = 0;   // the type: typeLength characters from typeStart
    qsizetype typeLength = 0;
    qint64 receivedMs = 0;   // milliseconds since the epoch
    QString message;

    QStringView traceClass() const { return QStringView(message).left(classLength); }
    QStringView traceType() const { return QStringView(message).mid(typeStart, typeLength); }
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
    // Adds an entry, then drops the oldest while more than maximum are held; returns how many
    // went.
    int append(TraceEntry &&entry, int maximum);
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
    // First in, first out, in one array whose size is a power of two: once it has grown to
    // the log's maximum, a stream of entries through it allocates nothing.
    class Ring
    {
    public:
        qsizetype size() const { return m_size; }
        qsizetype capacity() const { return qsizetype(m_slots.size()); }
        bool empty() const { return m_size == 0; }
        TraceEntry &operator[](qsizetype i) { return m_slots[size_t((m_head + i) & mask())]; }
        const TraceEntry &operator[](qsizetype i) const { return m_slots[size_t((m_head + i) & mask())]; }
        void push_back(TraceEntry &&entry);
        void pop_front();
        // Empties it, keeping the array; release() frees that too.
        void clear();
        void release();

    private:
        qsizetype mask() const { return qsizetype(m_slots.size()) - 1; }
        void grow();

        std::vector<TraceEntry> m_slots; // [m_head, m_head + m_size) modulo the size hold entries
        qsizetype m_head = 0;
        qsizetype m_size = 0;
    };

    void dropOldest();

    std::deque<TraceEntry> m_published; // the rows the view knows
    qsizetype m_dropped = 0;            // of those, how many at the front are gone already
    Ring m_pending;                     // arrived since the last publish()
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
