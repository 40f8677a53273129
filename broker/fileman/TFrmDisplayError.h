#pragma once

#include "broker/fileman/TFMErrorObj.h"
#include "broker/fileman/TFMHelpObj.h"

#include <QDialog>

#include <vector>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zv {

// The error report window: one FileMan error with its file, field and IENS.
class TFrmDisplayError : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmDisplayError(QWidget *parent = nullptr);

    // Fills the window; help is the reporting component's help list (not owned, must outlive
    // the window).
    void SetError(const TFMErrorObj &error, bool helpAvailable, const std::vector<TFMHelpObj> *help);

    QPlainTextEdit *memMessage = nullptr;
    QGroupBox *grpFile = nullptr;
    QLabel *lblFile = nullptr;
    QGroupBox *grpField = nullptr;
    QLabel *lblField = nullptr;
    QGroupBox *grpIENS = nullptr;
    QLabel *lblIENS = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnHelp = nullptr;

private:
    void onHelp();

    const std::vector<TFMHelpObj> *m_help = nullptr;
};

// Shows one error modally, captioned "Error # " number " Report".
void ShowErrorReport(const TFMErrorObj &error, bool helpAvailable, const std::vector<TFMHelpObj> &help,
                     QWidget *parent = nullptr);

} // namespace zv
