#pragma once

#include "Objects/shared/control/KeptContext.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QPushButton;

namespace zv::grid {
class Grid;
}

namespace KepTavItems {

// What the store and delete forms of a super-bill item's entries share: the grid of entries
// with its check column, the OK and Cancel buttons, Cancel remembered, a failed run closed
// and reported, and the patient and visit the entries belong to.
class AssocGridForm : public QDialog
{
    Q_OBJECT
public:
    // The check column; the data type and record columns follow it in both forms.
    enum SharedColumn { ColCheckBox = 0, ColType = 1, ColRecord = 2 };

    zv::grid::Grid *fgAssoc = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

public Q_SLOTS:
    // Esc and the title-bar close are Cancel.
    void reject() override;

protected:
    // Builds the buttons and the grid; the form lays them out. OkCaption is the OK button's.
    AssocGridForm(const QString &Name, const QString &Title, const QString &OkCaption, QWidget *parent);

    // Empties the grid down to its heading row of six columns; the last three are hidden.
    void setUpGrid(const QStringList &Headers);
    // After a fault in Execute: the grid painting again, the form hidden, the fault reported.
    void executeFailed(const QString &Module);
    // OK pressed: store or delete, then close on success.
    virtual void cmdOK_Click() = 0;
    // False when the form must stop: its control ended, or the host holds another patient or
    // visit than the form began with (the user is told); it is cancelled and closes.
    bool keepsContext(const QString &Nothing);

    bool m_cancelled = false;
    QList<int> m_fixedRows; // rows whose check stays as the form set it
    modShared::KeptContext m_kept{this}; // taken again by each Execute

private:
    // Only a check the form left open (not a grayed or a fixed one) can change.
    void fgAssoc_BeforeEdit(int Row, int Col, bool *Cancel);
};

} // namespace KepTavItems
