#pragma once

#include "controls/zvControlsExport.h"

#include <QAction>

namespace zv {

// A menu item of TzvPopupMenu; it adds nothing to the platform's.
class ZV_CONTROLS_EXPORT TzvMenuItem : public QAction
{
    Q_OBJECT

public:
    explicit TzvMenuItem(QObject *parent = nullptr) : QAction(parent) {}
    TzvMenuItem(const QString &caption, QObject *parent) : QAction(caption, parent) {}
};

} // namespace zv
