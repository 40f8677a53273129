#pragma once

#include <QDialog>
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

namespace modShared {
class AsyncQueryPanel;
}

namespace KepTavItems {

class frmFilter2;

// "Manage Super-Bills": the items of a super-bill the user may edit, with the associations of
// the current item; items are added, edited, deleted, copied, filled by a query, their
// frequencies reset, and super-bills written to and read from exchange files. Every change is
// one call, after which the items are loaded again.
class frmManageCPT : public QDialog
{
    Q_OBJECT
public:
    enum ItemColumn { ColFreq, ColNarrative, ColCpt, ColCptName, ColCptIen, ColCharge, ColItemIen, ItemColumns };
    enum AssocColumn { ColType, ColRecord, ColAuto, ColDefault, ColNoDups, ColAskCharge, ColRecordIen, ColAssocIen, AssocColumns };
    // The exchange file's cells per line: the items grid widened for the associations.
    static constexpr int FileColumns = 11;

    explicit frmManageCPT(QWidget *parent = nullptr);
    ~frmManageCPT() override;

    int m_iDefaultCat = 0; // the super-bill to show first; follows the one made current by edits

    void LoadCats();
    void LoadPx();
    int currentCat() const;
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

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    void SetupGrid();
    void setupAssocGrid();
    void catChosen();
    void LoadAssoc();
    void selectItem(const QString &ItemIen);
    int currentRow() const;
    void fgItems_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdRename_Click();
    void cmdFreq_Click();
    void cmdTKC_Click();
    void cmdEditCat_Click();
    void cmdQuery_Click();
    void cmdExport_Click();
    void cmdImport_Click();

    modShared::AsyncQueryPanel *m_queryPanel = nullptr; // fraAsync
    int m_lTipY = 0;
    bool m_bActivated = false;
    bool m_bSuppressEvents = false;
};

} // namespace KepTavItems
