#include "platform/ui/Accessibility.h"

#include "platform/ui/AccessibleItemList.h"
#include "platform/ui/AccessibleSpinEdit.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <optional>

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

// The text boxes read as spin boxes and their arrows, by address.
struct SpinPart
{
    bool isBox = false;
    QPointer<QWidget> partner;
};

using SpinParts = QHash<const QObject *, SpinPart>;

SpinParts &spinParts()
{
    static SpinParts parts;
    return parts;
}

std::optional<SpinPart> spinPartOf(const QObject *object)
{
    const QMutexLocker locker(&makersLock());
    const auto found = spinParts().constFind(object);
    if (found == spinParts().constEnd())
        return std::nullopt;
    return *found;
}

// The arrows of a text box read as a spin box are part of it: no element of their own.
class HiddenPart : public QAccessibleWidget
{
public:
    explicit HiddenPart(QWidget *widget)
        : QAccessibleWidget(widget)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        s.focusable = false;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
};

// Up and Down in the box step its arrows, as in any spin box.
class SpinKeys : public QObject
{
public:
    SpinKeys(QLineEdit *box, QWidget *arrows)
        : QObject(box)
        , m_arrows(arrows)
    {
        box->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !m_arrows)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (static_cast<QWidget *>(watched)->isEnabled() && m_arrows->isEnabled())
            m_arrows->setProperty("value", m_arrows->property("value").toInt() + (key->key() == Qt::Key_Up ? 1 : -1));
        return true;
    }

private:
    QPointer<QWidget> m_arrows;
};

// Names a lookup button after its box each time it is shown, while its name is the one given
// last (or none).
class LookupNamer : public QObject
{
public:
    LookupNamer(QAbstractButton *button, QWidget *box)
        : QObject(button)
        , m_box(box)
    {
        button->installEventFilter(this);
        name(button);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            name(static_cast<QWidget *>(watched));
        return false;
    }

private:
    void name(QWidget *widget)
    {
        auto *button = static_cast<QAbstractButton *>(widget);
        if (!m_box || button->accessibleName() != m_given)
            return;
        QString looked = accessibleNameOf(m_box).trimmed();
        if (looked.endsWith(u':'))
            looked.chop(1);
        // A caption of words names the button itself.
        const QString caption = button->text();
        const bool marksOnly = std::none_of(caption.begin(), caption.end(), [](QChar c) { return c.isLetterOrNumber(); });
        m_given = !marksOnly ? QString() : looked.isEmpty() ? QStringLiteral("Look up") : QStringLiteral("Look up ") + looked;
        button->setAccessibleName(m_given);
    }

    QPointer<QWidget> m_box;
    QString m_given;
};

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
// An address alone is no part of the object.
QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (!object)
        return nullptr;
    if (const std::optional<SpinPart> part = spinPartOf(object)) {
        // Registered as a text box and the widget of its arrows.
        auto *widget = static_cast<QWidget *>(object);
        if (!part->isBox)
            return new HiddenPart(widget);
        return new AccessibleSpinEdit(static_cast<QLineEdit *>(widget), part->partner);
    }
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

void readAsSpinBox(QLineEdit *box, QWidget *arrows)
{
    arrows->setFocusPolicy(Qt::NoFocus);
    new SpinKeys(box, arrows);
    {
        const QMutexLocker locker(&makersLock());
        spinParts().insert(box, SpinPart{true, arrows});
        spinParts().insert(arrows, SpinPart{false, box});
    }
    // Either going takes both out: an address is used again by the next object made.
    const auto forget = [box, arrows] {
        const QMutexLocker locker(&makersLock());
        spinParts().remove(box);
        spinParts().remove(arrows);
    };
    QObject::connect(box, &QObject::destroyed, arrows, forget);
    QObject::connect(arrows, &QObject::destroyed, box, forget);
    // Made already (a widget being built tells a screen reader, when one listens, of its
    // changes): made again on the next question, as these two now are.
    for (QWidget *w : {static_cast<QWidget *>(box), arrows}) {
        if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(w))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

void nameAsLookupOf(QAbstractButton *button, QWidget *box)
{
    if (button->accessibleName().isEmpty())
        new LookupNamer(button, box);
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
