/*
 * Runs the store and delete forms for the control: each function creates its form, hands it out
 * through OpenForm before Execute can block, and deletes it afterwards.
 */
#include "Objects/tavItems/VisitEntryForms.h"

#include "Objects/tavItems/forms/frmAddAssoc.h"
#include "Objects/tavItems/forms/frmDeleteAssoc.h"

#include <QDialog>

namespace KepTavItems {

bool StoreItemOnVisit(QWidget *Parent, const QString &CatIEN, const QString &ItemIEN, int &VisitProcedure,
                      QPointer<QDialog> &OpenForm)
{
    QPointer<frmAddAssoc> form = new frmAddAssoc(Parent);
    OpenForm = form.data();
    const bool done = form->Execute(CatIEN, ItemIEN, VisitProcedure);
    // The QPointer is null if the form went with its parent while Execute ran, and the delete then
    // does nothing.
    delete form.data();
    return done;
}

bool DeleteItemFromVisit(QWidget *Parent, const QString &CatIEN, const QString &ItemIEN, const QString &VisitIEN,
                         QPointer<QDialog> &OpenForm)
{
    QPointer<frmDeleteAssoc> form = new frmDeleteAssoc(Parent);
    OpenForm = form.data();
    const bool done = form->Execute(CatIEN, ItemIEN, VisitIEN);
    delete form.data();
    return done;
}

} // namespace KepTavItems
