#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace zv::testkit {

// Two buttons of one exclusive group (radio buttons of one frame): Tab stops at one of them,
// the arrows move between them (the one that had the focus keeps Tab, Qt takes it from the
// others).
inline bool inOneExclusiveGroup(const QWidget *A, const QWidget *B)
{
    const auto *a = qobject_cast<const QAbstractButton *>(A);
    const auto *b = qobject_cast<const QAbstractButton *>(B);
    if (!a || !b || !a->isCheckable() || !b->isCheckable())
        return false;
    if (a->group() || b->group())
        return a->group() == b->group() && a->group()->exclusive();
    return a->autoExclusive() && b->autoExclusive() && a->parentWidget() == b->parentWidget();
}

// The widgets inside Root that Tab gives the focus to, in the order Tab visits them, from the
// first of them in Root's focus chain, chosen by the rule Qt's own Tab follows: a widget
// shown with Root and enabled whose focus, or its focus proxy's, takes Tab; the focus goes
// on to the end of its proxies, a container whose proxy is inside it is passed over on the
// way out of it, and so are the other buttons of a group of radio buttons once one had the
// focus. Only the focus chain is read: nothing is focused, no handler runs.
inline QList<QWidget *> tabTargets(QWidget &Root)
{
    const auto proxyEnd = [](QWidget *w) {
        while (w->focusProxy())
            w = w->focusProxy();
        return w;
    };
    QList<QWidget *> out;
    QWidget *focus = &Root;
    for (;;) {
        QWidget *next = nullptr;
        for (QWidget *test = focus->nextInFocusChain(); test && test != focus; test = test->nextInFocusChain()) {
            QWidget *proxy = test->focusProxy() ? proxyEnd(test) : nullptr;
            QWidget *taker = proxy ? proxy : test;
            const bool takesTab = taker->isEnabled() && (taker->focusPolicy() & Qt::TabFocus);
            if (takesTab && !(proxy && proxy->isAncestorOf(test)) && proxy != focus && test != &Root
                && std::none_of(out.begin(), out.end(), [taker](const QWidget *w) { return inOneExclusiveGroup(w, taker); })
                && Root.isAncestorOf(test) && test->isVisibleTo(&Root) && test->isEnabled()) {
                next = taker;
                break;
            }
        }
        if (!next || out.contains(next))
            return out;
        out << next;
        focus = next;
    }
}

// The object names of the widgets Tab stops at (tabTargets).
inline QStringList tabStops(QWidget &Root)
{
    QStringList out;
    for (const QWidget *w : tabTargets(Root))
        out << w->objectName();
    return out;
}

} // namespace zv::testkit
