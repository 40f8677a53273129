#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace zvDemoHost {

// The host's patient selection: the demo patients, one a line, the current one chosen; OK
// (Enter, a double click) takes the chosen one.
class DemoPatientDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DemoPatientDialog(int CurrentDfn, QWidget *parent = nullptr);

    // The DFN of the patient chosen; 0 when none is.
    int chosenDfn() const;

    QListWidget *lstPatients = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};

} // namespace zvDemoHost
