#pragma once

#include "platform/grid/Grid.h"

#include <QAction>
#include <QList>
#include <QPushButton>

// Enables and presses each of a control's buttons and menu entries, then right-clicks its
// grid's first row: all that a control which ended must pass over.
inline void PressEveryCommand(zv::grid::Grid *Grid, const QList<QPushButton *> &Buttons, const QList<QAction *> &Items)
{
    for (QPushButton *b : Buttons) {
        b->setEnabled(true);
        b->click();
    }
    for (QAction *a : Items) {
        a->setEnabled(true);
        a->trigger();
    }
    Q_EMIT Grid->mouseReleased(Qt::RightButton, 1, 0);
}
