/*
 * Keeps six image indexes and an image list, and repaints the owning widget when they change. The
 * setters and the list's change signal lead to repaintOwner, which does nothing without a living
 * owner, so a box using such a set has to repaint itself.
 */
#include "controls/checks/TzvCBImageIndexes.h"

#include <QStringList>
#include <QWidget>

namespace zv {

TzvCBImageIndexes::TzvCBImageIndexes(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{
}

void TzvCBImageIndexes::setIndex(int which, int index)
{
    if (m_indexes[which] == index)
        return;
    m_indexes[which] = index;
    repaintOwner();
}

void TzvCBImageIndexes::repaintOwner()
{
    if (m_owner)
        m_owner->update();
}

void TzvCBImageIndexes::SetImages(TImageList *images)
{
    // Otherwise the old list's later changes would still repaint the owner.
    if (m_images)
        disconnect(m_images, nullptr, this, nullptr);
    m_images = images;
    if (images)
        connect(images, &TImageList::Changed, this, &TzvCBImageIndexes::repaintOwner);
    repaintOwner();
}

QString TzvCBImageIndexes::IdxString() const
{
    QStringList fields;
    for (int index : m_indexes)
        fields << (index == -1 ? QString() : QString::number(index));
    const QString text = fields.join(u',');
    return text == QStringLiteral(",,,,,") ? QString() : text;
}

void TzvCBImageIndexes::SetIdxString(const QString &text)
{
    if (text.isEmpty()) {
        for (int &index : m_indexes)
            index = -1;
        repaintOwner();
        return;
    }
    const QStringList fields = text.split(u',');
    // For example "4,,x" sets the first three indexes to 4, -1 and -1 and leaves the last three
    // untouched.
    for (int i = 0; i < 6 && i < fields.size(); ++i) {
        bool ok = false;
        const int value = fields.at(i).trimmed().toInt(&ok);
        m_indexes[i] = ok ? value : -1;
    }
    repaintOwner();
}

} // namespace zv
