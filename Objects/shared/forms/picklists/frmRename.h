#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace modShared {

// "Rename Item": gives an item of an education pick list a new name.
class frmRename : public QDialog
{
    Q_OBJECT
public:
    explicit frmRename(QWidget *parent = nullptr);

    QString m_sTableIen;
    QString m_sItemIen;
    QString m_sCat;

    QLineEdit *txtName = nullptr;
    QLabel *lblItem = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Activate();
    void cmdOK_Click();
    // After the lost reply to the rename to Name: tells what the list holds and closes, unless
    // the name is known not to be there; signed off, the dialog stays and the name is owed.
    void settleLostRename(QString Name);

    // The name whose rename lost its reply while signed off: looked for before anything is sent.
    QString m_owedName;
};

} // namespace modShared
