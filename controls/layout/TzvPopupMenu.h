#pragma once

#include "controls/zvControlsExport.h"

#include <QMenu>

namespace zv {

// The popup menu the list controls' forms use; it adds nothing to the platform's.
class ZV_CONTROLS_EXPORT TzvPopupMenu : public QMenu
{
    Q_OBJECT

public:
    explicit TzvPopupMenu(QWidget *parent = nullptr) : QMenu(parent) {}
};

} // namespace zv
