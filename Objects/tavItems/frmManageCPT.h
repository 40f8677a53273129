#pragma once

#include "Objects/shared/forms/picklists/PickListManager.h"

#include <QString>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSplitter;

namespace zv::grid {
class Grid;
}
namespace zv::ui {
class Timer;
}

namespace KepTavItems {

class frmFilter2;

// "Manage Super-Bills": the items of a super-bill the user may edit, with the associations of
// the current item; items are added, edited, deleted, copied, filled by a query, their
// frequencies reset, and super-bills written to and read from exchange files. Every change is
// one call, after which the items are loaded again.
class frmManageCPT : public modShared::PickListManager
{
    Q_OBJECT
public:
    enum ItemColumn { ColFreq, ColNarrative, ColCpt, ColCptName, ColCptIen, ColCharge, ColItemIen, ItemColumns };
    enum AssocColumn { ColType, ColRecord, ColAuto, ColDefault, ColNoDups, ColAskCharge, ColRecordIen, ColAssocIen, AssocColumns };
    // The exchange file's cells per line: the items grid widened for the associations.
    static constexpr int FileColumns = 11;

    explicit frmManageCPT(QWidget *parent = nullptr);

    void LoadPx() { LoadItems(); }
    // The running background query's form, null when none runs.
    frmFilter2 *runningQuery() const;

    QLabel *lblBill = nullptr; // "lbl(1)"
    QComboBox *cboCategory = nullptr;
    QPushButton *cmdEditCat = nullptr;
    QSplitter *splitter = nullptr;
    QGroupBox *fraItems = nullptr;
    zv::grid::Grid *fgItems = nullptr;
    QFrame *fraButtons = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdRename = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdTKC = nullptr;
    QPushButton *cmdQuery = nullptr;
    QPushButton *cmdFreq = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdExit = nullptr;
    QGroupBox *fraAssoc = nullptr;
    zv::grid::Grid *fgAssoc = nullptr;
    QFrame *fraAsync = nullptr;
    QLabel *lblQuery = nullptr; // "lbl(0)"
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *cmdCancel = nullptr;
    zv::ui::Timer *tmrQuery = nullptr;

protected:
    void SetupGrid() override;
    void clearItems() override;
    QStringList itemRow(const QString &Record) const override;
    void itemsLoaded() override;
    // Without a super-bill there is nothing to manage: the window closes.
    void firstCategoryDeclined() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupAssocGrid();
    void LoadAssoc();
    void fgItems_Click();
    void cmdAdd_Click() override;
    void cmdRename_Click() override;
    void cmdQuery_Click() override;
    void cmdExport_Click() override;
    void cmdImport_Click() override;

    int m_lTipY = 0;
};

} // namespace KepTavItems
