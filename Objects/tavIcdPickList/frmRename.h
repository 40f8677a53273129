#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace KepTavIcdPickList {

// "Rename Item": gives an item of an ICD pick list a new provider narrative, showing its code,
// the code's name and the code's long description.
class frmRename : public QDialog
{
    Q_OBJECT
public:
    explicit frmRename(QWidget *parent = nullptr);

    QString m_sIcdIen;
    QString m_sItemIen;
    QString m_sCat;

    QLineEdit *txtName = nullptr;
    QLabel *lblICDCode = nullptr;
    QLabel *lblICDName = nullptr;
    QLabel *lblLong = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Activate();
    void cmdOK_Click();
};

} // namespace KepTavIcdPickList
