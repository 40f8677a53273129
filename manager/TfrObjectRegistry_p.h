#pragma once

#include "platform/text/AsciiCase.h"

#include <QListWidget>
#include <QListWidgetItem>
#include <QString>

// What the files of the object registry page share.
namespace zvManager {

inline const QString kRegistryFile = QStringLiteral("19930.2");
// The columns of the serializable properties grid.
inline constexpr int kPropertyColumn = 0;
inline constexpr int kDatatypeColumn = 1;

// "C:\x\y.dll" and "/x/y.dll" alike give "y.dll".
inline QString fileNamePart(QString path)
{
    path.replace(u'\\', u'/');
    return path.section(u'/', -1);
}

inline QListWidgetItem *findObject(const QListWidget *list, const QString &progId)
{
    for (int i = 0; i < list->count(); ++i) {
        if (zv::text::asciiEqualsNoCase(list->item(i)->text(), progId))
            return list->item(i);
    }
    return nullptr;
}

// Counts the server work under way, so the filter timer never starts a call in the middle of
// another (a question asked during a call lets timers run).
class InFlight
{
public:
    explicit InFlight(int &count) : m_count(count) { ++m_count; }
    ~InFlight() { --m_count; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;

private:
    int &m_count;
};

} // namespace zvManager
