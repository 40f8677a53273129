#pragma once

#include <QDialog>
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

class AsyncQueryPanel;
class frmFilter;

// "Manage Education Quick Picks": the items of the education pick lists the user manages,
// with add, delete, rename, copy, a background query, frequency reset, and exchange files.
class frmManageEd : public QDialog
{
    Q_OBJECT
public:
    // The items grid's columns.
    enum Column { ColFreq, ColTopic, ColEdtIen, ColItemIen, ColMnemonic, ColumnCount };

    explicit frmManageEd(QWidget *parent = nullptr);
    ~frmManageEd() override;

    int m_iDefaultCat = 0; // the pick list to show first; follows the list made current by edits
    bool m_bRequireCACKey = false;

    void LoadCats();
    void LoadGrid();
    // The current pick list's IEN, 0 for none.
    int currentCat() const;
    // The running background query's form, null when none runs.
    frmFilter *runningQuery() const;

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

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    void SetupGrid();
    void catChosen();
    void selectItem(const QString &ItemIen);
    int currentRow() const;
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdRename_Click();
    void cmdFreq_Click();
    void cmdTKC_Click();
    void cmdEditCat_Click();
    void cmdQuery_Click();
    void cmdExport_Click();
    void cmdImport_Click();

    AsyncQueryPanel *m_queryPanel = nullptr; // fraQuery
    bool m_bActivated = false;
    bool m_bSuppressEvents = false;
};

} // namespace modShared
