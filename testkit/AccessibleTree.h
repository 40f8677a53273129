#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;

namespace zv::testkit {

// What a screen reader finds in a window, read as it reads it: through the accessible
// interfaces (QAccessible::queryAccessibleInterface), from the window down.
struct AccessibleFindings
{
    int interactive = 0; // focusable elements, buttons, edits, combo boxes, checks, cells...
    // One line per fault: "Dialog 'Problem Maintenance' > EditableText [txtIcd]: no name".
    QStringList problems;
};

// Walks the tree under object and lists each element a user can reach that
//  - has an empty name (a data cell or list item may be blank when it shows nothing and has
//    no check mark),
//  - has a generic role (no role, client or filler, an unnamed pane) while focusable,
//  - is a text, combo or spin field with neither a name nor a label tied to it (the edit of a
//    named combo box is the combo box's), or
//  - is not where its parent says (its parent or its index among the children disagree).
// Hidden elements and what is inside them are passed over. Of a table, list or tree only the
// headers and the first rows are looked at: what holds for one row holds for all.
AccessibleFindings findAccessibilityProblems(QObject *object);

// "Role 'name' [objectName]" for messages.
QString describeAccessible(QAccessibleInterface *iface);

} // namespace zv::testkit
