/*
 * Supplies the common behaviour of the two entry forms. A derived form calls setUpGrid before it
 * fills rows, runs its work from cmdOK_Click, and reads m_cancelled afterwards to learn whether
 * the run was stopped. Cancel, Esc and a lost patient or visit meet in that one flag.
 */
#include "Objects/tavItems/forms/AssocGridForm.h"

#include "Objects/shared/SharedRpc.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QPushButton>

namespace KepTavItems {

AssocGridForm::AssocGridForm(const QString &Name, const QString &Title, const QString &OkCaption, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(Name);
    setWindowTitle(Title);
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    cmdOK = new QPushButton(OkCaption, this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // QDialog makes a focused auto-default button the default one, so OK would lose that role
    // while Cancel has the focus.
    cmdCancel->setAutoDefault(false);

    fgAssoc = new zv::grid::Grid(this);
    fgAssoc->setObjectName(QStringLiteral("fgAssoc"));
    fgAssoc->setEditable(true);
    resize(560, 300);

    setTabOrder(fgAssoc, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    // The form opens in its list of entries: from a button, Down moves to the next button and
    // Space presses it.
    fgAssoc->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, zv::ui::guarded(this, &AssocGridForm::cmdOK_Click));
    connect(cmdCancel, &QPushButton::clicked, this, &AssocGridForm::reject);
    connect(fgAssoc, &zv::grid::Grid::beforeEdit, this, &AssocGridForm::fgAssoc_BeforeEdit);
}

void AssocGridForm::setUpGrid(const QStringList &Headers)
{
    m_fixedRows.clear();
    fgAssoc->clear();
    fgAssoc->setFixedRows(1);
    fgAssoc->setFixedCols(0);
    fgAssoc->setCols(6);
    fgAssoc->setRows(1);
    fgAssoc->setHeaders(Headers);
    fgAssoc->setColWidth(ColCheckBox, 400);
    fgAssoc->setColAlignment(ColCheckBox, Qt::AlignCenter);
    fgAssoc->setColWidth(ColType, 3100);
    fgAssoc->setColAlignment(ColType, Qt::AlignLeft | Qt::AlignVCenter);
    for (int col : {3, 4, 5})
        fgAssoc->setColHidden(col, true);
}

void AssocGridForm::executeFailed(const QString &Module)
{
    // Execute may have thrown while painting was switched off.
    fgAssoc->setRedraw(true);
    hide();
    modShared::ReportError(Module, QStringLiteral("Execute"));
}

bool AssocGridForm::keepsContext(const QString &Nothing)
{
    if (m_kept.goOn(QStringLiteral("the entries were chosen"), Nothing))
        return true;
    // A form that is not shown has no modal loop to leave; the flag below stops its caller
    // instead.
    if (isVisible())
        reject();
    m_cancelled = true;
    return false;
}

void AssocGridForm::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

void AssocGridForm::fgAssoc_BeforeEdit(int Row, int Col, bool *Cancel)
{
    // A row in m_fixedRows is refused even when its box is not grayed.
    if (Col != ColCheckBox || fgAssoc->cellChecked(Row, ColCheckBox) == zv::grid::CheckState::Grayed
        || m_fixedRows.contains(Row))
        *Cancel = true;
}

} // namespace KepTavItems
