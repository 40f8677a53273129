#pragma once

#include "controls/zvControlsExport.h"

#include <QLineEdit>

namespace zv {

// The one-line edit the date box is made of; it leaves room for a button inside its right edge.
class ZV_CONTROLS_EXPORT TzvDateEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TzvDateEdit(QWidget *parent = nullptr) : QLineEdit(parent) {}
};

} // namespace zv
