#include "Objects/tavItems/VisitEntryForms.h"

#include "platform/Error.h"

#include <QDialog>

#if __has_include("Objects/tavItems/forms/frmAddAssoc.h")
#include "Objects/tavItems/forms/frmAddAssoc.h"
#include "Objects/tavItems/forms/frmDeleteAssoc.h"
#define ZV_VISIT_ENTRY_FORMS 1
#endif

namespace KepTavItems {

bool StoreItemOnVisit(QWidget *Parent, const QString &CatIEN, const QString &ItemIEN, int &VisitProcedure,
                      QPointer<QDialog> &OpenForm)
{
#ifdef ZV_VISIT_ENTRY_FORMS
    QPointer<frmAddAssoc> form = new frmAddAssoc(Parent);
    OpenForm = form.data();
    const bool done = form->Execute(CatIEN, ItemIEN, VisitProcedure);
    delete form.data();
    return done;
#else
    VisitProcedure = 0;
    throw zv::Error(QStringLiteral("The visit entry forms are not part of this build"));
#endif
}

bool DeleteItemFromVisit(QWidget *Parent, const QString &CatIEN, const QString &ItemIEN, const QString &VisitIEN,
                         QPointer<QDialog> &OpenForm)
{
#ifdef ZV_VISIT_ENTRY_FORMS
    QPointer<frmDeleteAssoc> form = new frmDeleteAssoc(Parent);
    OpenForm = form.data();
    const bool done = form->Execute(CatIEN, ItemIEN, VisitIEN);
    delete form.data();
    return done;
#else
    throw zv::Error(QStringLiteral("The visit entry forms are not part of this build"));
#endif
}

} // namespace KepTavItems
