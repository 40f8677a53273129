/*
 * Reads a window through Qt's accessible interfaces and lists, as lines of text, what a screen
 * reader could not tell well. findAccessibilityProblems walks the tree from the object down,
 * counting what a user can act on, and for a visible widget then adds the problems of its tab
 * stops. The walk judges elements by their own names and roles; the tab stop pass judges the
 * spoken words, with a label standing in for a missing name, and compares the stops with each
 * other. readTabStops gives those words without judging them.
 */
#include "testkit/AccessibleTree.h"

#include "testkit/TabStops.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMetaEnum>
#include <QObject>
#include <QPlainTextEdit>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace zv::testkit {

namespace {

// What a user can act on, besides anything that takes the focus.
bool isInteractiveRole(QAccessible::Role role)
{
    // Walker counts these roles even when the element is disabled or takes no focus, so a
    // greyed-out button still needs a name. Other roles count while focusable and enabled.
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::Cell:
    case QAccessible::ColumnHeader:
    case QAccessible::RowHeader:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
        return true;
    default:
        return false;
    }
}

// Roles that say nothing of what an element is: a screen reader would announce "filler".
bool isGenericRole(QAccessible::Role role)
{
    return role == QAccessible::NoRole || role == QAccessible::Client || role == QAccessible::Whitespace
        || role == QAccessible::Pane || role == QAccessible::Border;
}

bool isCommand(QAccessible::Role role)
{
    return role == QAccessible::Button || role == QAccessible::CheckBox || role == QAccessible::RadioButton
        || role == QAccessible::PageTab || role == QAccessible::Link || role == QAccessible::ButtonMenu
        || role == QAccessible::ButtonDropDown;
}

// False for an empty text too, so callers rule out an empty name first. "..." fails, "3" and
// "Edit..." pass.
bool hasLetterOrDigit(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

bool isField(QAccessible::Role role)
{
    return role == QAccessible::EditableText || role == QAccessible::ComboBox || role == QAccessible::SpinBox;
}

// An item of a view whose text may be empty when it shows nothing.
bool mayBeBlank(QAccessible::Role role)
{
    return role == QAccessible::Cell || role == QAccessible::ListItem || role == QAccessible::TreeItem;
}

bool isContainerOfRows(QAccessible::Role role)
{
    return role == QAccessible::Table || role == QAccessible::List || role == QAccessible::Tree;
}

QString roleName(QAccessible::Role role)
{
    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    const char *key = roles.valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(int(role));
}

// The edit of an editable combo box is read with the combo box, which is named (Qt's shape).
bool isNamedComboPart(QAccessibleInterface *iface)
{
    // The parent's name must hold more than blanks: under a nameless combo box the edit gets a
    // line of its own, unless a label is tied to it.
    QAccessibleInterface *parent = iface->parent();
    return iface->role() == QAccessible::EditableText && parent && parent->role() == QAccessible::ComboBox
        && !parent->text(QAccessible::Name).trimmed().isEmpty();
}

bool hasLabel(QAccessibleInterface *iface)
{
    return !iface->relations(QAccessible::Label).isEmpty();
}

// A role as a screen reader says it; empty for one it has no word for.
QString roleWords(QAccessible::Role role, const QAccessible::State &state)
{
    // An empty answer is itself a finding, which tabStopProblems reports. The words also enter the
    // key by which two stops count as read alike, so a toggle button and a push button of one name
    // stay distinct.
    switch (role) {
    case QAccessible::Button:
        return state.checkable ? QStringLiteral("toggle button") : QStringLiteral("push button");
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
        return QStringLiteral("menu button");
    case QAccessible::CheckBox:
        return QStringLiteral("check box");
    case QAccessible::RadioButton:
        return QStringLiteral("radio button");
    case QAccessible::ComboBox:
        return QStringLiteral("combo box");
    case QAccessible::EditableText:
        return state.readOnly ? QStringLiteral("read only text") : QStringLiteral("editable text");
    case QAccessible::SpinBox:
        return QStringLiteral("spin button");
    case QAccessible::Slider:
        return QStringLiteral("slider");
    case QAccessible::Dial:
        return QStringLiteral("dial");
    case QAccessible::ScrollBar:
        return QStringLiteral("scroll bar");
    case QAccessible::List:
        return QStringLiteral("list");
    case QAccessible::ListItem:
        return QStringLiteral("list item");
    case QAccessible::Table:
        return QStringLiteral("table");
    case QAccessible::Cell:
        return QStringLiteral("table cell");
    case QAccessible::Tree:
        return QStringLiteral("tree");
    case QAccessible::TreeItem:
        return QStringLiteral("tree item");
    case QAccessible::PageTab:
        return QStringLiteral("page tab");
    case QAccessible::PageTabList:
        return QStringLiteral("page tab list");
    case QAccessible::Link:
        return QStringLiteral("link");
    case QAccessible::Document:
    case QAccessible::WebDocument:
        return QStringLiteral("document");
    case QAccessible::Graphic:
        return QStringLiteral("image");
    case QAccessible::Grouping:
        return QStringLiteral("panel");
    case QAccessible::ProgressBar:
        return QStringLiteral("progress bar");
    case QAccessible::MenuBar:
        return QStringLiteral("menu bar");
    case QAccessible::ToolBar:
        return QStringLiteral("tool bar");
    default:
        return {};
    }
}

QString numberOf(QAccessibleInterface *iface)
{
    if (QAccessibleValueInterface *value = iface->valueInterface())
        return value->currentValue().toString();
    return {};
}

// What follows the role: the text, the number, or whether it is checked.
QString valueWords(QAccessibleInterface *iface, QAccessible::Role role, const QAccessible::State &state)
{
    switch (role) {
    case QAccessible::CheckBox:
        return state.checked ? QStringLiteral("checked") : QStringLiteral("not checked");
    case QAccessible::RadioButton:
        return state.checked ? QStringLiteral("selected") : QStringLiteral("not selected");
    case QAccessible::SpinBox: {
        const QString text = iface->text(QAccessible::Value).trimmed();
        return text.isEmpty() ? numberOf(iface) : text;
    }
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::ScrollBar:
    case QAccessible::ProgressBar:
        return numberOf(iface);
    case QAccessible::EditableText: {
        // Kept with its blanks, because tabStopProblems compares it character for character with
        // what the box shows. An empty Value is not final: the text interface is then asked for
        // all its characters.
        const QString text = iface->text(QAccessible::Value);
        QAccessibleTextInterface *typed = iface->textInterface();
        return text.isEmpty() && typed ? typed->text(0, typed->characterCount()) : text;
    }
    case QAccessible::ComboBox:
        return iface->text(QAccessible::Value);
    default:
        return {};
    }
}

// Qt names a combo box on Linux by its text, its label standing in a relation.
bool isNamedByItsText(QAccessibleInterface *iface)
{
    return iface->role() == QAccessible::ComboBox && iface->text(QAccessible::Name) == iface->text(QAccessible::Value);
}

// The name a screen reader gives: the element's, else that of the label it is tied to.
QString spokenName(QAccessibleInterface *iface)
{
    const QString name = iface->text(QAccessible::Name);
    // A combo box named "Stage 2" by its text and tied to the label "Stage" is passed over here
    // and gets "Stage" below; without a tie it keeps "Stage 2". The name stays untrimmed so that
    // tabStopProblems can find blanks at its ends.
    if (!name.isEmpty() && !(isNamedByItsText(iface) && !iface->relations(QAccessible::Label).isEmpty()))
        return name;
    for (const auto &label : iface->relations(QAccessible::Label)) {
        if (label.first)
            return label.first->text(QAccessible::Name);
    }
    return {};
}

// The name of the nearest named group around an element (a group box's title).
QString groupOf(QAccessibleInterface *iface)
{
    // The search starts above the element and goes past unnamed groups, so the nearest title wins.
    // It ends at the dialog or window, or at the root.
    for (QAccessibleInterface *up = iface->parent(); up && up->role() != QAccessible::Dialog && up->role() != QAccessible::Window;
         up = up->parent()) {
        if (up->role() == QAccessible::Grouping && !up->text(QAccessible::Name).trimmed().isEmpty())
            return up->text(QAccessible::Name).trimmed();
    }
    return {};
}

// What the widget shows of its text, where a screen reader must read the same.
std::optional<QString> shownText(const QWidget *widget)
{
    // An edit that hides what is typed gives no value, so nothing is compared for it; an empty
    // normal edit gives an empty text, which is compared.
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->echoMode() == QLineEdit::Normal ? std::optional<QString>(edit->text()) : std::nullopt;
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(widget))
        return edit->toPlainText();
    return std::nullopt;
}

// Without a valid interface just the object name is filled in, and spoken() is empty. Name and
// value are simplified, " Edit  name " becoming "Edit name", so where blanks matter the name has
// to come from spokenName.
SpokenStop readTabStop(QWidget *stop)
{
    SpokenStop out;
    out.objectName = stop->objectName();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(stop);
    if (!iface || !iface->isValid())
        return out;
    const QAccessible::State state = iface->state();
    out.name = spokenName(iface).simplified();
    out.role = roleWords(iface->role(), state);
    out.value = valueWords(iface, iface->role(), state).simplified();
    return out;
}

QStringList tabStopProblems(QWidget &window)
{
    QStringList problems;
    const QString where = describeAccessible(QAccessible::queryAccessibleInterface(&window));
    QHash<QString, QString> named; // name, folded, and role -> the stop that has it
    for (QWidget *stop : tabTargets(window)) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(stop);
        const QString id = stop->objectName().isEmpty() ? QString::fromLatin1(stop->metaObject()->className()) : stop->objectName();
        const QString here = where + QStringLiteral(" > Tab stop [%1]").arg(id);
        if (!iface || !iface->isValid()) {
            problems << here + QStringLiteral(": a screen reader is told of nothing there");
            continue;
        }
        const QAccessible::State state = iface->state();
        const QAccessible::Role role = iface->role();
        const QString name = spokenName(iface);
        const QString said = here + QStringLiteral(" \"%1\"").arg(readTabStop(stop).spoken());
        if (state.invisible)
            problems << said + QStringLiteral(": hidden from a screen reader");
        if (!state.focusable)
            problems << said + QStringLiteral(": a screen reader is not told it takes the focus");
        if (roleWords(role, state).isEmpty())
            problems << said + QStringLiteral(": no role a screen reader tells (") + roleName(role) + u')';
        // The order gives a name at most one line: "  " is no name, "..." is marks alone, "Edit "
        // has blanks at its ends. A combo box named by its own text is spared the last test, as
        // those blanks belong to its value.
        if (name.trimmed().isEmpty())
            problems << said + QStringLiteral(": no name");
        else if (!hasLetterOrDigit(name))
            problems << said + QStringLiteral(": named by marks alone");
        else if (name != name.trimmed() && !isNamedByItsText(iface))
            problems << said + QStringLiteral(": blanks at the ends of its name");
        if (role == QAccessible::SpinBox && valueWords(iface, role, state).isEmpty())
            problems << said + QStringLiteral(": no value read");
        const std::optional<QString> shown = shownText(stop);
        if (shown && role == QAccessible::EditableText && valueWords(iface, role, state) != *shown)
            problems << said + QStringLiteral(": reads another text than the box shows (\"%1\")").arg(*shown);
        // Read alike, two stops are one to the ear; entering a named group says its name first.
        const QString folded = name.trimmed().toCaseFolded() + u',' + roleWords(role, state) + u',' + groupOf(iface);
        // The key of a button "Save" in the group "Address" is "save,push button,Address". "SAVE"
        // in that group collides with it; the same button in another group does not. The value is
        // no part of the key, so two spin boxes named "Stage" collide whether they show 3 or 4.
        // The first stop stays stored, so a third is reported against it as well. Nameless stops
        // have their line already.
        if (!name.trimmed().isEmpty()) {
            const auto before = named.constFind(folded);
            if (before != named.constEnd())
                problems << said + QStringLiteral(": read as the stop [%1] before it").arg(*before);
            else
                named.insert(folded, stop->objectName());
        }
    }
    return problems;
}

// Holds the state of one walk. Each search makes a fresh one, since a second walk with the same
// object would skip what the first has seen.
class Walker
{
public:
    AccessibleFindings findings;

    void walk(QAccessibleInterface *iface, const QString &path, int depth)
    {
        // A repeated element ends the branch, which stops circular links; the depth bound does the
        // same for a chain of ever new elements. The root has depth 0, so levels 0 to 60 are read.
        if (!iface || !iface->isValid() || depth > 60 || m_seen.contains(iface))
            return;
        m_seen.insert(iface);
        const QAccessible::State state = iface->state();
        // Returning before the children are reached is what passes over everything inside a hidden
        // element.
        if (state.invisible)
            return;
        const QAccessible::Role role = iface->role();
        const QString here = path.isEmpty() ? describeAccessible(iface) : path + QStringLiteral(" > ") + describeAccessible(iface);
        const QString name = iface->text(QAccessible::Name).trimmed();
        const bool interactive = (state.focusable && !state.disabled) || isInteractiveRole(role);
        if (interactive) {
            ++findings.interactive;
            if (isGenericRole(role) && state.focusable)
                findings.problems << here + QStringLiteral(": focusable with the generic role ") + roleName(role);
            // A check mark is something to act on, so a checkable item with an empty text needs a
            // name.
            const bool blankItem = mayBeBlank(role) && !state.checkable;
            // Three excuses clear an empty name: a blank item, a field with a tied label, and the
            // edit inside a named combo box. A button has none of them, even with a label tied to
            // it.
            if (name.isEmpty() && !blankItem && !(isField(role) && hasLabel(iface)) && !isNamedComboPart(iface))
                findings.problems << here + QStringLiteral(": no name");
            // A command's name is read as it stands, off or on: marks alone say nothing, and
            // a blank at its end is a caption's slip ("Edit ").
            const QString given = iface->text(QAccessible::Name);
            if (isCommand(role) && !given.isEmpty()) {
                if (!hasLetterOrDigit(given))
                    findings.problems << here + QStringLiteral(": named by marks alone");
                else if (given != given.trimmed())
                    findings.problems << here + QStringLiteral(": blanks at the ends of its name");
            }
        }
        if (isField(role) && name.isEmpty() && !hasLabel(iface) && !interactive && !isNamedComboPart(iface))
            findings.problems << here + QStringLiteral(": no label tied to it");

        const int count = iface->childCount();
        // Of rows, the headers and the first few are enough.
        const int limit = isContainerOfRows(role) ? std::min(count, rowSample(iface)) : count;
        for (int i = 0; i < limit; ++i) {
            QAccessibleInterface *child = iface->child(i);
            if (!child) {
                findings.problems << here + QStringLiteral(": child %1 of %2 is missing").arg(i).arg(count);
                continue;
            }
            QAccessibleInterface *parent = child->parent();
            // The same QObject behind both interfaces is accepted in place of the same pointer; a
            // parent without an object must match by pointer. The index is tested once the parent
            // has passed, so a child gets at most one of the two lines.
            if (parent != iface && !(parent && parent->object() && parent->object() == iface->object()))
                findings.problems << here + QStringLiteral(" > ") + describeAccessible(child)
                                         + QStringLiteral(": its parent is not the element it is listed under");
            else if (iface->indexOfChild(child) != i)
                findings.problems << here + QStringLiteral(" > ") + describeAccessible(child)
                                         + QStringLiteral(": listed as child %1, found at %2").arg(i).arg(iface->indexOfChild(child));
            // A child that failed the tests above is walked all the same, so its subtree is still
            // checked.
            walk(child, here, depth + 1);
        }
    }

private:
    // Gives four rows' worth of children, a table's children being counted cell by cell: with 5
    // columns the first 20 are read, or all 12 if there are no more. Without a table interface, or
    // with 0 columns told, one column is assumed and up to 4 children are read.
    static int rowSample(QAccessibleInterface *iface)
    {
        int columns = 1;
        if (QAccessibleTableInterface *table = iface->tableInterface())
            columns = std::max(table->columnCount(), 1);
        return columns * 4;
    }

    QSet<QAccessibleInterface *> m_seen;
};

} // namespace

QString describeAccessible(QAccessibleInterface *iface)
{
    if (!iface)
        return QStringLiteral("(none)");
    QString out = roleName(iface->role());
    const QString name = iface->text(QAccessible::Name).simplified();
    if (!name.isEmpty())
        out += QStringLiteral(" '%1'").arg(name.left(60));
    // An element without an object, such as a cell of an item view, gets no brackets; an unnamed
    // object is shown by its class name.
    if (QObject *object = iface->object()) {
        const QString objectName = object->objectName();
        out += QStringLiteral(" [%1]").arg(objectName.isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : objectName);
    }
    return out;
}

// Empty parts leave no stray comma: a button "Save" without a value is "Save, push button".
QString SpokenStop::spoken() const
{
    QStringList parts;
    for (const QString &part : {name, role, value}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

// A stop without an accessible interface keeps its entry, with just the object name, so the list
// matches the tab targets one for one.
QList<SpokenStop> readTabStops(QWidget &window)
{
    QList<SpokenStop> out;
    for (QWidget *stop : tabTargets(window))
        out << readTabStop(stop);
    return out;
}

// A null object gives empty findings. Otherwise both readings can report the same nameless button,
// once by its place in the tree and once as a tab stop; the interactive count comes from the walk
// alone.
AccessibleFindings findAccessibilityProblems(QObject *object)
{
    Walker walker;
    walker.walk(QAccessible::queryAccessibleInterface(object), QString(), 0);
    // A window not shown has no stop a screen reader could be told of.
    if (object && object->isWidgetType() && static_cast<QWidget *>(object)->isVisible())
        walker.findings.problems << tabStopProblems(*static_cast<QWidget *>(object));
    return walker.findings;
}

} // namespace zv::testkit
