#include "common/dialogs/FormTracker.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

namespace zv {

namespace {

class TFormTracker
{
public:
    struct Entry
    {
        QString key;
        QRect bounds;
    };

    static TFormTracker &instance()
    {
        // Created on first use, freed when the library unloads.
        static TFormTracker tracker;
        return tracker;
    }

    Entry &FindFormEntry(QWidget *form)
    {
        const QString key = QString::fromLatin1(form->metaObject()->className())
                            + QLatin1Char('|') + form->windowTitle();
        for (Entry &entry : m_entries) {
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0) {
                // The form goes where it is put, not where the window system would place it.
                form->setAttribute(Qt::WA_Moved, true);
                return entry;
            }
        }
        m_entries.append({key, form->geometry()});
        return m_entries.last();
    }

private:
    QList<Entry> m_entries;
};

} // namespace

void SavePosition(QWidget *form)
{
    if (!form)
        return;
    const QRect bounds = form->geometry();
    TFormTracker::instance().FindFormEntry(form).bounds = bounds;
}

void RestorePosition(QWidget *form)
{
    if (!form)
        return;
    form->setGeometry(TFormTracker::instance().FindFormEntry(form).bounds);
}

} // namespace zv
