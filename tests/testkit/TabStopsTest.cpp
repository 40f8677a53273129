/*
 * Tests that tabStops predicts where the Tab key goes. For each row it builds a form, reads the
 * stops, then presses Tab from the first widget and notes the names that take the focus. The two
 * lists have to agree with each other and with the row. The form must be shown and active, with
 * the focus set, before the first key press.
 */
#include "testkit/TabStops.h"

#include "testkit/WaitFor.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The stops read from the focus chain are those the Tab key reaches, in its order: a container
// handing its focus to a box inside it, a group of radio buttons, widgets off, hidden or
// taking no focus.
TEST(TabStops, AreTheWidgetsTheTabKeyReachesInItsOrder)
{
    // opt(1) is checked in both rows, yet the first row stops at opt(0). The button that comes
    // first in the focus chain stands for its group, and the others are skipped.
    const struct
    {
        const char *name;
        bool checkedFirst; // the checked radio button moved ahead in the Tab order, the others left behind
        QStringList stops;
    } rows[] = {
        {"in the order made", false, {"first", "inner", "opt(0)", "last"}}, // a radio group is one stop
        {"checked one moved", true, {"first", "opt(1)", "inner", "last"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        // Returns a plain QWidget whatever was passed in, so what follows uses QWidget calls, and
        // the radio button is found again by type and name before it is checked.
        const auto named = [](QWidget *w, const char *name) {
            w->setObjectName(QString::fromLatin1(name));
            return w;
        };
        layout->addWidget(named(new QLineEdit(&form), "first"));
        auto *site = named(new QWidget(&form), "site");
        auto *inner = named(new QLineEdit(site), "inner");
        (new QVBoxLayout(site))->addWidget(inner);
        site->setFocusPolicy(Qt::StrongFocus);
        // site accepts the focus but hands it to inner, so the pair has to count as one stop,
        // under the name inner.
        site->setFocusProxy(inner);
        layout->addWidget(site);
        auto *group = named(new QGroupBox(QStringLiteral("Status"), &form), "group");
        auto *groupLayout = new QVBoxLayout(group);
        for (const char *name : {"opt(0)", "opt(1)", "opt(2)"})
            groupLayout->addWidget(named(new QRadioButton(QString::fromLatin1(name), group), name));
        auto *checked = group->findChild<QRadioButton *>(QStringLiteral("opt(1)"));
        checked->setChecked(true);
        layout->addWidget(group);
        // The next three widgets must not be stops: one disabled, one hidden, one refusing focus.
        // They stand before "last", so one counted by mistake would show up ahead of it.
        auto *off = named(new QPushButton(QStringLiteral("Off"), &form), "off");
        off->setEnabled(false);
        auto *hidden = named(new QPushButton(QStringLiteral("Hidden"), &form), "hidden");
        hidden->setVisible(false);
        auto *mouseOnly = named(new QPushButton(QStringLiteral("Mouse"), &form), "mouseOnly");
        mouseOnly->setFocusPolicy(Qt::NoFocus);
        for (QWidget *w : {static_cast<QWidget *>(off), static_cast<QWidget *>(hidden), static_cast<QWidget *>(mouseOnly)})
            layout->addWidget(w);
        layout->addWidget(named(new QPushButton(QStringLiteral("Last"), &form), "last"));
        if (row.checkedFirst) {
            // Puts opt(1) right after "first" and site after opt(1). opt(0) and opt(2) keep their
            // later places, where they must not make a second stop for the group.
            QWidget::setTabOrder(form.findChild<QWidget *>(QStringLiteral("first")), checked);
            QWidget::setTabOrder(checked, site);
        }
        form.show();
        // QApplication reports a focus widget only while a window is active, and the key presses
        // below need one.
        QApplication::setActiveWindow(&form);

        const QStringList read = zv::testkit::tabStops(form);
        form.findChild<QWidget *>(QStringLiteral("first"))->setFocus();
        // An assertion, because the loop dereferences the focus widget.
        ASSERT_TRUE(zv::testkit::waitFor([&] { return QApplication::focusWidget() != nullptr; }));
        QStringList pressed;
        // One press more than there are stops: with four stops, five names are noted, and the
        // fifth has to be the first again.
        for (int i = 0; i < read.size() + 1; ++i) {
            pressed << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(read, pressed.mid(0, read.size()));
        EXPECT_EQ(pressed.last(), read.first()) << "Tab goes round";
        EXPECT_EQ(read, row.stops);
    }
}

} // namespace
