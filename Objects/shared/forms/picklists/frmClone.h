#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace modShared {

// "Copy Pick Lists": copies the items of one pick list into another the user may edit.
class frmClone : public QDialog
{
    Q_OBJECT
public:
    explicit frmClone(QWidget *parent = nullptr);

    // PickList 0 education, 1 CPT, 2 ICD. The target pick list's IEN after a copy the server
    // accepted, else 0.
    int Execute(int PickList, int DefaultList);

    QLabel *lblInfo = nullptr;
    QGroupBox *fraSource = nullptr;
    QRadioButton *optSource1 = nullptr;
    QRadioButton *optSource2 = nullptr;
    QComboBox *cboFrom = nullptr;
    QComboBox *cboTo = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void LoadFrom();
    void cmdOK_Click();
    static void fill(QComboBox *box, const QString &reply);

    QString m_routine;
    int m_result = 0;
};

} // namespace modShared
