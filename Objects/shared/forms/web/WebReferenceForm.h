#pragma once

#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace modShared {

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

} // namespace modShared
