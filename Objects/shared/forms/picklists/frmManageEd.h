#pragma once

#include "Objects/shared/forms/picklists/PickListManager.h"

#include <QString>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace zv::grid {
class Grid;
}
namespace zv::ui {
class Timer;
}

namespace modShared {

// "Manage Education Quick Picks": the items of the education pick lists the user manages,
// with add, delete, rename, copy, a background query, frequency reset, and exchange files.
class frmManageEd : public PickListManager
{
    Q_OBJECT
public:
    // The items grid's columns.
    enum Column { ColFreq, ColTopic, ColEdtIen, ColItemIen, ColMnemonic, ColumnCount };

    explicit frmManageEd(QWidget *parent = nullptr);

    bool m_bRequireCACKey = false;

    void LoadGrid() { LoadItems(); }

    QLabel *lblCat = nullptr;
    QComboBox *cboCat = nullptr;
    QPushButton *cmdEditCat = nullptr;
    QGroupBox *fraItems = nullptr;
    zv::grid::Grid *fgItems = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdRename = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdTKC = nullptr; // Copy
    QPushButton *cmdQuery = nullptr;
    QPushButton *cmdFreq = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdExport = nullptr;
    QFrame *fraQuery = nullptr;
    QLabel *lblQuery = nullptr;
    QProgressBar *prgQuery = nullptr;
    QPushButton *cmdCancelQuery = nullptr;
    zv::ui::Timer *tmrQuery = nullptr;

protected:
    void SetupGrid() override;
    QStringList itemRow(const QString &Record) const override;
    void itemsLoaded() override;

private:
    void cmdAdd_Click() override;
    void cmdRename_Click() override;
    void cmdQuery_Click() override;
    void cmdExport_Click() override;
    void cmdImport_Click() override;
};

} // namespace modShared
