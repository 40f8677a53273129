#pragma once

#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

// The visit store and delete forms the super-bill control runs when an item is ticked or
// unticked. OpenForm is set to the form before it runs, so the control can close it; it is
// not written afterwards (the control may be gone by then), and empties when the form goes.
namespace KepTavItems {

// Stores the item and its associated entries on the active visit; VisitProcedure receives the
// visit procedure entry of the item's own procedure. False when nothing was stored.
bool StoreItemOnVisit(QWidget *Parent, const QString &CatIEN, const QString &ItemIEN, int &VisitProcedure,
                      QPointer<QDialog> &OpenForm);
// Removes the item's entries from the visit. False when the user cancelled or a call failed.
bool DeleteItemFromVisit(QWidget *Parent, const QString &CatIEN, const QString &ItemIEN, const QString &VisitIEN,
                         QPointer<QDialog> &OpenForm);

} // namespace KepTavItems
