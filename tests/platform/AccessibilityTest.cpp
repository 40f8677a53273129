#include "platform/ui/Accessibility.h"

#include "testkit/AccessibleTree.h"
#include "testkit/TabStops.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Qt asks the factory about objects of every library, the browser engine's among them, built
// without the type information a checked member call needs, or half made: under a class name
// of Qt's other than the two it serves, it must read nothing of the object. Here the object
// is no object at all: zeroed memory, whose first read of it would follow a null pointer.
TEST(AccessibilityFactory, ReadsNothingOfAnObjectUnderAClassNameOfQtsItDoesNotServe)
{
    alignas(QObject) std::array<std::byte, sizeof(QObject) * 4> none{};
    auto *notAnObject = reinterpret_cast<QObject *>(none.data());
    for (const char *name : {"QtWebEngineCore::RenderWidgetHostViewQtDelegateItem", "QQuickItem", "QObject", "QWidget",
                             "QLineEdit", "QScrollBar", "QDialog", "QWindow"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(zv::ui::accessibleFactory(QString::fromLatin1(name), notAnObject), nullptr);
    }
    EXPECT_EQ(zv::ui::accessibleFactory(QStringLiteral("zv::Anything"), nullptr), nullptr);
}

// What it does serve it still serves, each at the object's own class only.
TEST(AccessibilityFactory, AnswersAPlainListViewAndTabWidgetAtTheirOwnClassOnly)
{
    // Made by the factory alone, so handed to Qt's registry to be deleted.
    const auto roleOf = [](const char *name, QObject *object) {
        QAccessibleInterface *iface = zv::ui::accessibleFactory(QString::fromLatin1(name), object);
        if (!iface)
            return QAccessible::NoRole;
        const QAccessible::Role role = iface->role();
        QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(iface));
        return role;
    };
    QListView list;
    QListWidget derived;
    QTabWidget tabs;
    EXPECT_EQ(roleOf("QListView", &list), QAccessible::List);
    EXPECT_NE(roleOf("QTabWidget", &tabs), QAccessible::NoRole);
    // Asked under a base's name, a class derived from it is Qt's own to serve.
    EXPECT_EQ(roleOf("QListView", &derived), QAccessible::NoRole);
    EXPECT_EQ(roleOf("QListWidget", &derived), QAccessible::NoRole);
}

// The Stage of a diagnosis: a text box with a scroll bar's arrows beside it, one spin box for a
// screen reader, its arrows no element and no stop of their own.
class SpinBoxOfABoxAndArrows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QHBoxLayout(&form);
        label = new QLabel(QStringLiteral("S&tage"), &form);
        box = new QLineEdit(&form);
        box->setObjectName(QStringLiteral("txtStage"));
        arrows = new QScrollBar(Qt::Vertical, &form);
        arrows->setObjectName(QStringLiteral("scStage"));
        arrows->setRange(0, 9);
        arrows->setFocusPolicy(Qt::StrongFocus); // as a slider would have it: reading as a spin box takes it away
        label->setBuddy(box);
        auto *after = new QPushButton(QStringLiteral("&Save"), &form);
        after->setObjectName(QStringLiteral("cmdOK"));
        for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(box), static_cast<QWidget *>(arrows),
                           static_cast<QWidget *>(after)})
            layout->addWidget(w);
        // The box shows the arrows' value, blank for none, as the form keeps it.
        QObject::connect(arrows, &QScrollBar::valueChanged, box,
                         [this](int value) { box->setText(value == 0 ? QString() : QString::number(value)); });
        zv::ui::readAsSpinBox(box, arrows);
        form.show();
    }

    QWidget form;
    QLabel *label = nullptr;
    QLineEdit *box = nullptr;
    QScrollBar *arrows = nullptr;
};

TEST_F(SpinBoxOfABoxAndArrows, IsOneStopReadAsASpinButtonWithItsValue)
{
    EXPECT_EQ(zv::testkit::tabStops(form), (QStringList{"txtStage", "cmdOK"}));
    const QList<zv::testkit::SpokenStop> stops = zv::testkit::readTabStops(form);
    ASSERT_EQ(stops.size(), 2);
    EXPECT_EQ(stops[0].spoken(), QStringLiteral("Stage, spin button, 0")); // blank reads its number
    arrows->setValue(3);
    EXPECT_EQ(zv::testkit::readTabStops(form)[0].spoken(), QStringLiteral("Stage, spin button, 3"));

    QAccessibleInterface *arrowsIface = QAccessible::queryAccessibleInterface(arrows);
    ASSERT_TRUE(arrowsIface);
    EXPECT_TRUE(arrowsIface->state().invisible);
    EXPECT_EQ(zv::testkit::findAccessibilityProblems(&form).problems, QStringList());
}

TEST_F(SpinBoxOfABoxAndArrows, StepsByUpAndDownAndByTheScreenReadersActionsWithinTheArrowsRange)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
    ASSERT_TRUE(iface);
    ASSERT_TRUE(iface->valueInterface());
    EXPECT_EQ(iface->valueInterface()->minimumValue().toInt(), 0);
    EXPECT_EQ(iface->valueInterface()->maximumValue().toInt(), 9);
    iface->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    iface->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(box->text(), QStringLiteral("2"));
    iface->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("1"));
    iface->valueInterface()->setCurrentValue(20);
    EXPECT_EQ(arrows->value(), 9);

    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->text(), QStringLiteral("8"));
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Up); // the range ends at 9
    EXPECT_EQ(box->text(), QStringLiteral("9"));
    // Switched off, it steps no more, by key or by a screen reader.
    arrows->setEnabled(false);
    QTest::keyClick(box, Qt::Key_Down);
    iface->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(box->text(), QStringLiteral("9"));
    EXPECT_FALSE(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::decreaseAction()));
}

// The walk over a form hears each Tab stop as a screen reader says it, and fails where it
// would say nothing useful: a label taken away, a button of marks, a blank at a name's end,
// a stop read as one before it.
TEST(TabStopReading, FailsWhereAScreenReaderWouldNotTellTheStop)
{
    struct Row
    {
        const char *name;
        std::function<void(QLabel &, QLineEdit &, QPushButton &)> spoil;
        const char *problem; // empty: none
    } rows[] = {
        {"as built", [](QLabel &, QLineEdit &, QPushButton &) {}, ""},
        {"label taken away", [](QLabel &label, QLineEdit &, QPushButton &) { label.setBuddy(nullptr); }, "[txtIcd] \"editable text\": no name"},
        {"marks alone", [](QLabel &, QLineEdit &, QPushButton &b) { b.setAccessibleName(QString()); }, "\"..., push button\": named by marks alone"},
        {"blank at the end", [](QLabel &, QLineEdit &, QPushButton &b) { b.setAccessibleName(QStringLiteral("Look up ")); },
         "\"Look up, push button\": blanks at the ends of its name"},
        {"two read alike", [](QLabel &, QLineEdit &, QPushButton &b) { b.setAccessibleName(QStringLiteral("clear icd")); },
         "[cmdClear] \"Clear ICD, push button\": read as the stop [cmdIcd] before it"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget form;
        auto *layout = new QHBoxLayout(&form);
        auto *label = new QLabel(QStringLiteral("&ICD"), &form);
        auto *box = new QLineEdit(&form);
        box->setObjectName(QStringLiteral("txtIcd"));
        label->setBuddy(box);
        auto *lookUp = new QPushButton(QStringLiteral("..."), &form);
        lookUp->setObjectName(QStringLiteral("cmdIcd"));
        lookUp->setAccessibleName(QStringLiteral("Look up ICD code"));
        auto *clear = new QPushButton(QStringLiteral("Clear ICD"), &form);
        clear->setObjectName(QStringLiteral("cmdClear"));
        layout->addWidget(label);
        layout->addWidget(box);
        layout->addWidget(lookUp);
        layout->addWidget(clear);
        row.spoil(*label, *box, *lookUp);
        form.show();
        const QStringList problems = zv::testkit::findAccessibilityProblems(&form).problems;
        if (QString::fromLatin1(row.problem).isEmpty()) {
            EXPECT_EQ(problems, QStringList());
            continue;
        }
        EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                                [&](const QString &p) { return p.contains(QString::fromLatin1(row.problem)); }))
            << qPrintable(problems.join(u'\n'));
    }
}

} // namespace
