/*
 * Rescales a panel's direct children in proportion to its size. Loaded() stores four fractions per
 * child, and each later resize multiplies them by the new size. Until Loaded() has run on a panel
 * with a positive client size, resizing moves nothing.
 */
#include "controls/layout/TzvAutoPanel.h"

#include <QLabel>

#include <cmath>

namespace zv {

namespace {

// Nearest integer, halves to the even neighbour.
int roundEven(long double value)
{
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

} // namespace

TzvAutoPanel::TzvAutoPanel(QWidget *parent)
    : QFrame(parent)
{
}

QList<QWidget *> TzvAutoPanel::childControls() const
{
    return findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
}

void TzvAutoPanel::Loaded()
{
    m_ratios.clear();
    const QRect client = contentsRect();
    if (client.width() <= 0 || client.height() <= 0)
        return;
    for (QWidget *child : childControls()) {
        const QRect g = child->geometry();
        m_ratios.push_back({(long double)g.left() / client.width(), (long double)g.top() / client.height(),
                            (long double)g.width() / client.width(), (long double)g.height() / client.height()});
    }
}

void TzvAutoPanel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const QList<QWidget *> children = childControls();
    // Ratios pair with children by position in the child list, so reordering the children would
    // swap their places.
    if (m_ratios.empty() || size_t(children.size()) != m_ratios.size())
        return;
    for (qsizetype i = 0; i < children.size(); ++i) {
        QWidget *child = children[i];
        const TSizeRatio &r = m_ratios[size_t(i)];
        const int left = roundEven(width() * r.left);
        const int top = roundEven(height() * r.top);
        // A label only moves and keeps its own size.
        if (qobject_cast<QLabel *>(child))
            child->move(left, top);
        else
            child->setGeometry(left, top, roundEven(width() * r.width), roundEven(height() * r.height));
    }
}

} // namespace zv
