#pragma once

#include "controls/zvControlsExport.h"

#include <QLineEdit>

namespace zv {

// The four-digit year field of the date combo: blanks while it holds no year; the first digit
// typed into it starts the year at the left, wherever the caret was.
class ZV_CONTROLS_EXPORT TzvDateComboEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TzvDateComboEdit(QWidget *parent = nullptr);

    // The year typed, 0 when it is none.
    int Year() const;
    // Four blanks for 0.
    void SetYear(int year);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace zv
