#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zv::grid {
class Grid;
}

namespace KepTavItems {

// "Edit Pick List Item": renames one super-bill item (stored on OK) and keeps its
// associations, each change stored at once. A failed rename keeps the dialog open.
class frmEditQuickPick : public QDialog
{
    Q_OBJECT
public:
    enum Column { ColType, ColRecord, ColAuto, ColDefault, ColNoDups, ColAskCharge, ColQty, ColRecordIen, ColAssocIen, ColumnCount };

    explicit frmEditQuickPick(QWidget *parent = nullptr);

    QString m_sCPTien;
    QString m_sItemIen;
    QString m_sCat;

    void LoadGrid();

    QLineEdit *txtName = nullptr;
    QLabel *lblCptCode = nullptr;
    QLabel *lblCptName = nullptr;
    QLabel *lblLong = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdDelete = nullptr;
    zv::grid::Grid *fgAssoc = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetupGrid();
    void Form_Activate();
    void UpdateControls();
    void fgAssoc_BeforeEdit(int Row, int Col, bool *Cancel);
    void fgAssoc_AfterEdit(int Row, int Col);
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdOK_Click();

    // The flag text of the cell being changed, to put back when the store fails.
    QString m_sEditedFlag;
};

} // namespace KepTavItems
