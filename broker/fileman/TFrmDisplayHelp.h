#pragma once

#include "broker/fileman/TFMHelpObj.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace zv {

// The help display window: a field's help text.
class TFrmDisplayHelp : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmDisplayHelp(QWidget *parent = nullptr);

    QPlainTextEdit *memHelp = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnPrint = nullptr;
};

// Shows one help entry modally, captioned "Help Display".
void ShowHelpText(const TFMHelpObj &help, QWidget *parent = nullptr);

} // namespace zv
