#include "platform/ui/Accessibility.h"

#include "platform/ui/AccessibleItemList.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QMetaObject>
#include <QMutex>
#include <QTabWidget>
#include <QWidget>

namespace zv::ui {

namespace {

using Makers = QHash<const QMetaObject *, AccessibleMaker>;

Makers &makers()
{
    static Makers registered;
    return registered;
}

QMutex &makersLock()
{
    static QMutex lock;
    return lock;
}

// Qt's classes begin with "Q", in a namespace of Qt's or none (QtWebEngineCore's too); the
// suite's never do.
bool isQtClassName(const QString &name)
{
    return name.startsWith(u'Q');
}

bool isQtClass(const QMetaObject *cls)
{
    return cls->className()[0] == 'Q';
}

const QMetaObject *nearestQtClass(const QMetaObject *cls)
{
    while (cls && !isQtClass(cls))
        cls = cls->superClass();
    return cls;
}

AccessibleMaker makerFor(const QMetaObject *cls)
{
    const QMutexLocker locker(&makersLock());
    for (; cls && !isQtClass(cls); cls = cls->superClass()) {
        if (const AccessibleMaker maker = makers().value(cls))
            return maker;
    }
    return nullptr;
}

// A plain container of the suite's, or a tab widget: while it gives its focus to a widget
// inside it (the site a date box is made in gives it to the box), the focus is never its own,
// so it is no stop a screen reader would land on.
class FocusHandingContainer : public QAccessibleWidget
{
public:
    explicit FocusHandingContainer(QWidget *widget)
        : QAccessibleWidget(widget)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (widget()->focusProxy()) {
            s.focusable = false;
            s.focused = false;
        }
        return s;
    }
};

} // namespace

// Nothing of the object is read before the class name Qt passes tells what it is: Qt asks
// about objects of every library, some built without the type information a member call on
// them is checked against (the browser engine's), and about objects half made or half gone.
QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (!object)
        return nullptr;
    if (isQtClassName(className)) {
        // Of Qt's classes only two are served, each at its own class (a class derived from one
        // is asked about under its own name first); the name says the object is one of them.
        if (className == QLatin1StringView("QListView")) {
            auto *view = static_cast<QListView *>(object);
            // A plain list view: Qt's own reads the wrong rows of one under a root (a folder).
            return view->metaObject() == &QListView::staticMetaObject ? new AccessibleItemList(view) : nullptr;
        }
        if (className == QLatin1StringView("QTabWidget")) {
            auto *tabs = static_cast<QTabWidget *>(object);
            // A tab widget hands its focus to its tab bar: no stop of its own.
            return tabs->metaObject() == &QTabWidget::staticMetaObject ? new FocusHandingContainer(tabs) : nullptr;
        }
        return nullptr;
    }
    // A class of the suite's: its objects can be asked what they are.
    if (!object->isWidgetType())
        return nullptr;
    const QMetaObject *cls = object->metaObject();
    if (className != QLatin1StringView(cls->className()))
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (const AccessibleMaker maker = makerFor(cls))
        return maker(widget);
    const QMetaObject *qt = nearestQtClass(cls);
    if (qt == &QTabWidget::staticMetaObject)
        return new FocusHandingContainer(widget);
    if (qt != &QWidget::staticMetaObject)
        return nullptr;
    // A window of the suite made of a plain widget (the capture window, the patient's images)
    // would be a "client" Qt knows nothing of: a screen reader would not announce it.
    if (widget->isWindow()) {
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Window)
            return new QAccessibleWidget(widget, QAccessible::Window);
        if (type == Qt::Dialog || type == Qt::Sheet)
            return new QAccessibleWidget(widget, QAccessible::Dialog);
        return nullptr;
    }
    return new FocusHandingContainer(widget);
}

namespace {

const QWidget *focusEnd(const QWidget *widget)
{
    while (widget->focusProxy())
        widget = widget->focusProxy();
    return widget;
}

QLabel *buddyLabel(const QWidget *widget)
{
    // Anywhere in the window: a form's grid layout often puts the label in another frame.
    const QList<QLabel *> labels = widget->window()->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label->buddy() == widget)
            return label;
    }
    return nullptr;
}

// The widget, then each of its containers (up to its window) whose focus goes where its does.
QList<const QWidget *> namingChain(const QWidget *widget)
{
    QList<const QWidget *> chain{widget};
    if (widget->isWindow())
        return chain;
    const QWidget *end = focusEnd(widget);
    for (const QWidget *up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
        if (up->focusProxy() && focusEnd(up) == end)
            chain << up;
    }
    return chain;
}

} // namespace

void installAccessibility()
{
    // Installing the same factory again leaves the list as it is.
    QAccessible::installFactory(accessibleFactory);
}

bool registerAccessible(const QMetaObject &cls, AccessibleMaker maker)
{
    const QMutexLocker locker(&makersLock());
    makers().insert(&cls, maker);
    return true;
}

QLabel *labelOf(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    for (const QWidget *w : namingChain(widget)) {
        if (QLabel *label = buddyLabel(w))
            return label;
    }
    return nullptr;
}

QString accessibleNameOf(const QWidget *widget)
{
    if (!widget)
        return {};
    for (const QWidget *w : namingChain(widget)) {
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        if (const QLabel *label = buddyLabel(w))
            return withoutAccessKeys(label->text());
    }
    if (const auto *group = qobject_cast<const QGroupBox *>(widget->parentWidget()))
        return withoutAccessKeys(group->title());
    return {};
}

QString withoutAccessKeys(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) != u'&') {
            out += caption.at(i);
        } else if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
            out += u'&';
            ++i;
        }
    }
    return out;
}

} // namespace zv::ui
