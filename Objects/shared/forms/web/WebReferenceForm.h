#pragma once

#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace modShared {

class OpenForms;

// The clinical item a web-reference command looks up.
struct WebReference
{
    QString searchText;
    QString itemIen;
    int linkType = 0;
    QString itemName;
};

// The form a control's web-reference command opens, owned by Owner: the browser on Item, or
// without one the web search with its text cleared. Each step that fails is skipped; null
// when the form could not be made.
QDialog *WebReferenceForm(QWidget *Owner, const std::optional<WebReference> &Item);
// Runs that form modally and unloads it once closed. Forms, where given, lists it while it is
// open; a form the control closed as it ended, or one whose control went, is left alone. Each
// step that fails is skipped.
void ShowWebReference(QWidget *Owner, const std::optional<WebReference> &Item, OpenForms *Forms = nullptr);

} // namespace modShared
