#pragma once

#include "Objects/shared/control/KeptContext.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QPushButton;

namespace zv::grid {
class Grid;
}

namespace KEPtavRepHist {

class frmElder;

// "View Functional Status Record": a stored record shown read-only, with Edit opening the
// entry form on it.
class frmElderView : public QDialog
{
    Q_OBJECT
public:
    explicit frmElderView(QWidget *parent = nullptr);
    ~frmElderView() override;

    QString m_sIEN;       // in: the record shown
    QString m_sVisit;     // in: its visit, passed on to the entry form
    bool m_bElder = false; // in: the user holds the functional status key

    zv::grid::Grid *fg = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdCancel = nullptr;

    void done(int Result) override;

private:
    void LoadGrid();
    void cmdEdit_Click();

    QPointer<frmElder> m_edit; // the entry form while it is open
    // The patient and visit it was opened for; another committed meanwhile closes it.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
};

} // namespace KEPtavRepHist
