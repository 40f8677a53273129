#include "testkit/AccessibleTree.h"

#include <QAccessible>
#include <QMetaEnum>
#include <QObject>
#include <QSet>

#include <algorithm>

namespace zv::testkit {

namespace {

// What a user can act on, besides anything that takes the focus.
bool isInteractiveRole(QAccessible::Role role)
{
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
    QAccessibleInterface *parent = iface->parent();
    return iface->role() == QAccessible::EditableText && parent && parent->role() == QAccessible::ComboBox
        && !parent->text(QAccessible::Name).trimmed().isEmpty();
}

bool hasLabel(QAccessibleInterface *iface)
{
    return !iface->relations(QAccessible::Label).isEmpty();
}

class Walker
{
public:
    AccessibleFindings findings;

    void walk(QAccessibleInterface *iface, const QString &path, int depth)
    {
        if (!iface || !iface->isValid() || depth > 60 || m_seen.contains(iface))
            return;
        m_seen.insert(iface);
        const QAccessible::State state = iface->state();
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
            const bool blankItem = mayBeBlank(role) && !state.checkable;
            if (name.isEmpty() && !blankItem && !(isField(role) && hasLabel(iface)) && !isNamedComboPart(iface))
                findings.problems << here + QStringLiteral(": no name");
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
            if (parent != iface && !(parent && parent->object() && parent->object() == iface->object()))
                findings.problems << here + QStringLiteral(" > ") + describeAccessible(child)
                                         + QStringLiteral(": its parent is not the element it is listed under");
            else if (iface->indexOfChild(child) != i)
                findings.problems << here + QStringLiteral(" > ") + describeAccessible(child)
                                         + QStringLiteral(": listed as child %1, found at %2").arg(i).arg(iface->indexOfChild(child));
            walk(child, here, depth + 1);
        }
    }

private:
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
    if (QObject *object = iface->object()) {
        const QString objectName = object->objectName();
        out += QStringLiteral(" [%1]").arg(objectName.isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : objectName);
    }
    return out;
}

AccessibleFindings findAccessibilityProblems(QObject *object)
{
    Walker walker;
    walker.walk(QAccessible::queryAccessibleInterface(object), QString(), 0);
    return walker.findings;
}

} // namespace zv::testkit
