#pragma once

#include <QObject>
#include <QString>

namespace zv::ui {

// Installs an event filter of type Filter on the application under Name, once: installing
// again finds it by its name and changes nothing.
template <class Filter>
void installApplicationFilter(QObject *Application, const QString &Name)
{
    if (!Application || Application->findChild<QObject *>(Name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new Filter(Application);
    filter->setObjectName(Name);
    Application->installEventFilter(filter);
}

} // namespace zv::ui
