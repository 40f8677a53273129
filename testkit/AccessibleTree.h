#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class QWidget;

namespace zv::testkit {

// What a screen reader finds in a window, read as it reads it: through the accessible
// interfaces (QAccessible::queryAccessibleInterface), from the window down.
struct AccessibleFindings
{
    int interactive = 0; // focusable elements, buttons, edits, combo boxes, checks, cells...
    // One line per fault: "Dialog 'Problem Maintenance' > EditableText [txtIcd]: no name".
    QStringList problems;
};

// What a screen reader says as Tab reaches a stop: "Stage, spin button, 3".
struct SpokenStop
{
    QString objectName; // of the widget that takes the focus
    QString name;
    QString role;       // in a screen reader's words: "push button", "read only text"
    QString value;      // of a field, spin box or check: "01/05/2024", "3", "checked"
    QString spoken() const;
};

// Each stop Tab reaches in window, in order (testkit::tabTargets), read from the accessible
// interface of the widget that takes the focus, as a screen reader reads it when it is told
// of the focus.
QList<SpokenStop> readTabStops(QWidget &window);

// Walks the tree under object and lists each element a user can reach that
//  - has an empty name (a data cell or list item may be blank when it shows nothing and has
//    no check mark),
//  - has a generic role (no role, client or filler, an unnamed pane) while focusable,
//  - is a text, combo or spin field with neither a name nor a label tied to it (the edit of a
//    named combo box is the combo box's),
//  - is a command (button, check, tab, link) named by marks alone or with blanks at the ends
//    of its name, off or on, or
//  - is not where its parent says (its parent or its index among the children disagree).
// Hidden elements and what is inside them are passed over. Of a table, list or tree only the
// headers and the first rows are looked at: what holds for one row holds for all.
// Of a widget, each Tab stop is read too (readTabStops), and listed when a screen reader
// would not tell it: nothing, or a hidden element, told of the focus there; no role it knows;
// no name, one of marks alone ("...") or with blanks at its ends ("Edit "); a spin box without
// its value, or a text box reading another text than it shows; two stops read alike.
AccessibleFindings findAccessibilityProblems(QObject *object);

// "Role 'name' [objectName]" for messages.
QString describeAccessible(QAccessibleInterface *iface);

} // namespace zv::testkit
