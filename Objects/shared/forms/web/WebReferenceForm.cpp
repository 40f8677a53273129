/*
 * Makes the dialog for a web reference and runs it modally. A given item selects the browser,
 * filled from that item; without one the search form is made and its box cleared. Guarded pointers
 * hold the form throughout, so one destroyed early reads as null.
 */
#include "Objects/shared/forms/web/WebReferenceForm.h"

#include "Objects/shared/forms/web/frmBrowser.h"
#include "Objects/shared/forms/web/frmWebSearch.h"
#include "Objects/shared/control/OpenForms.h"
#include "platform/ui/Prompts.h"

#include <QLineEdit>
#include <QPointer>

namespace modShared {

QDialog *WebReferenceForm(QWidget *Owner, const std::optional<WebReference> &Item)
{
    if (Item) {
        QPointer<frmBrowser> browser;
        try {
            browser = new frmBrowser(Owner);
        } catch (...) {
        }
        if (!browser)
            return nullptr;
        try {
            browser->SearchText = Item->searchText;
            browser->ItemIEN = Item->itemIen;
            browser->LinkType = Item->linkType;
            browser->ItemName = Item->itemName;
        } catch (...) {
        }
        return browser.data();
    }
    QPointer<frmWebSearch> search;
    try {
        search = new frmWebSearch(Owner);
    } catch (...) {
    }
    if (!search)
        return nullptr;
    try {
        search->txtSearch->clear();
    } catch (...) {
    }
    return search.data();
}

void ShowWebReference(QWidget *Owner, const std::optional<WebReference> &Item, OpenForms *Forms)
{
    QPointer<QDialog> form = WebReferenceForm(Owner, Item);
    if (!form)
        return;
    try {
        if (Forms) {
            // A negative result leaves at once without touching the form again; other results, and
            // an exception, go on to the delete.
            if (Forms->run(*form) < 0)
                return;
        } else {
            zv::ui::runModal(*form);
        }
    } catch (...) {
    }
    // Null by now if the form was destroyed while it ran, and deleting null does nothing.
    delete form.data();
}

} // namespace modShared
