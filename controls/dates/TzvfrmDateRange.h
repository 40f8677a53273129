#pragma once

#include "controls/zvControlsExport.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace zv {

class TzvDateBox;

// The date range form: a start and a stop date box under an instruction line.
class ZV_CONTROLS_EXPORT TzvfrmDateRange : public QDialog
{
    Q_OBJECT

public:
    explicit TzvfrmDateRange(QWidget *parent = nullptr);

    QLabel *lblInstruct = nullptr;
    QLabel *lblStart = nullptr;
    QLabel *lblStop = nullptr;
    TzvDateBox *dtStart = nullptr;
    TzvDateBox *dtStop = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void btnOKClick();
};

} // namespace zv
