#pragma once

#include "platform/Export.h"

#include <QString>

class QAbstractButton;
class QAccessibleInterface;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;
struct QMetaObject;

namespace zv::ui {

// What assistive technology (a screen reader over AT-SPI) is told of the suite's own widgets:
// one factory, asked for the interface of every widget of a class of ours. It answers only at
// a widget's own class, where Qt's factory knows nothing, so the order in which the two were
// installed never matters. Beside the classes registered with it, it exposes a top-level plain
// widget as a window or dialog named by its title, a plain container or a tab widget that
// hands its focus on (a focus proxy) as no focus stop of its own, and a plain list view as
// the list of the rows it shows (AccessibleItemList).
//
// The programs' start and the tests' main install it once; installing again changes nothing.
ZV_PLATFORM_EXPORT void installAccessibility();

// The factory itself, as QAccessible::installFactory takes it: asked under each class name of
// an object, its own first. Nothing of the object is read before the name has told what the
// object is: Qt asks about objects of every library in the process, some of them built
// without the type information a checked member call needs (the browser engine's).
ZV_PLATFORM_EXPORT QAccessibleInterface *accessibleFactory(const QString &className, QObject *object);

// A text box with arrows beside it that step its value (a scroll bar, an up-down), read as one
// spin box: named by the box's label, its value the box's text, stepped by Up and Down in the
// box and by a screen reader's increase and decrease. The arrows are part of it, no element or
// Tab stop of their own; they are reached through their "value", "minimum" and "maximum"
// properties. Called before either is first shown.
ZV_PLATFORM_EXPORT void readAsSpinBox(QLineEdit *box, QWidget *arrows);

// Makes the interface of a widget of a registered class (or of a class derived from it).
using AccessibleMaker = QAccessibleInterface *(*)(QWidget *widget);

// Registers the maker of a class by its own meta-object. Each library's copy of a class it
// shares with others (the static parts linked into every control library) registers its own,
// so the maker always works on its own copy. For a library's static initialisation:
//     const bool registered = zv::ui::registerAccessible(UpDown::staticMetaObject, &makeUpDown);
ZV_PLATFORM_EXPORT bool registerAccessible(const QMetaObject &cls, AccessibleMaker maker);

// Read out, a "..." button says nothing: one that looks up what a box names is named for that
// ("Look up ICD", after the box's label), each time it is shown, the label being the box's
// then. A name given by hand is kept.
ZV_PLATFORM_EXPORT void nameAsLookupOf(QAbstractButton *button, QWidget *box);

// The label tied to a widget: one whose buddy is the widget or a widget that hands its focus
// on to the same place (a combo box whose focus proxy is its edit names that edit). Null when
// there is none.
ZV_PLATFORM_EXPORT QLabel *labelOf(const QWidget *widget);

// The name a screen reader reads for a widget: its accessible name, else that of a widget
// handing its focus on to it, else the text of its label without the access-key marks, else
// the title of the group box it stands in, as Qt names its own widgets.
ZV_PLATFORM_EXPORT QString accessibleNameOf(const QWidget *widget);

// A caption without its access-key marks ("&Save" -> "Save", "&&" -> "&").
ZV_PLATFORM_EXPORT QString withoutAccessKeys(const QString &caption);

} // namespace zv::ui
