#pragma once

#include <QStringList>
#include <QWidget>

namespace zv::testkit {

// The object names of the widgets inside Root that Tab stops at, in the order Tab visits them
// (the rule Qt's own Tab follows: a Tab focus policy, shown with Root and enabled), from the
// first of them in Root's focus chain.
inline QStringList tabStops(QWidget &Root)
{
    QStringList out;
    QWidget *w = &Root;
    do {
        w = w->nextInFocusChain();
        if (w != &Root && Root.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&Root) && w->isEnabled())
            out << w->objectName();
    } while (w != &Root);
    return out;
}

} // namespace zv::testkit
