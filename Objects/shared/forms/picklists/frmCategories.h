#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace zv::grid {
class Grid;
}

namespace modShared {

// "Manage Categories": the pick-list categories of one family (m_sRpcRoutine) the user may
// manage, with Add, Edit and Delete.
class frmCategories : public QDialog
{
    Q_OBJECT
public:
    // The grid's columns.
    enum Column { ColCategory, ColHospLoc, ColClinic, ColProvider, ColDiscipline, ColOwner,
                  ColCatIen, ColHLIen, ColCLIen, ColPrvIen, ColOwnIen, ColDiscIen, ColumnCount };

    explicit frmCategories(QWidget *parent = nullptr);

    QString m_sRpcRoutine;
    int m_lCat = 0; // in: the caller's current category; out: the one last added or edited, 0 after a delete

    void LoadCat();

    zv::grid::Grid *fgCat = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdExit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Activate();
    void cmdAdd_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    int currentRow() const;
};

} // namespace modShared
