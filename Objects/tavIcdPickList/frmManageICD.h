#pragma once

#include "Objects/shared/forms/picklists/PickListManager.h"

#include <QList>
#include <QString>
#include <QStringList>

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

namespace KepTavIcdPickList {

// "Manage ICD Quick Picks": the items of the ICD pick lists the user may edit, with add,
// rename, delete, copy, a background query, frequency reset, and .zgi exchange files. Exit
// only hides it, a running query going on; closing it aborts that query.
class frmManageICD : public modShared::PickListManager
{
    Q_OBJECT
public:
    enum Column { ColFreq, ColNarrative, ColIcd, ColIcdName, ColIcdIen, ColItemIen, ColumnCount };

    explicit frmManageICD(QWidget *parent = nullptr);

    void LoadGrid() { LoadItems(); }

    // An exchange file's lines as import reads them: false, with the reason, when a line after
    // the first has fewer than three cells.
    static bool CheckImportLines(const QList<QStringList> &Lines, QString *Error);

    QLabel *lblCat = nullptr; // "lbl(1)"
    QComboBox *cboCategory = nullptr;
    QPushButton *cmdEditCat = nullptr;
    QGroupBox *fraItems = nullptr;
    zv::grid::Grid *fgDx = nullptr;
    QFrame *fraButtons = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdRename = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdTKC = nullptr; // Copy
    QPushButton *cmdQuery = nullptr;
    QPushButton *cmdFreq = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdExit = nullptr;
    QFrame *fraAsync = nullptr;
    QLabel *lblQuery = nullptr; // "lbl(0)"
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *cmdCancel = nullptr;
    zv::ui::Timer *tmrQuery = nullptr;

protected:
    void SetupGrid() override;
    QStringList itemRow(const QString &Record) const override;
    // An add sends the diagnosis and its narrative.
    zv::SentFields addedFields(const QString &Argument) const override;
    zv::HeldFields heldFields(const QString &Record) const override;
    void itemsLoaded() override;

private:
    void cmdAdd_Click() override;
    void cmdRename_Click() override;
    void cmdQuery_Click() override;
    void cmdExport_Click() override;
    void cmdImport_Click() override;
};

} // namespace KepTavIcdPickList
