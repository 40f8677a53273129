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
};

} // namespace modShared
